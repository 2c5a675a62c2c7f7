/*
 * Feeds audio through one shared front chain, then into up to two detector branches, one for
 * personal models and one for universal models, and reports a hit as a single hotword number that
 * counts across both. Settings and model lists are gathered in a records object that Init() turns
 * into connected streams and then frees, so options and models have to be set before Init(). The
 * order in which the model files were given is kept and drives the hotword numbering as well as
 * the splitting and rejoining of sensitivities. Detection pushes a block and polls the chain until
 * a hotword or a data signal appears, while a silence flag carries the voice state between calls.
 */
#include "pipeline-detect.h"

#include <algorithm>
#include <cmath>

#include "harklo-debug.h"
#include "harklo-io.h"
#include "harklo-utils.h"

namespace harklo {

namespace {

// Joins pieces with ","; the empty text for none.
std::string JoinComma(const std::vector<std::string>& pieces) {
  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += ",";
    out += pieces[i];
  }
  return out;
}

}  // namespace

void RegisterDetectOptions(const std::string& prefix,
                           PipelineDetectOptions* pipeline,
                           PipelineDetectRecords* records, OptionsItf* opts) {
  const std::string base = StageBase(prefix);
  opts->Register(prefix, "sample-rate", "Sampling rate.",
                 &pipeline->sample_rate);
  opts->Register(prefix, "apply-frontend", "If true, apply VQE frontend.",
                 &pipeline->apply_frontend);
  records->front.Register(base, opts);
  opts->Register(base + "feat", "model-filename",
                 "Filename of the neural network model.",
                 &records->feat.model_filename);
  opts->Register(base + "feat", "pad-context",
                 "If true, pad left and right context when necessary.",
                 &records->feat.pad_context);
  records->pdetect.Register(base + "pdetect", opts);
  records->udetect.Register(base + "udetect", opts);
  // These settings are taken off the option list because the pipeline supplies them itself: the
  // chain gets the pipeline's own sample rate, and SetModel() and SetSensitivity() provide the
  // rest. Removal has to follow the registrations above.
  opts->Remove(prefix, "framer.sample-rate");
  opts->Remove(prefix, "mfcc.sample-rate");
  opts->Remove(prefix, "pdetect.model-str");
  opts->Remove(prefix, "pdetect.sensitivity-str");
  opts->Remove(prefix, "udetect.model-str");
  opts->Remove(prefix, "udetect.sensitivity-str");
}

// Starting in silence makes RunDetection() answer -2 until a voice start signal has been seen.
PipelineDetect::PipelineDetect(const PipelineDetectOptions& options)
    : options_(options),
      records_(new PipelineDetectRecords()),
      in_silence_(true) {}

PipelineDetect::~PipelineDetect() {}

void PipelineDetect::RegisterOptions(const std::string& prefix,
                                     OptionsItf* opts) {
  // Init() frees the records, so a later registration would hand out a null pointer; the call is
  // ignored with a warning instead.
  if (initialized_) {
    HARKLO_WARN << Name()
                << ": class has already been initialized, you have to call "
                   "RegisterOptions() before calling Init().";
    return;
  }
  RegisterDetectOptions(prefix, &options_, records_.get(), opts);
}

// Sorts the model files into personal and universal by reading just the first token of each. For
// files P1, U1, P2 the kinds become true, false, true, the personal list "P1,P2" and the universal
// list "U1". A second call before Init() replaces the earlier lists.
void PipelineDetect::SetModel(const std::string& model_str) {
  if (initialized_) {
    HARKLO_WARN << Name()
                << ": class has already been initialized, you have to call "
                   "SetModel() before calling Init().";
    return;
  }
  std::vector<std::string> files;
  SplitStringToVector(model_str, global_harklo_string_delimiter, &files);
  std::vector<std::string> personal;
  std::vector<std::string> universal;
  std::vector<bool> kinds(files.size(), false);
  for (size_t i = 0; i < files.size(); ++i) {
    Input input(files[i]);
    std::string token;
    ReadToken(input.binary, &token, &input.Stream());
    if (token == "<PersonalModel>") {
      personal.push_back(files[i]);
      kinds[i] = true;
    } else if (token == "<UniversalModel>") {
      universal.push_back(files[i]);
    } else {
      HARKLO_ERR << Name() << ": undefined model type detected. Most likely "
                 << "you provided the wrong model.";
    }
  }
  // This is the only record of how the two kinds were interleaved, as the joined lists keep order
  // just within their own kind.
  model_is_personal_.swap(kinds);
  records_->pdetect.model_str = JoinComma(personal);
  records_->udetect.model_str = JoinComma(universal);
}

