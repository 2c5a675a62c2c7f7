// Gain stage settings.
#ifndef HOTWORD_GAIN_CONTROL_STREAM_H_
#define HOTWORD_GAIN_CONTROL_STREAM_H_

namespace harklo {

// Registered by the pipelines themselves under "gc".
struct GainControlStreamOptions {
  float audio_gain = 1.0f;
};

}  // namespace harklo

#endif  // HOTWORD_GAIN_CONTROL_STREAM_H_
