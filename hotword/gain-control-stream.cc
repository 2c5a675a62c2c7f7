/*
 * Read pulls a matrix from the stage before it and rewrites it in place: each sample is divided by
 * the full scale, multiplied by the gain, limited and scaled back. The setters replace the two
 * factors, which count from the next Read on.
 */
#include "gain-control-stream.h"

#include "harklo-debug.h"

namespace harklo {

GainControlStream::GainControlStream(const GainControlStreamOptions& opts)
    : audio_gain_(opts.audio_gain), max_audio_amplitude_(32767.0f) {
  // The negated comparison also refuses NaN, which would pass a plain test for <= 0.
  if (!(opts.audio_gain > 0.0f)) {
    HARKLO_ERR << "GainControlStream" << ": audio gain must be non-negative";
  }
}

void GainControlStream::SetAudioGain(float audio_gain) {
  if (!(audio_gain > 0.0f)) {
    HARKLO_ERR << Name() << ": audio gain must be non-negative.";
  }
  audio_gain_ = audio_gain;
}

void GainControlStream::SetMaxAudioAmplitude(float max_audio_amplitude) {
  if (!(max_audio_amplitude > 0.0f)) {
    HARKLO_ERR << Name() << ": max audio amplitude must be non-negative.";
  }
  max_audio_amplitude_ = max_audio_amplitude;
}

HarkloSignal GainControlStream::Read(Matrix* out,
                                     std::vector<FrameInfo>* info) {
  HarkloSignal signal = ReadUpstream(out, info);
  if (signal & kSignalStopMask) return signal;
  // A gain of exactly 1 skips the curve as well, so samples pass unchanged instead of small ones
  // growing by about 1.5.
  if (audio_gain_ == 1.0f) return signal;
  const float a = max_audio_amplitude_;
  for (int32_t r = 0; r < out->NumRows(); ++r) {
    float* row = out->RowData(r);
    for (int32_t c = 0; c < out->NumCols(); ++c) {
      float u = (row[c] / a) * audio_gain_;
      float d;
      if (u > 1.0f) {
        d = 1.0f;
      } else if (u < -1.0f) {
        d = -1.0f;
      } else {
        // The slope 1.5 - 1.5u^2 falls to 0 at u = 1 and -1, so the curve meets both clamps
        // smoothly. With gain 2, a sample of a / 4 gives u = 0.5 and d = 0.75 - 0.0625 = 0.6875.
        double du = u;
        d = static_cast<float>(1.5 * du - 0.5 * du * du * du);
      }
      row[c] = a * d;
    }
  }
  return signal;
}

}  // namespace harklo
