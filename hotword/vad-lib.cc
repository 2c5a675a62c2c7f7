/*
 * Smooths voiced and unvoiced marks with a two-state machine whose state and run counter outlive
 * each GetVoiceStates call, so consecutive blocks are treated as one stream until Reset.
 */
#include "vad-lib.h"

namespace harklo {

VadState::VadState(const VadStateOptions& opts)
    : min_non_voice_frames_(opts.min_non_voice_frames),
      min_voice_frames_(opts.min_voice_frames) {
  Reset();
}

void VadState::Reset() {
  in_voice_ = false;
  counter_ = 0;
}

// A mark that agrees with the current state restarts the count. With min_voice_frames_ at 2 and
// starting outside voice, the marks voice, voice, voice come out as non-voice, non-voice, voice.
void VadState::GetVoiceStates(const std::vector<VoiceType>& raw,
                              std::vector<VoiceStateType>* states) {
  states->resize(raw.size(), kNonVoice);
  for (size_t i = 0; i < raw.size(); ++i) {
    if (in_voice_) {
      if (raw[i] == kVoice) {
        counter_ = 0;
        (*states)[i] = kVoice;
      } else if (raw[i] == kNonVoice) {
        if (counter_ < min_non_voice_frames_) {
          ++counter_;
          (*states)[i] = kVoice;
        } else {
          counter_ = 0;
          in_voice_ = false;
          (*states)[i] = kNonVoice;
        }
      }
    } else {
      if (raw[i] == kNonVoice) {
        counter_ = 0;
        (*states)[i] = kNonVoice;
      } else if (raw[i] == kVoice) {
        if (counter_ < min_voice_frames_) {
          ++counter_;
          (*states)[i] = kNonVoice;
        } else {
          counter_ = 0;
          in_voice_ = true;
          (*states)[i] = kVoice;
        }
      }
    }
  }
}

}  // namespace harklo