bool PipelineDetect::Init() {
  if (initialized_) {
    HARKLO_WARN << Name() << ": class has already been initialized.";
    // A repeated call counts as success and leaves the running streams untouched.
    return true;
  }
  PipelineDetectRecords* r = records_.get();
  if (r->pdetect.model_str.empty() && r->udetect.model_str.empty()) {
    HARKLO_ERR << Name() << ": no model detected! You have to provide at "
               << "least one personal or one universal model by calling "
               << "SetModel().";
  }
  chain_.Build(&r->front, options_.sample_rate, options_.apply_frontend);
  if (!r->pdetect.model_str.empty()) {
    personal_head_.reset(new InterceptStream());
    feature_nnet_.reset(new NnetStream(r->feat));
    personal_detector_.reset(new TemplateDetectStream(r->pdetect));
    const int template_dim = personal_detector_->FeatureDim();
    const int feature_dim = feature_nnet_->Network().OutputDim();
    // The templates are matched against the network's output, so both widths must agree. A
    // negative template width skips the comparison.
    if (template_dim >= 0 && template_dim != feature_dim) {
      HARKLO_ERR << Name() << ": the personal models' templates have "
                 << template_dim << " columns, the feature network gives "
                 << feature_dim << ".";
    }
    // Data is pulled from the far end: RunBranch() loads the head and reads the detector, which
    // reaches back through the network to the head. The universal branch has no network in
    // between.
    feature_nnet_->Connect(personal_head_.get());
    personal_detector_->Connect(feature_nnet_.get());
  }
  if (!r->udetect.model_str.empty()) {
    universal_head_.reset(new InterceptStream());
    universal_detector_.reset(new UniversalDetectStream(r->udetect));
    universal_detector_->Connect(universal_head_.get());
  }

  // Gives every hotword a number starting at 1, in model file order. With a personal model of one
  // hotword, a universal one of two and another personal one of one, the personal numbers are {1,
  // 4} and the universal ones {2, 3}. Each detector knows only its own models, hence the separate
  // index per kind.
  personal_numbers_.clear();
  universal_numbers_.clear();
  int32_t counter = 1;
  int personal_index = 0;
  int universal_index = 0;
  for (bool is_personal : model_is_personal_) {
    if (is_personal) {
      const int n = personal_detector_->NumHotwords(personal_index++);
      for (int k = 0; k < n; ++k) personal_numbers_.push_back(counter++);
    } else {
      const int n = universal_detector_->NumHotwords(universal_index++);
      for (int k = 0; k < n; ++k) universal_numbers_.push_back(counter++);
    }
  }
  // From here on the records pointer is null, so code that uses it must first check that Init()
  // has not run.
  records_.reset();
  initialized_ = true;
  return true;
}

bool PipelineDetect::WarnIfNotInitialized() const {
  if (initialized_) return false;
  HARKLO_WARN << Name() << ": pipeline has not been initialized yet.";
  return true;
}

// Before Init() only the silence flag is set. The hotword numbers and the model order survive, so
// detection can go on right after a reset.
bool PipelineDetect::Reset() {
  if (initialized_) {
    chain_.Reset();
    if (personal_head_) {
      personal_head_->Reset();
      feature_nnet_->Reset();
      personal_detector_->Reset();
    }
    if (universal_head_) {
      universal_head_->Reset();
      universal_detector_->Reset();
    }
  }
  in_silence_ = true;
  return true;
}

