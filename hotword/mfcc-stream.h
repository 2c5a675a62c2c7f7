// MFCC stage settings.
#ifndef HOTWORD_MFCC_STREAM_H_
#define HOTWORD_MFCC_STREAM_H_

#include <string>

#include "harklo-options.h"
#include "feat-lib.h"

namespace harklo {

struct MfccStreamOptions {
  MelFilterBankOptions mel_options;
  int num_cepstral_coeffs = 13;
  bool use_energy = true;
  float cepstral_lifter = 22.0f;

  void Register(const std::string& prefix, OptionsItf* opts);
};

}  // namespace harklo

#endif  // HOTWORD_MFCC_STREAM_H_
