// Network stage: runs one feed-forward network over the feature frames of
// its upstream stage.
#ifndef HOTWORD_NNET_STREAM_H_
#define HOTWORD_NNET_STREAM_H_

#include <memory>
#include <string>
#include <vector>

#include "nnet-lib.h"
#include "pipeline-lib.h"

namespace harklo {

// Registered by the detection pipeline itself under "feat".
struct NnetStreamOptions {
  std::string model_filename;
  bool pad_context = true;
};

class NnetStream : public StreamItf {
 public:
  explicit NnetStream(const NnetStreamOptions& opts);
  ~NnetStream() override;

  HarkloSignal Read(Matrix* out, std::vector<FrameInfo>* info) override;
  bool Reset() override;
  std::string Name() const override { return "NnetStream"; }

  const Nnet& Network() const { return *nnet_; }

 private:
  NnetStreamOptions options_;
  std::unique_ptr<Nnet> nnet_;
};

}  // namespace harklo

#endif  // HOTWORD_NNET_STREAM_H_
