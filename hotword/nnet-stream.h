// Network stage settings.
#ifndef HOTWORD_NNET_STREAM_H_
#define HOTWORD_NNET_STREAM_H_

#include <string>

namespace harklo {

// Registered by the detection pipeline itself under "feat".
struct NnetStreamOptions {
  std::string model_filename;
  bool pad_context = true;
};

}  // namespace harklo

#endif  // HOTWORD_NNET_STREAM_H_
