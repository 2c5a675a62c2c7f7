// FFT stage settings.
#ifndef HOTWORD_FFT_STREAM_H_
#define HOTWORD_FFT_STREAM_H_

#include <string>

namespace harklo {

// Registered by the pipelines themselves under "fft".
struct FftStreamOptions {
  int num_fft_points = -1;
  std::string method = "srfft";
};

}  // namespace harklo

#endif  // HOTWORD_FFT_STREAM_H_
