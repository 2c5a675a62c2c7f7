/*
 * Scores keywords by running feature frames through each model's network, smoothing its outputs
 * over time and searching a sliding window of them for the keyword's label sequence. Read drives
 * this path: SmoothPosterior once per block, then PushSlideWindow and DetectKeyword per slide
 * step; the latter calls the search method set for each keyword and compares its score with one
 * minus a sensitivity. A hit clears the windows but not the networks. Frame ids of past hits
 * outlive it and drive the minimum interval and the switch to a second sensitivity. Models must be
 * loaded before sizes or sensitivities are set.
 */
#include "universal-detect-stream.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <sstream>

#include "harklo-debug.h"
#include "harklo-io.h"
#include "harklo-utils.h"
#include "nnet-lib.h"
#include "vector-wrapper.h"

namespace harklo {

void UniversalDetectStreamOptions::Register(const std::string& prefix,
                                            OptionsItf* opts) {
  opts->Register(prefix, "slide-step",
                 "Step size for sliding window in frames.", &slide_step);
  opts->Register(prefix, "sensitivity-str",
                 "String that contains the sensitivity value for each hotword, "
                 "separated by comma.",
                 &sensitivity_str);
  opts->Register(prefix, "high-sensitivity-str",
                 "String that contains the higher sensitivity value for each "
                 "hotword, separated by comma.",
                 &high_sensitivity_str);
  opts->Register(prefix, "model-str",
                 "String that contains hotword models, separated by comma. "
                 "Note that each universal model may contain more than one "
                 "hotword.",
                 &model_str);
  opts->Register(prefix, "smooth-window-str",
                 "String that contains smoothing window size in frames for "
                 "each model, separated by comma.",
                 &smooth_window_str);
  opts->Register(prefix, "slide-window-str",
                 "String that contains sliding window size in frames for each "
                 "model, separated by comma.",
                 &slide_window_str);
  opts->Register(prefix, "min-detection-interval",
                 "Minimal number of frames between two consecutive "
                 "detections.",
                 &min_detection_interval);
  opts->Register(prefix, "debug-mode",
                 "If true, turns off things like order enforcing, and will "
                 "print out more info.",
                 &debug_mode);
  opts->Register(prefix, "min-num-frames-per-phone",
                 "Minimal number of frames on each phone.",
                 &min_num_frames_per_phone);
  opts->Register(prefix, "num-repeats",
                 "For search method 4 only, number of repeats when search the "
                 "hotword.",
                 &num_repeats);
}

namespace {

// The lowest finite float marks an alignment state that no path has reached. Being finite, it
// absorbs added posteriors by rounding instead of turning into infinity or NaN.
const float kMostNegative = -3.4028235e38f;

// Frames between two frame ids for the two-level rules.
uint32_t UnsignedGap(int frame_id, int since) {
  // Unsigned subtraction is defined for any pair of ids; an id below since wraps to a large gap,
  // for example 10 and 20 give 4294967286.
  return static_cast<uint32_t>(frame_id) - static_cast<uint32_t>(since);
}

}  // namespace

// Everything one search reads: the keyword, the model's sliding windows, the
// frames they hold and the search window inside them.
struct UniversalDetectStream::SearchView {
  const Keyword* kw;
  const std::vector<std::deque<float>>* windows;
  int num_labels;  // L
  int frames;      // T
  int window;      // W, the last mask value
  int start;       // first frame of the search window
  int min_frames;  // r

