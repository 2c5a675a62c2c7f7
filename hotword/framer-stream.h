// Framing stage settings.
#ifndef HOTWORD_FRAMER_STREAM_H_
#define HOTWORD_FRAMER_STREAM_H_

#include <vector>

#include "pipeline-lib.h"

#include <string>

#include "harklo-options.h"

namespace harklo {

// The lengths are in milliseconds and become sample counts in the FramerStream constructor.
struct FramerStreamOptions {
  int sample_rate = 16000;
  int frame_length = 25;
  int frame_shift = 10;
  // Scales the Gaussian noise added to each sample; 0 skips the step, as it does for
  // preemphasis_coeff.
  float dither_coeff = 1.0f;
  float preemphasis_coeff = 0.97f;
  bool subtract_mean = true;
  std::string window_type = "povey";

  void Register(const std::string& prefix, OptionsItf* opts);
};


// Cuts the sample stream into overlapping frames, conditions each frame
// (dither, mean removal, pre-emphasis, window) and numbers them from 1.
class FramerStream : public StreamItf {
 public:
  explicit FramerStream(const FramerStreamOptions& opts);
  // Needs frame_length_samples_ to be set, since it sizes the window.
  void CreateWindow();
  int NumFrames(int num_samples) const;
  // Replaces remainder_ with the unused tail of samples, so samples must already begin with the
  // previous remainder.
  void CreateFrames(const VectorBase& samples, Matrix* out);
  HarkloSignal Read(Matrix* out, std::vector<FrameInfo>* info) override;
  bool Reset() override;
  std::string Name() const override { return "FramerStream"; }

  int FrameShiftInSamples() const { return frame_shift_samples_; }
  int FrameLengthInSamples() const { return frame_length_samples_; }

 private:
  int sample_rate_;
  int frame_length_;
  int frame_shift_;
  float dither_coeff_;
  float preemphasis_coeff_;
  bool subtract_mean_;
  std::string window_type_;
  int frame_shift_samples_;
  int frame_length_samples_;
  // Holds one weight per frame sample, frame_length_samples_ in all.
  Vector window_;
  Vector remainder_;
  // Number of the next frame to be output; returns to 1 on kSignalEnd.
  int next_frame_id_;
};

}  // namespace harklo

#endif  // HOTWORD_FRAMER_STREAM_H_
