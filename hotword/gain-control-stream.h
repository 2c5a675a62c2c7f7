// Gain stage settings.
#ifndef HOTWORD_GAIN_CONTROL_STREAM_H_
#define HOTWORD_GAIN_CONTROL_STREAM_H_

#include <string>
#include <vector>

#include "pipeline-lib.h"

namespace harklo {

// Registered by the pipelines themselves under "gc".
struct GainControlStreamOptions {
  float audio_gain = 1.0f;
};


// Multiplies raw samples by the audio gain and limits them softly to the
// sample format's full scale A with the curve 1.5u - 0.5u^3.
class GainControlStream : public StreamItf {
 public:
  explicit GainControlStream(const GainControlStreamOptions& opts);
  void SetAudioGain(float audio_gain);
  void SetMaxAudioAmplitude(float max_audio_amplitude);
  HarkloSignal Read(Matrix* out, std::vector<FrameInfo>* info) override;
  bool Reset() override { return true; }
  std::string Name() const override { return "GainControlStream"; }

 private:
  float audio_gain_;
  float max_audio_amplitude_;
};

}  // namespace harklo

#endif  // HOTWORD_GAIN_CONTROL_STREAM_H_
