// Feature settings: the mel filter bank.
#ifndef HOTWORD_FEAT_LIB_H_
#define HOTWORD_FEAT_LIB_H_

#include <string>

#include "harklo-options.h"

namespace harklo {

struct MelFilterBankOptions {
  int num_bins = 23;
  int num_fft_points = 512;
  int sample_rate = 16000;
  float low_frequency = 20.0f;
  float high_frequency = 8000.0f;
  float vtln_low_frequency = 100.0f;
  float vtln_high_frequency = 7500.0f;
  float vtln_warping_factor = 1.0f;

  void Register(const std::string& prefix, OptionsItf* opts);
};

}  // namespace harklo

#endif  // HOTWORD_FEAT_LIB_H_
