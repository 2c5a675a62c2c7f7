// Personal-model detector: the last stage of the personal branch. It keeps
// the newest feature frames and, every slide step, measures the sliding DTW
// distance of every template of every personal model to them; a model whose
// templates are closer than its threshold in more than half the cases is
// detected, and the read returns a 1 x 1 matrix holding the model's position
// in the model list plus one, with the record of the detecting chunk's first
// frame.
#ifndef HOTWORD_TEMPLATE_DETECT_STREAM_H_
#define HOTWORD_TEMPLATE_DETECT_STREAM_H_

#include <string>
#include <vector>

#include "dtw-lib.h"
#include "harklo-options.h"
#include "pipeline-lib.h"
#include "template-container.h"

namespace harklo {

struct TemplateDetectStreamOptions {
  int slide_step = 1;
  std::string sensitivity_str;
  std::string model_str;
  int band_width = 20;
  std::string distance_metric = "euclidean";

  void Register(const std::string& prefix, OptionsItf* opts);
};

class TemplateDetectStream : public StreamItf {
 public:
  // Reads every model of the comma list options.model_str; the slide step
  // may not exceed any template's frame count.
  explicit TemplateDetectStream(const TemplateDetectStreamOptions& options);
  // The DTW objects point at the templates held here.
  TemplateDetectStream(const TemplateDetectStream&) = delete;
  TemplateDetectStream& operator=(const TemplateDetectStream&) = delete;
  HarkloSignal Read(Matrix* out, std::vector<FrameInfo>* info) override;
  // Empties the feature history and every distance cache.
  bool Reset() override;
  std::string Name() const override { return "TemplateDetectStream"; }

  // Builds one sliding DTW per template.
  void InitDtw();
  // A comma list of thresholds: one per model, or one for all.
  void SetSensitivity(const std::string& sensitivity_str);
  // The models' thresholds joined by ", ".
  std::string GetSensitivity() const;
  // 1 for every model (a personal model holds one hotword).
  int NumHotwords(int model_id) const;
  int NumModels() const { return static_cast<int>(models_.size()); }
  // Writes every model back to its file, in binary form.
  void UpdateModel() const;
  // Frame id of the first frame of the last detecting chunk; -100 before
  // any detection.
  int GetDetectedFrameId() const { return detected_frame_id_; }

  // Columns of the templates (all alike); -1 when no model has any.
  int FeatureDim() const { return feature_dim_; }

 private:
  TemplateDetectStreamOptions options_;
  std::vector<TemplateContainer> models_;
  std::vector<std::vector<SlidingDtw>> dtw_;
  int history_length_;
  Matrix feature_history_;
  int detected_frame_id_;
  // Column count of the templates, -1 before any template is seen.
  int feature_dim_;
};

}  // namespace harklo

#endif  // HOTWORD_TEMPLATE_DETECT_STREAM_H_
