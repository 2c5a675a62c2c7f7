// Universal-model detector settings.
#ifndef HOTWORD_UNIVERSAL_DETECT_STREAM_H_
#define HOTWORD_UNIVERSAL_DETECT_STREAM_H_

#include <string>

#include "harklo-options.h"

namespace harklo {

struct UniversalDetectStreamOptions {
  int slide_step = 1;
  int min_num_frames_per_phone = 3;
  int num_repeats = 3;
  unsigned int min_detection_interval = 100;
  std::string sensitivity_str;
  std::string high_sensitivity_str;
  std::string model_str;
  std::string smooth_window_str;
  std::string slide_window_str;
  bool debug_mode = false;

  void Register(const std::string& prefix, OptionsItf* opts);
};

}  // namespace harklo

#endif  // HOTWORD_UNIVERSAL_DETECT_STREAM_H_
