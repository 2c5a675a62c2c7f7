// Framing stage settings.
#ifndef HOTWORD_FRAMER_STREAM_H_
#define HOTWORD_FRAMER_STREAM_H_

#include <string>

#include "harklo-options.h"

namespace harklo {

struct FramerStreamOptions {
  int sample_rate = 16000;
  int frame_length = 25;
  int frame_shift = 10;
  float dither_coeff = 1.0f;
  float preemphasis_coeff = 0.97f;
  bool subtract_mean = true;
  std::string window_type = "povey";

  void Register(const std::string& prefix, OptionsItf* opts);
};

}  // namespace harklo

#endif  // HOTWORD_FRAMER_STREAM_H_
