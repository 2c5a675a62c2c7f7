#include "vad-state-stream.h"

namespace harklo {

void VadStateStreamOptions::Register(const std::string& prefix,
                                     OptionsItf* opts) {
  opts->Register(prefix, "min-non-voice-frames",
                 "Minimal number of non-voice frames to be accumulated before "
                 "jumping into a non-voice state.",
                 &min_non_voice_frames);
  opts->Register(prefix, "min-voice-frames",
                 "Minimal number of voice frames to be accumulated before "
                 "jumping into a voice state.",
                 &min_voice_frames);
  opts->Register(prefix, "remove-non-voice",
                 "If true, remove non-voice frames.", &remove_non_voice);
  opts->Register(prefix, "extra-frame-adjust",
                 "Adjustment to the number of extra frames to the left of a "
                 "voiced segment.",
                 &extra_frame_adjust);
}

}  // namespace harklo
