// Energy voice-activity stage settings.
#ifndef HOTWORD_RAW_ENERGY_VAD_STREAM_H_
#define HOTWORD_RAW_ENERGY_VAD_STREAM_H_

#include <string>

#include "harklo-options.h"

namespace harklo {

struct RawEnergyVadStreamOptions {
  bool init_bg_energy = true;
  float bg_energy_threshold = 2.0f;
  float bg_energy_cap = 12.0f;
  int bg_buffer_size = 60;
  int raw_buffer_extra = 0;

  void Register(const std::string& prefix, OptionsItf* opts);
};

}  // namespace harklo

#endif  // HOTWORD_RAW_ENERGY_VAD_STREAM_H_
