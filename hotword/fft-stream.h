// FFT stage settings.
#ifndef HOTWORD_FFT_STREAM_H_
#define HOTWORD_FFT_STREAM_H_

#include <memory>
#include <vector>

#include "pipeline-lib.h"
#include "srfft.h"

#include <string>

namespace harklo {

// Registered by the pipelines themselves under "fft".
struct FftStreamOptions {
  int num_fft_points = -1;
  std::string method = "srfft";
};


// Turns every frame into its packed real spectrum.
class FftStream : public StreamItf {
 public:
  explicit FftStream(const FftStreamOptions& opts);
  void InitFft(int num_points);
  HarkloSignal Read(Matrix* out, std::vector<FrameInfo>* info) override;
  bool Reset() override;
  std::string Name() const override { return "FftStream"; }
  int CurrentSize() const { return current_size_; }

 private:
  int requested_size_;
  std::string method_;
  std::unique_ptr<FftItf> fft_;
  int current_size_;
};

}  // namespace harklo

#endif  // HOTWORD_FFT_STREAM_H_
