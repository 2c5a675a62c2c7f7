// Hangover smoothing of raw voice marks.
#ifndef HOTWORD_VAD_LIB_H_
#define HOTWORD_VAD_LIB_H_

#include <cstddef>
#include <vector>

namespace harklo {

enum VoiceType { kVoice = 1, kNonVoice = 2 };
typedef VoiceType VoiceStateType;

struct VadStateOptions {
  int min_non_voice_frames = 100;
  int min_voice_frames = 10;
};

// Switches into voice after min-voice-frames + 1 consecutive voiced marks
// and out of it after min-non-voice-frames + 1 consecutive unvoiced marks.
class VadState {
 public:
  explicit VadState(const VadStateOptions& opts);
  virtual ~VadState() {}
  void Reset();
  void GetVoiceStates(const std::vector<VoiceType>& raw,
                      std::vector<VoiceStateType>* states);

 private:
  int min_non_voice_frames_;
  int min_voice_frames_;
  bool in_voice_;
  int counter_;
};

}  // namespace harklo

#endif  // HOTWORD_VAD_LIB_H_
