#include "mfcc-stream.h"

namespace harklo {

void MfccStreamOptions::Register(const std::string& prefix,
                                 OptionsItf* opts) {
  mel_options.Register(prefix, opts);
  opts->Register(prefix, "num-cepstral-coeffs",
                 "Number of cepstral coefficients.", &num_cepstral_coeffs);
  opts->Register(prefix, "use-energy", "If true, replace C0 with log energy.",
                 &use_energy);
  opts->Register(prefix, "cepstral-lifter", "Cepstral lifter coefficient.",
                 &cepstral_lifter);
}

}  // namespace harklo
