#include "raw-nnet-vad-stream.h"

namespace harklo {

void RawNnetVadStreamOptions::Register(const std::string& prefix,
                                       OptionsItf* opts) {
  opts->Register(prefix, "non-voice-index",
                 "Index of the non-voice label in neural network model output.",
                 &non_voice_index);
  opts->Register(prefix, "non-voice-threshold",
                 "Frames with non-voice probability higher than the given "
                 "threshold will be treated as a non-voice frame.",
                 &non_voice_threshold);
  opts->Register(prefix, "model-filename",
                 "Filename of the neural network VAD model.", &model_filename);
}

}  // namespace harklo
