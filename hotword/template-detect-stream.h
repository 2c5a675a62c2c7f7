// Personal-model detector settings.
#ifndef HOTWORD_TEMPLATE_DETECT_STREAM_H_
#define HOTWORD_TEMPLATE_DETECT_STREAM_H_

#include <string>

#include "harklo-options.h"

namespace harklo {

struct TemplateDetectStreamOptions {
  int slide_step = 1;
  std::string sensitivity_str;
  std::string model_str;
  int band_width = 20;
  std::string distance_metric = "euclidean";

  void Register(const std::string& prefix, OptionsItf* opts);
};

}  // namespace harklo

#endif  // HOTWORD_TEMPLATE_DETECT_STREAM_H_
