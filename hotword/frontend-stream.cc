#include "frontend-stream.h"

namespace harklo {

void FrontendStreamOptions::Register(const std::string& prefix,
                                     OptionsItf* opts) {
  opts->Register(prefix, "ns-power", "NS power.", &ns_power);
  opts->Register(prefix, "dr-power", "DR power.", &dr_power);
  opts->Register(prefix, "agc-level", "AGC level.", &agc_level);
  opts->Register(prefix, "agc-power", "AGC power.", &agc_power);
}

}  // namespace harklo
