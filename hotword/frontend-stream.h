// Front-end stage: runs every 10 ms block of the 16 kHz stream through the
// fixed-point noise suppressor (with late-reverberation suppression) and the
// automatic gain control, in place.
#ifndef HOTWORD_FRONTEND_STREAM_H_
#define HOTWORD_FRONTEND_STREAM_H_

#include <cstdint>
#include <string>
#include <vector>

#include "agc.h"
#include "harklo-options.h"
#include "ns3.h"
#include "pipeline-lib.h"
#include "vector-wrapper.h"

namespace harklo {

struct FrontendStreamOptions {
  std::string ns_power = "1";
  std::string dr_power = "1";
  std::string agc_level = "2";
  std::string agc_power = "12";

  void Register(const std::string& prefix, OptionsItf* opts);
};

class FrontendStream : public StreamItf {
 public:
  explicit FrontendStream(const FrontendStreamOptions& options);
  ~FrontendStream() override;
  FrontendStream(const FrontendStream&) = delete;
  FrontendStream& operator=(const FrontendStream&) = delete;

  HarkloSignal Read(Matrix* out, std::vector<FrameInfo>* info) override;
  bool Reset() override;
  std::string Name() const override { return "FrontendStream"; }

  // Samples received since the last reset, and those waiting for a block.
  int32_t SampleCount() const { return sample_count_; }
  int32_t RemainderSize() const { return remainder_.Dim(); }
  Ns3Handle* NsHandle() const { return ns_; }
  AgcHandle* AgcHandlePtr() const { return agc_; }

  // Engines are created anew once more than this many samples (3 s) arrive.
  static constexpr int32_t kRecreateAfterSamples = 48000;

 private:
  void CloseEngines();

  std::string ns_power_;
  std::string dr_power_;
  std::string agc_level_;
  std::string agc_power_;
  int16_t* block_;
  Ns3Handle* ns_;
  AgcHandle* agc_;
  Vector remainder_;
  int32_t block_size_;
  int32_t sample_count_;
};

}  // namespace harklo

#endif  // HOTWORD_FRONTEND_STREAM_H_