// Runs one block through a branch and returns the detector's own hotword index, counted from 1, or
// 0 when there is no hit. The detector's signal goes back through out_signal in both cases.
int PipelineDetect::RunBranch(InterceptStream* head, StreamItf* detector,
                              int num_hotwords, const Matrix& data,
                              const std::vector<FrameInfo>& info,
                              HarkloSignal signal, HarkloSignal* out_signal) {
  head->SetData(data, info, signal);
  Matrix out;
  std::vector<FrameInfo> out_info;
  *out_signal = detector->Read(&out, &out_info);
  // A hit is a 1 by 1 matrix holding the index; any other shape means no hotword.
  if (out.NumRows() != 1 || out.NumCols() != 1) return 0;
  const float v = out(0, 0);
  // The range test is written in negated form so that NaN, which fails every comparison, is
  // rejected too. The floor test catches fractions such as 2.5 before the cast would cut them to
  // 2.
  if (!(v >= 1.0f && v <= static_cast<float>(num_hotwords)) ||
      v != std::floor(v)) {
    HARKLO_ERR << detector->Name() << ": detected hotword " << v
               << " is not one of its " << num_hotwords << " hotwords.";
  }
  return static_cast<int>(v);
}

// Returns the hotword number on a hit, 0 for voice without a hotword, -2 for silence and -1 before
// Init().
int PipelineDetect::RunDetection(const MatrixBase& data, bool is_end) {
  if (WarnIfNotInitialized()) return -1;
  chain_.Push(data, is_end);
  Matrix features;
  std::vector<FrameInfo> info;
  for (int passes = 0;; ++passes) {
    CheckPassBound(Name(), passes);
    const HarkloSignal signal = chain_.Read(&features, &info);
    HarkloSignal combined = 0;
    // The personal branch goes first, so when both would fire on the same block the personal
    // hotword is reported and the universal branch is not run.
    if (personal_head_) {
      HarkloSignal s = 0;
      const int v = RunBranch(personal_head_.get(), personal_detector_.get(),
                              static_cast<int>(personal_numbers_.size()),
                              features, info, signal, &s);
      if (v > 0) {
        // The branch index counts from 1 and the table from 0. With personal numbers {1, 4}, index
        // 2 yields 4.
        const int number = personal_numbers_[v - 1];
        // A hit clears the chain and both branches, so the next call starts afresh and in silence.
        Reset();
        return number;
      }
      combined |= s;
    }
    if (universal_head_) {
      HarkloSignal s = 0;
      const int v = RunBranch(universal_head_.get(),
                              universal_detector_.get(),
                              static_cast<int>(universal_numbers_.size()),
                              features, info, signal, &s);
      if (v > 0) {
        const int number = universal_numbers_[v - 1];
        Reset();
        return number;
      }
      combined |= s;
    }
    // The end flag is tested after the start flag, so a block that carries both leaves the state
    // at silence.
    if (combined & kSignalVoiceStart) in_silence_ = false;
    if (combined & kSignalVoiceEnd) in_silence_ = true;
    // Without a data signal from either branch the loop reads the chain again.
    if (combined & kSignalData) return in_silence_ ? -2 : 0;
  }
}

// Gives 0 before Init(), since the list is filled there.
int PipelineDetect::NumUniversalHotwords() const {
  return static_cast<int>(universal_numbers_.size());
}

// Splits one sensitivity list, given in model file order, into one list per detector. For a
// personal model, a universal one with two hotwords and another personal one, the values 0.5, 0.4,
// 0.6, 0.3 become "0.5,0.3" and "0.4,0.6".
void PipelineDetect::ClassifySensitivities(const std::string& list,
                                           std::string* personal,
                                           std::string* universal) const {
  personal->clear();
  universal->clear();
  std::vector<std::string> pieces;
  SplitStringToVector(list, global_harklo_string_delimiter, &pieces);
  const size_t p = personal_numbers_.size();
  const size_t u = universal_numbers_.size();
  if (pieces.size() != p + u) {
    HARKLO_ERR << Name() << ": number of hotwords and number of "
               << "sensitivities mismatch, expecting sensitivities for " << p
               << " personal hotwords, and " << u
               << " universal hotwords, got " << pieces.size()
               << " sensitivities instead.";
  }
  std::vector<std::string> personal_pieces;
  std::vector<std::string> universal_pieces;
  size_t next = 0;
  int universal_index = 0;
  for (bool is_personal : model_is_personal_) {
    if (is_personal) {
      personal_pieces.push_back(pieces[next++]);
    } else {
      const int n = universal_detector_->NumHotwords(universal_index++);
      for (int k = 0; k < n; ++k) universal_pieces.push_back(pieces[next++]);
    }
  }
  *personal = JoinComma(personal_pieces);
  *universal = JoinComma(universal_pieces);
}