  // label_pos counts within the keyword and is mapped to a network column here; t counts from the
  // oldest frame held in the sliding window, not from the start of the search window.
  float Post(int label_pos, int t) const {
    return (*windows)[static_cast<size_t>(kw->labels[label_pos])]
                     [static_cast<size_t>(t)];
  }
};

UniversalDetectStream::UniversalDetectStream(
    const UniversalDetectStreamOptions& options)
    : options_(options),
      high_mode_(false),
      high_mode_frame_(0),
      armed_(false),
      armed_frame_(0) {
  if (options_.model_str.empty()) {
    HARKLO_ERR << Name() << ": please specify models through --model-str.";
  }
  if (options_.slide_step < 1) {
    HARKLO_ERR << Name() << ": slide step size should be positive.";
  }
  // Starting one interval before frame 0 lets an early hit pass the interval test: with an
  // interval of 40 the value is -40, and frame 1 has a gap of 41.
  last_detection_frame_ =
      static_cast<int>(0u - options_.min_detection_interval);
  detected_frame_id_ = last_detection_frame_;
  ReadHotwordModel(options_.model_str);
  if (!options_.smooth_window_str.empty()) {
    SetSmoothWindowSize(options_.smooth_window_str);
  }
  if (!options_.slide_window_str.empty()) {
    SetSlideWindowSize(options_.slide_window_str);
  }
  if (!options_.sensitivity_str.empty()) {
    SetSensitivity(options_.sensitivity_str);
  }
  if (!options_.high_sensitivity_str.empty()) {
    SetHighSensitivity(options_.high_sensitivity_str);
  } else if (!options_.sensitivity_str.empty()) {
    // Without a separate list both sensitivities become equal, and then neither arming condition
    // in DetectKeyword can hold, so the second level stays unused until one of them changes.
    SetHighSensitivity(options_.sensitivity_str);
  }
  high_mode_ = false;
  high_mode_frame_ = 0;
  armed_ = false;
  armed_frame_ = 0;
}

UniversalDetectStream::~UniversalDetectStream() {}

// ------------------------------------------------------------ model file

void UniversalDetectStream::ReadKeyword(bool binary, int slide_window,
                                        std::istream* is, Keyword* kw) const {
  // The fields are read in a fixed order. Optional ones are recognised by the first letter that
  // PeekToken reports, so a new optional field must not share its letter with another one that
  // could stand at the same place.
  ExpectToken(binary, "<Kw>", is);
  ReadIntegerVector(binary, &kw->labels, is);
  const int L = static_cast<int>(kw->labels.size());
  if (L == 0) {
    HARKLO_ERR << Name() << ": a keyword without labels cannot be searched.";
  }
  ExpectToken(binary, "<Sensitivity>", is);
  ReadBasicType(binary, &kw->sensitivity, is);
  // The file has no field for the high sensitivity; it stays 0 until SetHighSensitivity gives it a
  // value.
  kw->high_sensitivity = 0.0f;
  kw->search_floor.assign(static_cast<size_t>(L), 0.05f);
  // An S at this point is taken as the start of the whole search block, of which all four fields
  // must be present. Without the block, the floors stay at 0.05 and the mask is derived from the
  // slide window.
  if (PeekToken(binary, is) == 'S') {
    ExpectToken(binary, "<SearchMethod>", is);
    ReadBasicType(binary, &kw->search_method, is);
    ExpectToken(binary, "<SearchNeighbour>", is);
    ReadBasicType(binary, &kw->search_neighbour, is);
    ExpectToken(binary, "<SearchMask>", is);
    ReadIntegerVector(binary, &kw->search_mask, is);
    // Label l uses the values l and l + 1 as its time bounds, and the last value is the length of
    // the search window, hence one more value than labels.
    if (static_cast<int>(kw->search_mask.size()) != L + 1) {
      HARKLO_ERR << Name() << ": a keyword of " << L << " labels needs "
                 << L + 1 << " search mask values, got "
                 << kw->search_mask.size() << ".";
    }
    ExpectToken(binary, "<SearchFloor>", is);
    Vector floors;
    floors.Read(binary, is);
    if (floors.Dim() < L) {
      HARKLO_ERR << Name() << ": a keyword of " << L << " labels needs " << L
                 << " search floors, got " << floors.Dim() << ".";
    }
    for (int l = 0; l < L; ++l) kw->search_floor[static_cast<size_t>(l)] = floors(l);
  } else {
    kw->search_mask.resize(static_cast<size_t>(L) + 1);
    // The labels share the window evenly: 4 labels and a slide window of 100 give 0, 25, 50, 75,
    // 100.
    for (int i = 0; i <= L; ++i) {
      const float q = static_cast<float>(i) / static_cast<float>(L);
      const float bound = q * static_cast<float>(slide_window);
      // The product of a window near the int range rounds up past it.
      kw->search_mask[static_cast<size_t>(i)] =
          bound >= 2147483648.0f ? INT_MAX : static_cast<int>(bound);
    }
  }
  if (kw->search_mask.back() < 1) {
    HARKLO_ERR << Name() << ": the search window (last search mask value) "
               << "should be positive, got " << kw->search_mask.back() << ".";
  }
  if (PeekToken(binary, is) == 'S') {
    ExpectToken(binary, "<SearchMax>", is);
    ReadBasicType(binary, &kw->search_max, is);
  }
  if (PeekToken(binary, is) == 'N') {
    ExpectToken(binary, "<NumPieces>", is);
    ReadBasicType(binary, &kw->num_pieces, is);
  }
  if (PeekToken(binary, is) == 'D') {
    ExpectToken(binary, "<DurationPass>", is);
    ReadBasicType(binary, &kw->duration_pass, is);
    ExpectToken(binary, "<FloorPass>", is);
    ReadBasicType(binary, &kw->floor_pass, is);
  }
  if (kw->search_method == 8 && options_.min_num_frames_per_phone < 1) {
    HARKLO_ERR << Name() << ": search method 8 needs at least one frame per "
               << "label (--min-num-frames-per-phone).";
  }
}

void UniversalDetectStream::ReadHotwordModel(const std::string& model_list) {
  std::vector<std::string> files;
  SplitStringToVector(model_list, global_harklo_string_delimiter, &files);
  if (files.empty()) {
    HARKLO_ERR << Name() << ": no model can be extracted from --model-str: "
               << model_list;
  }
  models_.clear();
  models_.resize(files.size());
  // Hotword ids run on across models and start at 1: with two keywords in the first model, the
  // second model begins at 3.
  int hotword_id = 1;
  for (size_t m = 0; m < files.size(); ++m) {
    Model& model = models_[m];
    Input input(files[m]);
    const bool binary = input.binary;
    std::istream* is = &input.Stream();
    ExpectToken(binary, "<UniversalModel>", is);
    ExpectToken(binary, "<KwInfo>", is);
    ExpectToken(binary, "<SmoothWindow>", is);
    ReadBasicType(binary, &model.smooth_window, is);
    ExpectToken(binary, "<SlideWindow>", is);
    ReadBasicType(binary, &model.slide_window, is);
    if (model.smooth_window < 1 || model.slide_window < 1) {
      HARKLO_ERR << Name() << ": window sizes should be positive, got "
                 << model.smooth_window << " and " << model.slide_window
                 << " in " << files[m] << ".";
    }
    int num_kws = 0;
    ExpectToken(binary, "<NumKws>", is);
    ReadBasicType(binary, &num_kws, is);
    // A keyword record takes several bytes; a count beyond what the file
    // still holds is malformed.
    const long long left = StreamBytesLeft(is);
    if (num_kws < 0 || (left >= 0 && num_kws > left)) {
      HARKLO_ERR << Name() << ": bad number of keywords " << num_kws
                 << " in " << files[m] << ".";
    }
    model.keywords.assign(static_cast<size_t>(num_kws), Keyword());
    for (Keyword& kw : model.keywords) {
      // The repeat count comes from the options, not the file, and must be set before BuildPieces,
      // which sizes its layouts by it and may lower it to 1.
      kw.num_repeats = options_.num_repeats;
      ReadKeyword(binary, model.slide_window, is, &kw);
      kw.hotword_id = hotword_id++;
    }
    ExpectToken(binary, "</KwInfo>", is);
    model.nnet.reset(new Nnet(true));
    model.nnet->Read(binary, is);
    const int dim = model.nnet->OutputDim();
    for (size_t k = 0; k < model.keywords.size(); ++k) {
      for (int label : model.keywords[k].labels) {
        if (label < 0 || label >= dim) {
          HARKLO_ERR << Name() << ": keyword " << k + 1 << " of " << files[m]
                     << " names label column " << label
                     << ", the network has " << dim << " outputs.";
        }
      }
    }
    model.smooth_buffers.assign(static_cast<size_t>(dim), std::deque<float>());
    model.slide_windows.assign(static_cast<size_t>(dim), std::deque<float>());
    model.smooth_sums.assign(static_cast<size_t>(dim), 0.0f);
    // The first keyword decides for the whole model: if it uses method 4, piece layouts are built
    // for all its keywords, whatever their own method, and each then needs a valid piece count.
    const bool piecewise =
        !model.keywords.empty() && model.keywords[0].search_method == 4;
    for (size_t k = 0; k < model.keywords.size(); ++k) {
      Keyword& kw = model.keywords[k];
      if (piecewise) {
        BuildPieces(&kw);
      } else if (kw.search_method == 4) {
        HARKLO_ERR << Name() << ": keyword " << k + 1 << " of " << files[m]
                   << " uses search method 4, which needs the model's first "
                   << "keyword to use it too.";
      }
    }
  }
}

// Cuts the label sequence into consecutive pieces in several ways: layout 0 with growing lengths,
// layout 1 with equal ones, later layouts with shrinking ones. For 12 labels and 3 pieces the
// lengths are 2, 4, 6, then 4, 4, 4, then 6, 4, 2. A piece also gets a frame span, here ten frames
// per label, over which its score is taken.
void UniversalDetectStream::BuildPieces(Keyword* kw) const {
  const int L = static_cast<int>(kw->labels.size());
  const int P = kw->num_pieces;
  const int R = kw->num_repeats;
  if (P < 1) {
    HARKLO_ERR << Name() << ": number of pieces should be positive, got " << P
               << ".";
  }
  if (R < 1) {
    HARKLO_ERR << Name() << ": number of repeats should be positive, got "
               << R << ".";
  }
  // The lengths a, 2a and so on up to Pa sum to aP(P + 1) / 2, so this is the largest whole unit
  // that fits L labels: 2 * 12 / (3 * 4) = 2.
  int a = static_cast<int>(std::floor(
      2.0f * static_cast<float>(L) /
      (static_cast<float>(P) * (static_cast<float>(P) + 1.0f))));
  if (a == 0) a = 1;
  int b = static_cast<int>(
      std::ceil(static_cast<float>(L) / static_cast<float>(P)));
  if (b == 0) b = 1;
  kw->pieces.assign(static_cast<size_t>(R), std::vector<PieceInfo>());
  for (int j = 0; j < R; ++j) {
    std::vector<PieceInfo>& layout = kw->pieces[static_cast<size_t>(j)];
    // With at least as many pieces as labels, each label becomes a piece of span 1 and the layouts
    // are identical, so one repeat is enough. R is a copy, so the loop still fills all layouts,
    // but the search reads just the first.
    if (P >= L) {
      for (int l = 0; l < L; ++l) layout.push_back(PieceInfo{1, l, l + 1});
      kw->num_repeats = 1;
      continue;
    }
    int start = 0;
    for (int p = 0; p + 1 < P; ++p) {
      int len;
      if (j == 0) {
        len = (p + 1) * a;
      } else if (j == 1) {
        len = b;
      } else {
        len = (P - p) * a;
      }
      // Raising a to 1 can overrun a short keyword: 5 labels in 4 pieces would need 1 + 2 + 3
      // labels before the last piece. The wider type keeps the sum from overflowing.
      if (static_cast<long long>(start) + len > L) {
        HARKLO_ERR << Name() << ": " << P << " pieces do not fit a keyword of "
                   << L << " labels.";
      }
      layout.push_back(PieceInfo{j == 1 ? 10 * b : 10 * len, start,
                                 start + len});
      start += len;
    }
    // When the earlier pieces used all labels, the last piece repeats the final label so that it
    // is not empty: 6 labels in 4 pieces give lengths 1, 2, 3 and then label 5 again.
    if (start == L) start = L - 1;
    layout.push_back(PieceInfo{j == 1 ? 10 * b : 10 * (L - start), start, L});
  }
}

// Writes the optional fields unconditionally, in the order ReadKeyword expects. Window sizes and
// sensitivities are the current ones, including overrides from the options; the high sensitivity
// and the repeat count have no field and are not stored.
void UniversalDetectStream::WriteHotwordModel(
    bool binary, const std::string& model_list) const {
  std::vector<std::string> files;
  SplitStringToVector(model_list, global_harklo_string_delimiter, &files);
  if (files.size() > models_.size()) {
    HARKLO_ERR << Name() << ": " << files.size() << " file names for "
               << models_.size() << " models.";
  }
  for (size_t m = 0; m < files.size(); ++m) {
    const Model& model = models_[m];
    Output output(files[m], binary);
    std::ostream* os = &output.Stream();
    WriteToken(binary, "<UniversalModel>", os);
    WriteToken(binary, "<KwInfo>", os);
    WriteToken(binary, "<SmoothWindow>", os);
    WriteBasicType(binary, model.smooth_window, os);
    WriteToken(binary, "<SlideWindow>", os);
    WriteBasicType(binary, model.slide_window, os);
    WriteToken(binary, "<NumKws>", os);
    WriteBasicType(binary, static_cast<int>(model.keywords.size()), os);
    for (const Keyword& kw : model.keywords) {
      WriteToken(binary, "<Kw>", os);
      WriteIntegerVector(binary, kw.labels, os);
      WriteToken(binary, "<Sensitivity>", os);
      WriteBasicType(binary, kw.sensitivity, os);
      WriteToken(binary, "<SearchMethod>", os);
      WriteBasicType(binary, kw.search_method, os);
      WriteToken(binary, "<SearchNeighbour>", os);
      WriteBasicType(binary, kw.search_neighbour, os);
      WriteToken(binary, "<SearchMask>", os);
      WriteIntegerVector(binary, kw.search_mask, os);
      WriteToken(binary, "<SearchFloor>", os);
      Vector floors(static_cast<int32_t>(kw.search_floor.size()));
      for (size_t l = 0; l < kw.search_floor.size(); ++l) {
        floors(static_cast<int32_t>(l)) = kw.search_floor[l];
      }
      floors.Write(binary, os);
      WriteToken(binary, "<SearchMax>", os);
      WriteBasicType(binary, kw.search_max, os);
      WriteToken(binary, "<NumPieces>", os);
      WriteBasicType(binary, kw.num_pieces, os);
      WriteToken(binary, "<DurationPass>", os);
      WriteBasicType(binary, kw.duration_pass, os);
      WriteToken(binary, "<FloorPass>", os);
      WriteBasicType(binary, kw.floor_pass, os);
    }
    WriteToken(binary, "</KwInfo>", os);
    model.nnet->Write(binary, os);
  }
}

void UniversalDetectStream::UpdateModel() const {
  WriteHotwordModel(true, options_.model_str);
}

// --------------------------------------------------------- configuration

int UniversalDetectStream::NumHotwords(int model) const {
  if (model < 0 || model >= NumModels()) {
    HARKLO_WARN << Name() << ": model id runs out of range, expecting a value "
                << "between [0, " << NumModels() << "), got " << model
                << " instead.";
    return 0;
  }
  return static_cast<int>(models_[static_cast<size_t>(model)].keywords.size());
}

int UniversalDetectStream::NumKeywordsTotal() const {
  int n = 0;
  for (const Model& model : models_) n += static_cast<int>(model.keywords.size());
  return n;
}

// The length of the list selects its meaning, tested in this order: one value for all keywords,
// one per model, one per keyword. With two models of 3 and 1 keywords, 2 values go to the models
// and 4 to the keywords in hotword id order.
void UniversalDetectStream::ApplySensitivities(const std::string& list,
                                               bool high) {
  std::vector<float> values;
  SplitStringToFloats(list, global_harklo_string_delimiter, &values);
  const size_t n = values.size();
  const int total = NumKeywordsTotal();
  auto set = [high](Keyword* kw, float v) {
    (high ? kw->high_sensitivity : kw->sensitivity) = v;
  };
  if (n == 1) {
    for (Model& model : models_) {
      for (Keyword& kw : model.keywords) set(&kw, values[0]);
    }
  } else if (n == models_.size()) {
    for (size_t m = 0; m < models_.size(); ++m) {
      for (Keyword& kw : models_[m].keywords) set(&kw, values[m]);
    }
  } else if (n == static_cast<size_t>(total)) {
    size_t i = 0;
    for (Model& model : models_) {
      for (Keyword& kw : model.keywords) set(&kw, values[i++]);
    }
  } else {
    HARKLO_ERR << "Number of sensitivities does not match number of "
               << "hotwords (" << n << " v.s. " << total << "). "
               << "Note that each universal model may has multiple hotwords.";
  }
}

void UniversalDetectStream::SetSensitivity(const std::string& list) {
  ApplySensitivities(list, false);
}

void UniversalDetectStream::SetHighSensitivity(const std::string& list) {
  ApplySensitivities(list, true);
}

std::string UniversalDetectStream::GetSensitivity() const {
  std::ostringstream os;
  bool first = true;
  for (const Model& model : models_) {
    for (const Keyword& kw : model.keywords) {
      if (!first) os << ", ";
      os << kw.sensitivity;
      first = false;
    }
  }
  return os.str();
}

void UniversalDetectStream::SetWindowSizes(const std::string& list,
                                           bool smooth) {
  std::vector<int> sizes;
  SplitStringToIntegers(list, global_harklo_string_delimiter, &sizes);
  if (sizes.size() != models_.size()) {
    HARKLO_ERR << Name() << ": " << sizes.size() << " window sizes for "
               << models_.size() << " models.";
  }
  // All sizes are checked before the first is stored, so the loop below works on valid values
  // throughout.
  for (int size : sizes) {
    if (size < 1) {
      HARKLO_ERR << Name() << ": window sizes should be positive, got " << size
                 << ".";
    }
  }
  for (size_t m = 0; m < models_.size(); ++m) {
    (smooth ? models_[m].smooth_window : models_[m].slide_window) = sizes[m];
  }
}

void UniversalDetectStream::SetSmoothWindowSize(const std::string& list) {
  SetWindowSizes(list, true);
}

void UniversalDetectStream::SetSlideWindowSize(const std::string& list) {
  SetWindowSizes(list, false);
}

const std::vector<std::vector<PieceInfo>>& UniversalDetectStream::Pieces(
    int model, int keyword) const {
  return KeywordAt(model, keyword).pieces;
}

int UniversalDetectStream::RepeatCount(int model, int keyword) const {
  return KeywordAt(model, keyword).num_repeats;
}

// -------------------------------------------------------------- streaming

bool UniversalDetectStream::Reset() {
  // The networks carry state between calls, so a full restart clears them as well; a detection
  // goes through ResetDetection alone and lets them run on.
  for (Model& model : models_) model.nnet->ResetComputation();
  return ResetDetection();
}

// Leaves the armed and high mode state and the last detection frame untouched, because those rules
// span several detections.
bool UniversalDetectStream::ResetDetection() {
  for (Model& model : models_) {
    for (std::deque<float>& q : model.smooth_buffers) q.clear();
    for (std::deque<float>& q : model.slide_windows) q.clear();
    // A running sum must go back to zero with its queue, or old values would stay in the averages
    // for good.
    std::fill(model.smooth_sums.begin(), model.smooth_sums.end(), 0.0f);
    for (Keyword& kw : model.keywords) {
      kw.first_hit = false;
      kw.first_hit_frame = -1000;
      kw.first_hit_score = 0.0f;
    }
  }
  return true;
}

HarkloSignal UniversalDetectStream::Read(Matrix* out,
                                         std::vector<FrameInfo>* infos) {
  out->Resize(0, 0);
  if (infos != nullptr) infos->clear();
  Matrix feats;
  std::vector<FrameInfo> feat_infos;
  const HarkloSignal signal = ReadUpstream(&feats, &feat_infos);
  if (signal & kSignalStopMask) return signal;
  const int step = options_.slide_step;
  for (size_t m = 0; m < models_.size(); ++m) {
    Model& model = models_[m];
    Matrix post;
    std::vector<FrameInfo> post_infos;
    if (signal & kSignalFlushMask) {
      model.nnet->FlushOutput(feats, feat_infos, &post, &post_infos);
    } else {
      model.nnet->Compute(feats, feat_infos, &post, &post_infos);
    }
    const int rows = post.NumRows();
    if (post_infos.size() != static_cast<size_t>(rows)) {
      HARKLO_ERR << Name() << ": the network gave " << rows << " rows with "
                 << post_infos.size() << " frame records.";
    }
    SmoothPosterior(static_cast<int>(m), &post);
    for (int t0 = 0; t0 < rows; t0 += step) {
      const int n = std::min(step, rows - t0);
      PushSlideWindow(static_cast<int>(m), post.RowRange(t0, n));
      // The interval rules use the step's last frame, while the record handed out below is that of
      // its first.
      const int frame_id = post_infos[static_cast<size_t>(t0 + n - 1)].frame_id;
      const int k = DetectKeyword(static_cast<int>(m), frame_id);
      if (k < 0) continue;
      const float id =
          static_cast<float>(model.keywords[static_cast<size_t>(k)].hotword_id);
      last_detection_frame_ = frame_id;
      detected_frame_id_ = frame_id;
      // Emptying the windows keeps the same posteriors from firing again on the next step. Rows
      // left in this block and models later in the list are not searched after a hit.
      ResetDetection();
      out->Resize(1, 1);
      (*out)(0, 0) = id;
      if (infos != nullptr) infos->assign(1, post_infos[static_cast<size_t>(t0)]);
      return signal;
    }
  }
  if (signal & kSignalFlushMask) Reset();
  return signal;
}

void UniversalDetectStream::SmoothPosterior(int model, Matrix* posteriors) {
  if (model < 0 || model >= NumModels()) {
    HARKLO_ERR << Name() << ": no model " << model << ".";
  }
  Model& md = models_[static_cast<size_t>(model)];
  if (posteriors->NumRows() == 0) return;
  if (static_cast<size_t>(posteriors->NumCols()) != md.smooth_buffers.size()) {
    HARKLO_ERR << Name() << ": posteriors of " << posteriors->NumCols()
               << " columns for a network of " << md.smooth_buffers.size()
               << " outputs.";
  }
  const size_t window = static_cast<size_t>(std::max(md.smooth_window, 0));
  // The divisor is the full window even while the queue is filling, which damps the first frames:
  // with a window of 4, a first value of 0.8 becomes 0.2.
  const float divisor = static_cast<float>(md.smooth_window);
  for (int32_t t = 0; t < posteriors->NumRows(); ++t) {
    float* row = posteriors->RowData(t);
    for (size_t x = 0; x < md.smooth_buffers.size(); ++x) {
      std::deque<float>& buffer = md.smooth_buffers[x];
      md.smooth_sums[x] += row[x];
      // The raw value has to be queued before row[x] is overwritten, because the same raw value is
      // subtracted when it leaves.
      buffer.push_back(row[x]);
      if (buffer.size() > window) {
        md.smooth_sums[x] -= buffer.front();
        buffer.pop_front();
      }
      row[x] = md.smooth_sums[x] / divisor;
    }
  }
}

void UniversalDetectStream::PushSlideWindow(int model, const MatrixBase& rows) {
  if (model < 0 || model >= NumModels()) {
    HARKLO_ERR << Name() << ": no model " << model << ".";
  }
  Model& md = models_[static_cast<size_t>(model)];
  if (rows.NumRows() == 0) return;
  if (static_cast<size_t>(rows.NumCols()) != md.slide_windows.size()) {
    HARKLO_ERR << Name() << ": rows of " << rows.NumCols()
               << " columns for a network of " << md.slide_windows.size()
               << " outputs.";
  }
  const size_t window = static_cast<size_t>(std::max(md.slide_window, 0));
  for (int32_t t = 0; t < rows.NumRows(); ++t) {
    const float* row = rows.RowData(t);
    // All columns are pushed together and so have the same length; SlideWindowFrames relies on
    // this when it measures just the first queue.
    for (size_t x = 0; x < md.slide_windows.size(); ++x) {
      std::deque<float>& q = md.slide_windows[x];
      q.push_back(row[x]);
      if (q.size() > window) q.pop_front();
    }
  }
}

int UniversalDetectStream::SlideWindowFrames(int model) const {
  if (model < 0 || model >= NumModels()) {
    HARKLO_ERR << Name() << ": no model " << model << ".";
  }
  const Model& md = models_[static_cast<size_t>(model)];
  return md.slide_windows.empty()
             ? 0
             : static_cast<int>(md.slide_windows[0].size());
}

// Picks the keyword with the highest passing score, or returns -1. Two thresholds apply: the
// normal one, and the high one once high mode is on. A hit or near miss at the normal level can
// arm the detector, and more than 50 frames later high mode starts.
int UniversalDetectStream::DetectKeyword(int model, int frame_id) {
  Model& md = models_[static_cast<size_t>(model)];
  const float gap = std::fabs(static_cast<float>(static_cast<uint32_t>(frame_id)) -
                              static_cast<float>(last_detection_frame_));
  // Strict, so a hit exactly one interval after the last one is still suppressed: with 40, frame
  // 140 is too early after 100 and frame 141 is accepted.
  const bool outside =
      static_cast<float>(options_.min_detection_interval) < gap;
  int chosen = -1;
  float best = 0.0f;
  for (size_t k = 0; k < md.keywords.size(); ++k) {
    // The search runs even when the interval test already rules out a hit, because method 5
    // records its first hit during the call.
    const float p = GetHotwordPosterior(model, static_cast<int>(k), frame_id);
    const Keyword& kw = md.keywords[k];
    const float s = kw.sensitivity;
    const float h = kw.high_sensitivity;
    bool high = high_mode_;
    // Armed at frame 100, frame 151 is the earliest that can switch high mode on. The switch takes
    // effect from the current keyword onward, so keywords earlier in the loop were judged by the
    // normal threshold.
    if (armed_ && UnsignedGap(frame_id, armed_frame_) > 50) {
      high_mode_ = true;
      high_mode_frame_ = frame_id;
      armed_ = false;
      high = true;
    }
    if (high) {
      // High mode ends once more than 3000 frames pass without a hit that renews it, but this
      // keyword is still judged by the high threshold, as the local flag is unchanged.
      if (UnsignedGap(frame_id, high_mode_frame_) > 3000) high_mode_ = false;
      if (p >= 1.0f - h && outside) {
        high_mode_frame_ = frame_id;
        // best starts at 0, so a score of 0 cannot be chosen even with a threshold of 0.
        if (p > best) {
          chosen = static_cast<int>(k);
          best = p;
        }
      }
      continue;
    }
    if (p >= 1.0f - s && outside) {
      if (p > best) {
        chosen = static_cast<int>(k);
        best = p;
      }
      if (!armed_ && s < h) {
        armed_ = true;
        armed_frame_ = frame_id;
      }
    } else if (!armed_ && 1.0f - h <= p && p < 1.0f - s && outside) {
      // A near miss arms without being reported: with sensitivities 0.4 and 0.6, scores from 0.4
      // up to just under 0.6 land here.
      armed_ = true;
      armed_frame_ = frame_id;
    }
  }
  return chosen;
}

// Method 5 alone needs the frame id, since it compares hits across calls; the others depend on the
// window contents and the settings. A method number that is not listed is noticed at the first
// search, not at loading.
float UniversalDetectStream::GetHotwordPosterior(int model, int keyword,
                                                 int frame_id) {
  switch (KeywordAt(model, keyword).search_method) {
    case 1:
      return HotwordNaiveSearch(model, keyword);
    case 2:
      return HotwordDtwSearch(model, keyword);
    case 3:
      return HotwordViterbiSearch(model, keyword);
    case 4:
      return HotwordPiecewiseSearch(model, keyword);
    case 5:
      return HotwordViterbiSearchReduplication(model, keyword, frame_id);
    case 6:
      return HotwordViterbiSearchSoftFloor(model, keyword);
    case 7:
      return HotwordViterbiSearchTraceback(model, keyword);
    case 8:
      return HotwordViterbiSearchTracebackLog(model, keyword);
    default:
      HARKLO_ERR << Name() << ": search method has not been implemented.";
  }
  return 0.0f;
}

// --------------------------------------------------------------- searches

const UniversalDetectStream::Keyword& UniversalDetectStream::KeywordAt(
    int model, int keyword) const {
  if (model < 0 || model >= NumModels() || keyword < 0 ||
      keyword >= static_cast<int>(
                     models_[static_cast<size_t>(model)].keywords.size())) {
    HARKLO_ERR << Name() << ": no keyword " << keyword << " in model " << model
               << ".";
  }
  return models_[static_cast<size_t>(model)]
      .keywords[static_cast<size_t>(keyword)];
}

UniversalDetectStream::SearchView UniversalDetectStream::View(
    int model, int keyword) const {
  const Keyword& kw = KeywordAt(model, keyword);
  SearchView v;
  v.kw = &kw;
  v.windows = &models_[static_cast<size_t>(model)].slide_windows;
  v.num_labels = static_cast<int>(kw.labels.size());
  v.frames = SlideWindowFrames(model);
  v.window = kw.search_mask.back();
  // Takes the newest frames: 100 held with a window of 60 start at 40, while 30 held start at 0.
  v.start = std::max(0, v.frames - v.window);
  v.min_frames = options_.min_num_frames_per_phone;
  return v;
}

// Takes each label's highest posterior over the whole sliding window, not just the search window,
// and returns the geometric mean: peaks of 0.9 and 0.4 give 0.6.
float UniversalDetectStream::HotwordNaiveSearch(int model, int keyword) const {
  const SearchView v = View(model, keyword);
  if (v.frames == 0) return 0.0f;
  int previous = -1;
  float sum = 0.0f;
  for (int l = 0; l < v.num_labels; ++l) {
    float best = v.Post(l, 0);
    int pos = 0;
    for (int t = 1; t < v.frames; ++t) {
      const float x = v.Post(l, t);
      if (x > best) {
        best = x;
        pos = t;
      }
    }
    if (!options_.debug_mode) {
      if (best < v.kw->search_floor[static_cast<size_t>(l)]) return 0.0f;
      // The peaks must lie in strictly later frames from label to label; two neighbouring labels
      // peaking in one frame fail.
      if (pos <= previous) return 0.0f;
    }
    sum += std::log(std::max(best, 1.17549435e-38f));
    previous = pos;
  }
  return std::exp(sum / static_cast<float>(v.num_labels));
}

// Accumulates the best monotonic path through time bands, one band per label. All accumulators
// start at 0, so a path may begin at any label, and the floor test at the end catches labels whose
// posterior stayed low.
float UniversalDetectStream::HotwordDtwSearch(int model, int keyword) const {
  const SearchView v = View(model, keyword);
  const int L = v.num_labels;
  std::vector<float> acc(static_cast<size_t>(L), 0.0f);
  std::vector<float> maxima(static_cast<size_t>(L), 0.0f);
  const std::vector<int>& mask = v.kw->search_mask;
  const long long nb = v.kw->search_neighbour;
  for (int t = v.start; t < v.frames; ++t) {
    const long long u = t - v.start;
    // Labels go from last to first so that acc[l - 1] still holds the value of the previous frame;
    // ascending order would let one frame advance several labels.
    for (int l = L - 1; l >= 0; --l) {
      // The band is the label's share of the window widened on both sides: with bounds 25 and 50
      // and a neighbour of 5 it covers offsets 20 to 54. The wider type of nb keeps the sum from
      // overflowing near INT_MAX.
      const bool in_band = mask[static_cast<size_t>(l)] - nb <= u &&
                           u < mask[static_cast<size_t>(l) + 1] + nb;
      const float value = in_band ? v.Post(l, t) : 0.0f;
      maxima[static_cast<size_t>(l)] = std::max(maxima[static_cast<size_t>(l)], value);
      if (l >= 1) {
        acc[static_cast<size_t>(l)] =
            value + std::max(acc[static_cast<size_t>(l)],
                             acc[static_cast<size_t>(l) - 1]);
      } else {
        acc[0] += value;
      }
    }
  }
  for (int l = 0; l < L; ++l) {
    if (maxima[static_cast<size_t>(l)] < v.kw->search_floor[static_cast<size_t>(l)]) {
      return 0.0f;
    }
  }
  // Division is by the nominal window, not the frames held, so a window that is still filling
  // scores lower.
  return acc[static_cast<size_t>(L) - 1] / static_cast<float>(v.window);
}

// The left-to-right alignment of methods 3 and 4 over labels
// [first_label, first_label + num_labels) and frames [first_frame,
// end_frame). Returns the last label's score (the best label's with
// use_max), or 0 when final_floor is set and the last label stays under
// its floor.
float UniversalDetectStream::ViterbiOverFrames(const SearchView& v,
                                               int first_label, int num_labels,
                                               int first_frame, int end_frame,
                                               bool use_max,
                                               bool final_floor) const {
  // A label may hand over to the next after it has collected enough frames and its peak has
  // reached its floor; until then its pending bit is set. Just the first label starts at 0, which
  // forces paths to begin there.
  const size_t n = static_cast<size_t>(num_labels);
  std::vector<float> score(n, kMostNegative);
  std::vector<float> maxima(n, 0.0f);
  std::vector<int> stay(n, 0);
  std::vector<uint32_t> pending((n + 31) / 32, 0xffffffffu);
  auto is_pending = [&pending](size_t l) {
    return (pending[l / 32] >> (l % 32)) & 1u;
  };
  auto set_pending = [&pending](size_t l, bool on) {
    if (on) {
      pending[l / 32] |= 1u << (l % 32);
    } else {
      pending[l / 32] &= ~(1u << (l % 32));
    }
  };
  score[0] = 0.0f;
  const int r = v.min_frames;
  for (int t = first_frame; t < end_frame; ++t) {
    // Going backwards keeps score[l - 1] and its pending bit from the previous frame, so a path
    // moves at most one label per frame.
    for (size_t l = n; l-- > 0;) {
      const int label = first_label + static_cast<int>(l);
      const float x = v.Post(label, t);
      maxima[l] = std::max(maxima[l], x);
      // Entering a label wins over staying when the scores are equal. The peak, the frame count
      // and the pending bit restart, so the conditions have to be met anew after each entry.
      if (l >= 1 && !is_pending(l - 1) && score[l] <= score[l - 1]) {
        score[l] = score[l - 1] + x;
        stay[l] = 0;
        maxima[l] = x;
        set_pending(l, true);
        continue;
      }
      score[l] += x;
      // The entry frame does not count. With r = 3 the label is checked on the third frame after
      // entry, while the first label, which has no entry step, is checked on the third frame
      // overall.
      if (stay[l] < r) {
        ++stay[l];
        if (stay[l] < r) continue;
      }
      if (maxima[l] >= v.kw->search_floor[static_cast<size_t>(label)]) {
        set_pending(l, false);
      }
    }
  }
  // The last label has no successor to enforce its floor, so that is checked here on request.
  if (final_floor &&
      maxima[n - 1] <
          v.kw->search_floor[static_cast<size_t>(first_label) + n - 1]) {
    return 0.0f;
  }
  return use_max ? *std::max_element(score.begin(), score.end())
                 : score[n - 1];
}

float UniversalDetectStream::HotwordViterbiSearch(int model,
                                                  int keyword) const {
  const SearchView v = View(model, keyword);
  const float result =
      ViterbiOverFrames(v, 0, v.num_labels, v.start, v.frames,
                        v.kw->search_max, true);
  return result / static_cast<float>(v.window);
}

// Scores one piece over the frames just before end: with end 25 and a span of 20 these are frames
// 5 to 24. The result is divided by the span, so pieces of different length share one threshold.
// The last label's floor is not demanded here.
float UniversalDetectStream::HotwordViterbiSearch(
    int model, int keyword, int end, const PieceInfo& piece) const {
  const SearchView v = View(model, keyword);
  if (piece.start < 0 || piece.end > v.num_labels || piece.start >= piece.end) {
    HARKLO_ERR << Name() << ": piece [" << piece.start << ", " << piece.end
               << ") outside a keyword of " << v.num_labels << " labels.";
  }
  const int last = std::min(end, v.frames);
  const int first =
      static_cast<int>(std::max<long long>(0, static_cast<long long>(end) -
                                                  piece.frame_span));
  const float result =
      ViterbiOverFrames(v, piece.start, piece.end - piece.start, first, last,
                        v.kw->search_max, false);
  return result / static_cast<float>(piece.frame_span);
}

// Looks for the pieces of each layout one after another, at increasing end frames, and counts
// completed layouts. The result is a vote, 1 or 0, so the margin of the scores is not passed on.
float UniversalDetectStream::HotwordPiecewiseSearch(int model,
                                                    int keyword) const {
  const SearchView v = View(model, keyword);
  const Keyword& kw = *v.kw;
  const float threshold = 1.0f - kw.sensitivity;
  const float interval = static_cast<float>(options_.min_detection_interval);
  const int repeats = kw.num_repeats;
  if (static_cast<size_t>(std::max(repeats, 0)) > kw.pieces.size()) {
    HARKLO_ERR << Name() << ": keyword has " << kw.pieces.size()
               << " piece layouts for " << repeats << " repeats.";
  }
  int matches = 0;
  for (int j = 0; j < repeats; ++j) {
    const std::vector<PieceInfo>& layout = kw.pieces[static_cast<size_t>(j)];
    if (layout.empty()) continue;
    std::vector<bool> found(layout.size(), false);
    size_t num_found = 0;
    size_t next = 0;
    int last_end = -1;
    for (int e = 0; e < v.frames; ++e) {
      const float score = HotwordViterbiSearch(model, keyword, e, layout[next]);
      if (!(score > threshold)) continue;
      if (next == 0) {
        last_end = e;
        found[0] = true;
        num_found = 1;
        next = 1;
      } else {
        const float g = std::fabs(static_cast<float>(e - last_end));
        // The next piece must end neither too soon nor too late after the one before: with an
        // interval of 40 the gap may be 9 to 39 frames. A score outside that range is ignored.
        if (g < interval && static_cast<double>(g) > 0.2 * static_cast<double>(
                                                          interval)) {
          last_end = e;
          found[next] = true;
          ++num_found;
          ++next;
        }
      }
      // Resetting here also keeps next inside the layout, since it has just reached its size. One
      // layout can be completed several times in a window, and each completion counts.
      if (num_found == layout.size()) {
        ++matches;
        std::fill(found.begin(), found.end(), false);
        num_found = 0;
        next = 0;
        last_end = -1;
      }
    }
  }
  return matches > repeats * 0.5 ? 1.0f : 0.0f;
}

// Waits for the keyword to occur twice. A first hit is stored, and a second one at the right
// distance returns the mean of both scores. With a window of 60 and a first hit at frame 100, hits
// up to 160 are ignored, 161 to 189 confirm, and from 190 on a hit becomes the new first one.
float UniversalDetectStream::HotwordViterbiSearchReduplication(int model,
                                                               int keyword,
                                                               int frame_id) {
  const float v = HotwordViterbiSearch(model, keyword);
  Keyword& kw = models_[static_cast<size_t>(model)]
                    .keywords[static_cast<size_t>(keyword)];
  if (!(v > 1.0f - kw.sensitivity)) return 0.0f;
  const long long diff =
      static_cast<long long>(frame_id) - static_cast<long long>(kw.first_hit_frame);
  const float window = static_cast<float>(kw.search_mask.back());
  if (window >= std::fabs(static_cast<float>(diff))) return 0.0f;
  if (kw.first_hit &&
      static_cast<double>(diff) < 1.5 * static_cast<double>(kw.search_mask.back())) {
    kw.first_hit = false;
    return (v + kw.first_hit_score) * 0.5f;
  }
  kw.first_hit_frame = frame_id;
  kw.first_hit = true;
  kw.first_hit_score = v;
  return 0.0f;
}

// Same walk as ViterbiOverFrames, but a posterior under the floor costs score instead of blocking
// the hand-over; the wait of min_frames is the one remaining condition.
float UniversalDetectStream::HotwordViterbiSearchSoftFloor(int model,
                                                           int keyword) const {
  const SearchView v = View(model, keyword);
  const size_t n = static_cast<size_t>(v.num_labels);
  std::vector<float> score(n, kMostNegative);
  std::vector<int> stay(n, 0);
  std::vector<bool> pending(n, true);
  score[0] = 0.0f;
  const int r = v.min_frames;
  for (int t = v.start; t < v.frames; ++t) {
    for (size_t l = n; l-- > 0;) {
      const float floor = v.kw->search_floor[l];
      float y = v.Post(static_cast<int>(l), t);
      // With a floor of 0.05, a posterior of 0.03 counts as -0.05, so long weak stretches pull the
      // score down.
      if (y < floor) y = -floor;
      if (l >= 1 && !pending[l - 1] && score[l] <= score[l - 1]) {
        score[l] = score[l - 1] + y;
        stay[l] = 0;
        pending[l] = true;
        continue;
      }
      score[l] += y;
      if (stay[l] < r) {
        ++stay[l];
        if (stay[l] < r) continue;
      }
      pending[l] = false;
    }
  }
  const float result = v.kw->search_max
                           ? *std::max_element(score.begin(), score.end())
                           : score[n - 1];
  return result / static_cast<float>(v.window);
}

// Aligns without conditions first, remembering where each score came from, then walks the best
// path back from the last label and counts how many labels lasted long enough and peaked above
// their floor. Too few of either gives 0.
float UniversalDetectStream::HotwordViterbiSearchTraceback(int model,
                                                           int keyword) const {
  const SearchView v = View(model, keyword);
  const int L = v.num_labels;
  const int rows = v.frames - v.start;
  if (rows <= 0) return 0.0f;
  std::vector<float> score(static_cast<size_t>(L), kMostNegative);
  score[0] = 0.0f;
  Matrix back(rows, L);
  back.Set(-1.0f);
  for (int t = v.start; t < v.frames; ++t) {
    const int u = t - v.start;
    for (int l = L - 1; l >= 1; --l) {
      const size_t i = static_cast<size_t>(l);
      if (score[i] <= score[i - 1]) {
        score[i] = v.Post(l, t) + score[i - 1];
        back(u, l) = static_cast<float>(l - 1);
      } else {
        score[i] = v.Post(l, t) + score[i];
        back(u, l) = static_cast<float>(l);
      }
    }
    score[0] += v.Post(0, t);
    back(u, 0) = 0.0f;
  }
  // With too few frames to get from the first label to the last, the last score is still near
  // kMostNegative and there is no path to follow.
  if (score[static_cast<size_t>(L) - 1] < 0.0f) return 0.0f;
  const int r = v.min_frames;
  const std::vector<float>& floors = v.kw->search_floor;
  std::vector<int> count(static_cast<size_t>(L), 0);
  int label = L - 1;
  float running = 0.0f;
  int duration_passed = 0;
  int floor_passed = 0;
  for (int u = rows - 1; u >= 0; --u) {
    const int t = v.start + u;
    const int q = static_cast<int>(back(u, label));
    const size_t i = static_cast<size_t>(label);
    if (q == label) {
      ++count[i];
      running = std::max(running, v.Post(label, t));
    } else if (label > 0 && q == label - 1) {
      ++count[i];
      running = std::max(running, v.Post(label, t));
      if (count[i] >= r) ++duration_passed;
      if (running > floors[i]) ++floor_passed;
      running = 0.0f;
      --label;
    }
  }
  // The first label is not left inside the loop, so its totals are judged here.
  if (count[0] >= r) ++duration_passed;
  if (running > floors[0]) ++floor_passed;
  // Both limits are numbers of labels, so with 5 labels and limits of 4 one label may fall short
  // in each test.
  if (duration_passed < v.kw->duration_pass || floor_passed < v.kw->floor_pass) {
    return 0.0f;
  }
  const float result = v.kw->search_max
                           ? *std::max_element(score.begin(), score.end())
                           : score[static_cast<size_t>(L) - 1];
  return result / static_cast<float>(v.window);
}

// Splits each label into r chained states, which builds the minimum duration into the path: with r
// = 3 and 2 labels, states 0 to 2 belong to label 0 and 3 to 5 to label 1. The path is chosen by
// log scores, while a linear score is carried along it. The result is the lower of two averages.
float UniversalDetectStream::HotwordViterbiSearchTracebackLog(
    int model, int keyword) const {
  const SearchView v = View(model, keyword);
  const int L = v.num_labels;
  const int r = v.min_frames;
  if (r < 1) {
    HARKLO_ERR << Name() << ": search method 8 needs at least one frame per "
               << "label.";
  }
  const int rows = v.frames - v.start;
  if (rows <= 0) return 0.0f;
  if (static_cast<long long>(r) * L > INT_MAX) {
    HARKLO_ERR << Name() << ": " << r << " frames per label are too many for "
               << L << " labels.";
  }
  const int N = r * L;
  std::vector<float> lin(static_cast<size_t>(N), kMostNegative);
  std::vector<float> logs(static_cast<size_t>(N), kMostNegative);
  lin[0] = 0.0f;
  logs[0] = 0.0f;
  std::vector<int> back(static_cast<size_t>(rows) * static_cast<size_t>(N), 0);
  auto bp = [&back, N](int u, int s) -> int& {
    return back[static_cast<size_t>(u) * static_cast<size_t>(N) +
                static_cast<size_t>(s)];
  };
  for (int t = v.start; t < v.frames; ++t) {
    const int u = t - v.start;
    for (int s = N - 1; s >= 0; --s) {
      // State s needs s + 1 frames to be reached, so later states are skipped and keep
      // kMostNegative.
      if (s > u) continue;
      const float x = v.Post(s / r, t);
      // The clamp limits what one frame with a zero posterior can cost to about -23 instead of
      // minus infinity.
      const float y = std::log(std::max(x, 1e-10f));
      const size_t i = static_cast<size_t>(s);
      if (s >= 1) {
        // Log scores alone pick the predecessor; lin follows the same choice so that both describe
        // one path. Equal scores move forward.
        if (logs[i] > logs[i - 1]) {
          lin[i] += x;
          logs[i] += y;
          bp(u, s) = s;
        } else {
          lin[i] = lin[i - 1] + x;
          logs[i] = logs[i - 1] + y;
          bp(u, s) = s - 1;
        }
      } else {
        lin[0] += x;
        logs[0] += y;
        bp(u, 0) = -1;
      }
    }
  }
  // Fewer than N frames leave the final state unreached, so a window that is still filling can end
  // here.
  if (lin[static_cast<size_t>(N) - 1] < 0.0f) return 0.0f;
  const std::vector<float>& floors = v.kw->search_floor;
  std::vector<int> count(static_cast<size_t>(L), 0);
  std::vector<float> sums(static_cast<size_t>(L), 0.0f);
  int s = N - 1;
  float running = 0.0f;
  int duration_passed = 0;
  int floor_passed = 0;
  for (int u = rows - 1; u >= 0; --u) {
    const int t = v.start + u;
    const int label = s / r;
    const size_t i = static_cast<size_t>(label);
    const int q = s == 0 ? 0 : bp(u, s);
    // A move between two states of the same label still counts as staying in that label.
    if (q / r == label) {
      const float x = v.Post(label, t);
      ++count[i];
      sums[i] += x;
      running = std::max(running, x);
      s = q;
    } else if (q / r == label - 1) {
      const float x = v.Post(label, t);
      ++count[i];
      sums[i] += x;
      running = std::max(running, x);
      if (count[i] >= r) ++duration_passed;
      if (running > floors[i]) ++floor_passed;
      running = 0.0f;
      s = s - 1;
    }
  }
  for (int l = 0; l < L; ++l) {
    const size_t i = static_cast<size_t>(l);
    if (count[i] > 0) sums[i] /= static_cast<float>(count[i]);
  }
  if (count[0] >= r) ++duration_passed;
  if (running > floors[0]) ++floor_passed;
  if (duration_passed < v.kw->duration_pass || floor_passed < v.kw->floor_pass) {
    return 0.0f;
  }
  const float a = (v.kw->search_max ? *std::max_element(lin.begin(), lin.end())
                                    : lin[static_cast<size_t>(N) - 1]) /
                  static_cast<float>(v.window);
  float b;
  // Mean of the label means with the weakest left out, so one poor label is forgiven: 0.9, 0.6 and
  // 0.3 give (1.8 - 0.3) / 2 = 0.75. A single label has nothing to leave out and would divide by
  // 0.
  if (L >= 2) {
    float total = 0.0f;
    float smallest = 1.0f;
    for (float mean : sums) {
      total += mean;
      smallest = std::min(smallest, mean);
    }
    b = (total - smallest) / static_cast<float>(L - 1);
  } else {
    b = sums[0];
  }
  // Taking the lower value means a hit needs both a good score over the whole window and good
  // posteriors within the labels.
  return std::min(a, b);
}

}  // namespace harklo
