#include "raw-energy-vad-stream.h"

namespace harklo {

void RawEnergyVadStreamOptions::Register(const std::string& prefix,
                                         OptionsItf* opts) {
  opts->Register(prefix, "init-bg-energy",
                 "If true, initializes the background log energy from the "
                 "first --bg-buffer-size frames, otherwise sets it to 0.",
                 &init_bg_energy);
  opts->Register(prefix, "bg-energy-threshold", "Threshold for energy VAD.",
                 &bg_energy_threshold);
  opts->Register(prefix, "bg-buffer-size",
                 "Number of buffered frames for computing background log "
                 "energy.",
                 &bg_buffer_size);
  opts->Register(prefix, "raw-buffer-extra",
                 "Number of extra frames to be buffered in the raw energy "
                 "buffer. This takes care of the frame delays when calling "
                 "UpdateBackgroundEnergy().",
                 &raw_buffer_extra);
  opts->Register(prefix, "bg-energy-cap",
                 "Cap of background energy, so that the energy VAD will not "
                 "block the detection.",
                 &bg_energy_cap);
}

}  // namespace harklo
