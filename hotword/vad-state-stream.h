// Voice-state stage settings.
#ifndef HOTWORD_VAD_STATE_STREAM_H_
#define HOTWORD_VAD_STATE_STREAM_H_

#include <string>

#include "harklo-options.h"

namespace harklo {

struct VadStateStreamOptions {
  int min_non_voice_frames = 100;
  int min_voice_frames = 10;
  bool remove_non_voice = false;
  int extra_frame_adjust = 20;

  void Register(const std::string& prefix, OptionsItf* opts);
};

}  // namespace harklo

#endif  // HOTWORD_VAD_STATE_STREAM_H_
