/*
 * Turns an incoming run of audio samples into a matrix of windowed frames, one frame per row. The
 * constructor converts milliseconds to samples and builds the window once. Read then pulls a chunk
 * from upstream, puts the samples left over from the previous call in front of it and hands the
 * joined run to CreateFrames, which fills the output and stores the new leftover in remainder_.
 * Frames can therefore span chunk boundaries, and next_frame_id_ keeps their numbering continuous
 * from call to call.
 */
#include "framer-stream.h"

#include <cmath>

#include "harklo-debug.h"
#include "harklo-math.h"

namespace harklo {

// The members' addresses are passed, so option values can be written straight into this struct.
// The stage copies the fields when it is constructed, so later changes here don't reach an
// existing stage.
void FramerStreamOptions::Register(const std::string& prefix,
                                   OptionsItf* opts) {
  opts->Register(prefix, "sample-rate", "Sampling rate.", &sample_rate);
  opts->Register(prefix, "frame-length", "Frame length in milliseconds.",
                 &frame_length);
  opts->Register(prefix, "frame-shift", "Frame shift in milliseconds.",
                 &frame_shift);
  opts->Register(prefix, "dither-coeff",
                 "Dithering coefficient, 0 means no dithering at all.",
                 &dither_coeff);
  opts->Register(prefix, "preemphasis-coeff", "Pre-emphasis coefficient.",
                 &preemphasis_coeff);
  opts->Register(prefix, "subtract-mean",
                 "If true, subtract mean from each frame.", &subtract_mean);
  opts->Register(prefix, "window-type",
                 "Type of window to use, candidates are: "
                 "hamming|hanning|rectangular|povey.",
                 &window_type);
}


FramerStream::FramerStream(const FramerStreamOptions& opts)
    : sample_rate_(opts.sample_rate),
      frame_length_(opts.frame_length),
      frame_shift_(opts.frame_shift),
      dither_coeff_(opts.dither_coeff),
      preemphasis_coeff_(opts.preemphasis_coeff),
      subtract_mean_(opts.subtract_mean),
      window_type_(opts.window_type),
      next_frame_id_(1) {
  // Samples per millisecond: 16000 Hz gives 16, so the default 10 ms shift becomes 160 samples and
  // the default 25 ms length 400.
  double r = sample_rate_ * 0.001;
  double shift = r * frame_shift_;
  double length = r * frame_length_;
  // A shift of no samples would never consume input, and a window needs at
  // least two samples (its formula divides by length - 1).
  if (!(shift >= 1.0) || shift > 1e8) {
    HARKLO_ERR << Name() << ": frame shift must be at least one sample, got "
               << frame_shift_ << " ms at " << sample_rate_ << " Hz.";
  }
  if (!(length >= 2.0) || length > 1e8) {
    HARKLO_ERR << Name() << ": frame length must be at least two samples, got "
               << frame_length_ << " ms at " << sample_rate_ << " Hz.";
  }
  // Fractions are cut off, so 25 ms at 22050 Hz gives 551 samples, not 551.25. The upper bound
  // above keeps both values within int.
  frame_shift_samples_ = static_cast<int>(shift);
  frame_length_samples_ = static_cast<int>(length);
  CreateWindow();
}

void FramerStream::CreateWindow() {
  const int len = frame_length_samples_;
  Vector window(len);
  const char* types[] = {"hamming", "hanning", "rectangular", "povey"};
  int type = -1;
  for (int t = 0; t < 4; ++t) {
    if (window_type_ == types[t]) {
      type = t;
      break;
    }
  }
  if (type < 0) HARKLO_ERR << "Window type " << window_type_ << " is not defined.";
  for (int i = 0; i < len; ++i) {
    // The angle runs from 0 to 2 pi inclusive, which makes the window symmetric: both ends are
    // 0.08 for hamming and 0 for hanning and povey.
    double a = 2.0 * M_PI * static_cast<float>(i) / (len - 1);
    double w = 1.0;
    switch (type) {
      case 0: w = 0.54 - 0.46 * std::cos(a); break;
      case 1: w = 0.5 * (1.0 - std::cos(a)); break;
      case 2: w = 1.0; break;
      case 3: w = std::pow(0.5 * (1.0 - std::cos(a)), 0.85); break;
    }
    window(i) = static_cast<float>(w);
  }
  window_.Swap(&window);
}

int FramerStream::NumFrames(int num_samples) const {
  if (num_samples < frame_length_samples_) return 0;
  // Counts whole frames only. With length 400 and shift 160, 1600 samples give 1200 / 160 + 1 = 8
  // frames.
  return (num_samples - frame_length_samples_) / frame_shift_samples_ + 1;
}

void FramerStream::CreateFrames(const VectorBase& samples, Matrix* out) {
  const int len = frame_length_samples_;
  const int count = NumFrames(samples.Dim());
  out->Resize(count, len);
  for (int f = 0; f < count; ++f) {
    float* x = out->RowData(f);
    // The offset is multiplied in 64 bits so that a long run can't overflow int.
    const float* src = samples.Data() + static_cast<int64_t>(f) * frame_shift_samples_;
    for (int j = 0; j < len; ++j) x[j] = src[j];
    if (dither_coeff_ != 0.0f) {
      for (int j = 0; j < len; ++j) x[j] += dither_coeff_ * RandomGaussian();
    }
    if (subtract_mean_) {
      float sum = 0.0f;
      for (int j = 0; j < len; ++j) sum += x[j];
      float mean = sum / len;
      for (int j = 0; j < len; ++j) x[j] -= mean;
    }
    if (preemphasis_coeff_ != 0.0f) {
      const float p = preemphasis_coeff_;
      // Runs backwards so that x[j - 1] still holds its unfiltered value; a forward loop would
      // feed filtered samples back in.
      for (int j = len - 1; j > 0; --j) x[j] -= p * x[j - 1];
      x[0] -= p * x[0];
    }
    const float* w = window_.Data();
    for (int j = 0; j < len; ++j) x[j] *= w[j];
  }
  // Keep what the next frame still needs.
  int consumed = count * frame_shift_samples_;
  // In the 1600-sample example 8 * 160 = 1280 samples are consumed and 320 kept. With no frame,
  // the whole input is kept.
  int keep = samples.Dim() - consumed;
  Vector rest(keep, kResizeUninitialized);
  for (int j = 0; j < keep; ++j) rest(j) = samples(consumed + j);
  remainder_.Swap(&rest);
}

HarkloSignal FramerStream::Read(Matrix* out, std::vector<FrameInfo>* info) {
  Matrix chunk;
  std::vector<FrameInfo> chunk_info;
  HarkloSignal signal = ReadUpstream(&chunk, &chunk_info);
  // Returns before the leftover samples and the frame counter are touched.
  if (signal & kSignalStopMask) {
    ClearOutput(out, info);
    return signal;
  }
  if (chunk.NumCols() == 0) {
    ClearOutput(out, info);
    if (signal & kSignalEnd) next_frame_id_ = 1;
    return signal;
  }
  if (chunk.NumRows() > 1) {
    HARKLO_WARN << Name()
                << ": multiple channels detected for wave file ; reading only "
                   "the first channel.";
  }
  const int old = remainder_.Dim();
  Vector samples(old + chunk.NumCols(), kResizeUninitialized);
  for (int j = 0; j < old; ++j) samples(j) = remainder_(j);
  const float* row = chunk.RowData(0);
  for (int j = 0; j < chunk.NumCols(); ++j) samples(old + j) = row[j];
  // The old tail is already copied into samples, and CreateFrames installs the new one.
  remainder_.Resize(0);
  CreateFrames(samples, out);
  const int count = out->NumRows();
  info->assign(count, FrameInfo());
  for (int k = 0; k < count; ++k) (*info)[k].frame_id = next_frame_id_ + k;
  next_frame_id_ += count;
  // On a flush the tail, too short for a whole frame, is dropped instead of being joined to
  // whatever audio follows.
  if (signal & kSignalFlushMask) remainder_.Resize(0);
  if (signal & kSignalEnd) next_frame_id_ = 1;
  return signal;
}

bool FramerStream::Reset() {
  // Keeps samples received before the reset out of the next frame.
  remainder_.Resize(0);
  return true;
}

}  // namespace harklo
