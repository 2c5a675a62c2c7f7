// Pass-through tap: copies what flows through it into targets owned by the
// builder of the tap.
#ifndef HOTWORD_EAVESDROP_STREAM_H_
#define HOTWORD_EAVESDROP_STREAM_H_

#include <string>
#include <vector>

#include "pipeline-lib.h"

namespace harklo {

class EavesdropStream : public StreamItf {
 public:
  EavesdropStream(Matrix* data, std::vector<FrameInfo>* info);
  HarkloSignal Read(Matrix* out, std::vector<FrameInfo>* info) override;
  bool Reset() override { return true; }
  std::string Name() const override { return "EavesdropStream"; }

 private:
  Matrix* data_;
  std::vector<FrameInfo>* info_;
};

}  // namespace harklo

#endif  // HOTWORD_EAVESDROP_STREAM_H_
