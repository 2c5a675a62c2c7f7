// Network voice-activity stage settings.
#ifndef HOTWORD_RAW_NNET_VAD_STREAM_H_
#define HOTWORD_RAW_NNET_VAD_STREAM_H_

#include <string>

#include "harklo-options.h"

namespace harklo {

struct RawNnetVadStreamOptions {
  int non_voice_index = 0;
  float non_voice_threshold = 0.4f;
  std::string model_filename;

  void Register(const std::string& prefix, OptionsItf* opts);
};

}  // namespace harklo

#endif  // HOTWORD_RAW_NNET_VAD_STREAM_H_