void PipelineDetect::SetSensitivity(const std::string& sensitivity_str) {
  if (WarnIfNotInitialized()) return;
  std::string personal;
  std::string universal;
  ClassifySensitivities(sensitivity_str, &personal, &universal);
  if (personal_detector_) personal_detector_->SetSensitivity(personal);
  if (universal_detector_) universal_detector_->SetSensitivity(universal);
}

// The list needs a value for the personal hotwords as well, because the count check covers both
// kinds, but only the universal values are applied.
void PipelineDetect::SetHighSensitivity(
    const std::string& high_sensitivity_str) {
  if (WarnIfNotInitialized()) return;
  std::string personal;
  std::string universal;
  ClassifySensitivities(high_sensitivity_str, &personal, &universal);
  if (universal_detector_) universal_detector_->SetHighSensitivity(universal);
}

// Reverses the split of ClassifySensitivities(): takes each detector's list and weaves the values
// back into model file order, joined with ", ".
std::string PipelineDetect::GetSensitivity() const {
  if (WarnIfNotInitialized()) return std::string();
  std::vector<std::string> personal;
  std::vector<std::string> universal;
  if (personal_detector_) {
    SplitStringToVector(personal_detector_->GetSensitivity(), ",", &personal);
  }
  if (universal_detector_) {
    SplitStringToVector(universal_detector_->GetSensitivity(), ",",
                        &universal);
  }
  std::vector<std::string> pieces;
  size_t next_personal = 0;
  size_t next_universal = 0;
  int universal_index = 0;
  for (bool is_personal : model_is_personal_) {
    if (is_personal) {
      // The bounds checks here and in the loop below let a detector return fewer values than it
      // has hotwords; the missing ones are left out.
      if (next_personal < personal.size()) {
        pieces.push_back(personal[next_personal++]);
      }
    } else {
      const int n = universal_detector_->NumHotwords(universal_index++);
      for (int k = 0; k < n && next_universal < universal.size(); ++k) {
        pieces.push_back(universal[next_universal++]);
      }
    }
  }
  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += ", ";
    out += pieces[i];
  }
  return out;
}

void PipelineDetect::SetAudioGain(float audio_gain) {
  if (WarnIfNotInitialized()) return;
  chain_.Gain()->SetAudioGain(audio_gain);
}

void PipelineDetect::SetMaxAudioAmplitude(float max_audio_amplitude) {
  if (WarnIfNotInitialized()) return;
  chain_.Gain()->SetMaxAudioAmplitude(max_audio_amplitude);
}

// Before Init() the choice is stored for building the chain. Afterwards it goes straight to the
// chain and the stored option stays as it was, which is why FrontendApplied() asks the chain once
// it exists.
void PipelineDetect::ApplyFrontend(bool apply) {
  if (!initialized_) {
    options_.apply_frontend = apply;
    return;
  }
  chain_.ApplyFrontend(apply);
}

bool PipelineDetect::FrontendApplied() const {
  return initialized_ ? chain_.FrontendApplied() : options_.apply_frontend;
}

void PipelineDetect::UpdateModel() const {
  if (WarnIfNotInitialized()) return;
  if (personal_detector_) personal_detector_->UpdateModel();
  if (universal_detector_) universal_detector_->UpdateModel();
}

int PipelineDetect::NumHotwords() const {
  if (WarnIfNotInitialized()) return 0;
  return static_cast<int>(personal_numbers_.size()) + NumUniversalHotwords();
}

}  // namespace harklo

namespace harklo {

// Takes the larger id of the branches that exist. Starting from 0 means a negative id is never
// returned.
int PipelineDetect::GetDetectedFrameId() const {
  if (WarnIfNotInitialized()) return 0;
  int id = 0;
  if (personal_detector_) id = std::max(id, personal_detector_->GetDetectedFrameId());
  if (universal_detector_) {
    id = std::max(id, universal_detector_->GetDetectedFrameId());
  }
  return id;
}

}  // namespace harklo
