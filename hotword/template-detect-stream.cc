/*
 * Matches incoming feature frames against stored templates and reports the first model in list
 * order for which enough templates lie under its threshold. Construction loads the models, builds
 * one DTW object per template and then applies threshold overrides, in that order because each
 * step needs the one before. Read appends new frames to a shared history, hands every DTW object a
 * view of its newest part, and trims the history afterwards. The DTW objects hold pointers into
 * the models, so a changed template list needs InitDtw again.
 */
#include "template-detect-stream.h"

#include <algorithm>
#include <sstream>

#include "harklo-debug.h"
#include "harklo-io.h"
#include "harklo-utils.h"

namespace harklo {

void TemplateDetectStreamOptions::Register(const std::string& prefix,
                                           OptionsItf* opts) {
  opts->Register(prefix, "band-width", "Band width for segmental DTW.",
                 &band_width);
  opts->Register(prefix, "distance-metric",
                 "Distance metric for DTW, candidates are: cosine|euclidean.",
                 &distance_metric);
  opts->Register(prefix, "slide-step",
                 "Step size for sliding window in frames.", &slide_step);
  opts->Register(prefix, "sensitivity-str",
                 "String that contains the sensitivity for each hotword, "
                 "separated by comma.",
                 &sensitivity_str);
  opts->Register(prefix, "model-str",
                 "String that contains hotword models, separated by comma.",
                 &model_str);
}

TemplateDetectStream::TemplateDetectStream(
    const TemplateDetectStreamOptions& options)
    : options_(options),
      history_length_(0),
      detected_frame_id_(-100),
      feature_dim_(-1) {
  if (options_.model_str.empty()) {
    HARKLO_ERR << Name() << ": please specify models through --model-str.";
  }
  if (options_.slide_step < 1) {
    HARKLO_ERR << Name() << ": slide step size should be positive.";
  }
  std::vector<std::string> files;
  SplitStringToVector(options_.model_str, global_harklo_string_delimiter,
                      &files);
  if (files.empty()) {
    HARKLO_ERR << Name() << ": no model can be extracted from --model-str: "
               << options_.model_str;
  }
  models_.resize(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    models_[i].ReadHotwordModel(files[i]);
  }
  // SetSensitivity indexes dtw_ by model, so the DTW objects have to exist before the override is
  // applied; without an override they keep the thresholds from the files.
  InitDtw();
  if (!options_.sensitivity_str.empty()) {
    SetSensitivity(options_.sensitivity_str);
  }
}

void TemplateDetectStream::InitDtw() {
  SlidingDtwOptions dtw_options;
  dtw_options.band_width = options_.band_width;
  dtw_options.distance_metric = options_.distance_metric;
  std::vector<std::vector<SlidingDtw>> dtw(models_.size());
  int history_length = 0;
  int feature_dim = -1;
  for (size_t m = 0; m < models_.size(); ++m) {
    const TemplateContainer& model = models_[m];
    for (int t = 0; t < model.NumTemplates(); ++t) {
      const Matrix* frames = model.GetTemplate(t);
      if (feature_dim >= 0 && frames->NumCols() != feature_dim) {
        HARKLO_ERR << Name() << ": template " << t << " of model " << m
                   << " has " << frames->NumCols()
                   << " columns, earlier templates " << feature_dim << ".";
      }
      if (options_.slide_step > frames->NumRows()) {
        HARKLO_ERR << Name() << ": slide step " << options_.slide_step
                   << " is larger than template " << t << " of model " << m
                   << " (" << frames->NumRows() << " frames).";
      }
      feature_dim = frames->NumCols();
      dtw[m].emplace_back(dtw_options);
      dtw[m].back().SetReference(frames);
      dtw[m].back().SetEarlyStopThreshold(model.GetSensitivity());
      // The longest template decides how much history Read keeps: templates of 40 and 65 frames
      // give 65.
      history_length = std::max(history_length, frames->NumRows());
    }
  }
  dtw_.swap(dtw);
  history_length_ = history_length;
  feature_dim_ = feature_dim;
}

void TemplateDetectStream::SetSensitivity(const std::string& sensitivity_str) {
  std::vector<float> values;
  SplitStringToFloats(sensitivity_str, global_harklo_string_delimiter,
                      &values);
  if (values.size() == 1 && models_.size() > 1) {
    values.assign(models_.size(), values[0]);
  }
  if (values.size() != models_.size()) {
    HARKLO_ERR << "Number of sensitivities does not match number of "
               << "models (" << values.size() << " v.s. " << models_.size()
               << ").";
  }
  for (size_t m = 0; m < models_.size(); ++m) {
    models_[m].SetSensitivity(values[m]);
    // The threshold lives in two places: the model copy decides matches in Read and is what
    // UpdateModel writes, the DTW copy is its early stop limit.
    for (SlidingDtw& dtw : dtw_[m]) dtw.SetEarlyStopThreshold(values[m]);
  }
}

std::string TemplateDetectStream::GetSensitivity() const {
  std::ostringstream os;
  for (size_t m = 0; m < models_.size(); ++m) {
    if (m > 0) os << ", ";
    os << models_[m].GetSensitivity();
  }
  return os.str();
}

int TemplateDetectStream::NumHotwords(int model_id) const {
  if (model_id < 0 || model_id >= NumModels()) {
    HARKLO_WARN << Name() << ": model id runs out of range, expecting a value "
                << "between [0, " << NumModels() << "), got " << model_id
                << " instead.";
    return 0;
  }
  return 1;
}

void TemplateDetectStream::UpdateModel() const {
  std::vector<std::string> files;
  SplitStringToVector(options_.model_str, global_harklo_string_delimiter,
                      &files);
  for (size_t m = 0; m < models_.size() && m < files.size(); ++m) {
    models_[m].WriteHotwordModel(true, files[m]);
  }
}

bool TemplateDetectStream::Reset() {
  for (std::vector<SlidingDtw>& model_dtw : dtw_) {
    for (SlidingDtw& dtw : model_dtw) dtw.Reset();
  }
  // detected_frame_id_ is left alone, so the last detection can still be queried after the reset
  // that Read performs on a hit.
  feature_history_.Resize(0, 0);
  return true;
}

HarkloSignal TemplateDetectStream::Read(Matrix* out,
                                        std::vector<FrameInfo>* infos) {
  out->Resize(0, 0);
  if (infos != nullptr) infos->clear();
  Matrix feats;
  std::vector<FrameInfo> feat_info;
  const HarkloSignal signal = ReadUpstream(&feats, &feat_info);
  const int n = feats.NumRows();
  if ((signal & kSignalStopMask) || n == 0) return signal;
  if (feat_info.size() != static_cast<size_t>(n)) {
    HARKLO_ERR << Name() << ": " << n << " frames with " << feat_info.size()
               << " frame records.";
  }
  const int old_rows = feature_history_.NumRows();
  // With an empty history the templates give the expected width; it is -1 when no model has
  // templates, and then any width is accepted.
  const int dim = old_rows > 0 ? feature_history_.NumCols() : feature_dim_;
  if (dim >= 0 && feats.NumCols() != dim) {
    HARKLO_ERR << Name() << ": frames of " << feats.NumCols()
               << " features, the templates have " << dim << ".";
  }
  feature_history_.Resize(old_rows + n, feats.NumCols(), kResizeKeep);
  feature_history_.RowRange(old_rows, n).CopyFromMat(feats);

  const int step = options_.slide_step;
  for (int t0 = 0; t0 < n; t0 += step) {
    const int h = std::min(step, n - t0);
    // Index in the history of this step's last frame. With 50 old rows, 7 new ones and a step of
    // 3, the third round has t0 = 6, h = 1 and last = 56.
    const int last = old_rows + t0 + h - 1;
    for (size_t m = 0; m < models_.size(); ++m) {
      const float sensitivity = models_[m].GetSensitivity();
      int count = 0;
      for (SlidingDtw& dtw : dtw_[m]) {
        // Early in a stream the history is shorter than the DTW window, so the start is held at
        // row 0. With last = 56 and a window of 40 the view covers rows 17 to 56.
        const int first = std::max(0, last - dtw.GetWindowSize() + 1);
        const float d = dtw.ComputeDtwDistance(
            h, feature_history_.RowRange(first, last - first + 1));
        if (d < sensitivity) ++count;
      }
      // Strictly more than half: two of three, but both of two. A model without templates compares
      // 0 > 0 and so cannot fire.
      if (static_cast<float>(count) >
          0.5f * static_cast<float>(models_[m].NumTemplates())) {
        out->Resize(1, 1);
        (*out)(0, 0) = static_cast<float>(m + 1);
        const FrameInfo& first_info = feat_info[static_cast<size_t>(t0)];
        if (infos != nullptr) infos->assign(1, first_info);
        detected_frame_id_ = first_info.frame_id;
        // The remaining frames of this read are dropped with the history, so the next match is
        // built from frames that arrive later.
        Reset();
        return signal;
      }
    }
  }
  // Trimming waits until all steps are searched, since the row indices above count from the
  // untrimmed history.
  if (feature_history_.NumRows() > history_length_) {
    if (history_length_ == 0) {
      feature_history_.Resize(0, 0);
    } else {
      // The tail goes into a matrix of its own before the swap, because the source view points
      // into the history being replaced.
      Matrix kept(feature_history_.RowRange(
          feature_history_.NumRows() - history_length_, history_length_));
      feature_history_.Swap(&kept);
    }
  }
  if (signal & kSignalFlushMask) Reset();
  return signal;
}

}  // namespace harklo
