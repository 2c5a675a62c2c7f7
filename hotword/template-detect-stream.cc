#include "template-detect-stream.h"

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

}  // namespace harklo
