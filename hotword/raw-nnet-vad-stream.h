// Network voice-activity stage settings.
#ifndef HOTWORD_RAW_NNET_VAD_STREAM_H_
#define HOTWORD_RAW_NNET_VAD_STREAM_H_

#include <memory>
#include <vector>

#include "nnet-lib.h"
#include "pipeline-lib.h"

#include <string>

#include "harklo-options.h"

namespace harklo {

struct RawNnetVadStreamOptions {
  int non_voice_index = 0;
  float non_voice_threshold = 0.4f;
  std::string model_filename;

  void Register(const std::string& prefix, OptionsItf* opts);
};


// Marks each feature frame voiced when the network's probability of the
// non-voice label is below the threshold; passes the features on, delayed
// to match the network's output.
class RawNnetVadStream : public StreamItf {
 public:
  explicit RawNnetVadStream(const RawNnetVadStreamOptions& opts);
  HarkloSignal Read(Matrix* out, std::vector<FrameInfo>* info) override;
  bool Reset() override;
  std::string Name() const override { return "RawNnetVadStream"; }

 private:
  int non_voice_index_;
  float non_voice_threshold_;
  std::string model_filename_;
  std::unique_ptr<Nnet> nnet_;
  Matrix delay_buffer_;
};

}  // namespace harklo

#endif  // HOTWORD_RAW_NNET_VAD_STREAM_H_
