/*
 * Transforms each upstream frame into a packed real spectrum, one output row per frame. InitFft
 * builds the transform for one size, either in the constructor or, when the size is -1, on the
 * first Read that delivers frames; Read then pads every frame to that size.
 */
#include "fft-stream.h"

#include "harklo-debug.h"

namespace harklo {

FftStream::FftStream(const FftStreamOptions& opts)
    : requested_size_(opts.num_fft_points),
      method_(opts.method),
      current_size_(opts.num_fft_points) {
  if (requested_size_ != -1) InitFft(requested_size_);
}

void FftStream::InitFft(int num_points) {
  // The packed real spectrum needs an even power of two.
  if (num_points < 2 || (num_points & (num_points - 1)) != 0) {
    HARKLO_ERR << Name() << ": number of FFT points must be a power of two "
               << "of at least 2, got " << num_points << ".";
  }
  FftOptions opts;
  opts.real_input = true;
  opts.num_points = num_points;
  if (method_ == "fft") {
    fft_.reset(new Fft(opts));
  } else if (method_ == "srfft") {
    fft_.reset(new SplitRadixFft(opts));
  } else {
    HARKLO_ERR << "FFT method has not been implemented: " << method_;
  }
  current_size_ = num_points;
}

HarkloSignal FftStream::Read(Matrix* out, std::vector<FrameInfo>* info) {
  Matrix frames;
  HarkloSignal signal = ReadUpstream(&frames, info);
  if ((signal & kSignalStopMask) || frames.NumRows() == 0) {
    ClearOutput(out, info);
    return signal;
  }
  const int len = frames.NumCols();
  // The size follows the frame length, kept as is when it is a power of two. It then stays in
  // force for later reads, where longer frames raise the error below.
  if (current_size_ == -1) {
    InitFft((len & (len - 1)) == 0 ? len : NearestPowerOfTwoCeil(len));
  }
  if (len > current_size_) {
    HARKLO_ERR << Name() << ": frame of " << len
               << " samples is longer than the FFT size " << current_size_
               << ".";
  }
  out->Resize(frames.NumRows(), current_size_);
  Vector v(current_size_);
  for (int32_t r = 0; r < frames.NumRows(); ++r) {
    // DoFft works in place, so v still holds the previous row's spectrum; clearing it also
    // supplies the zeros behind a frame shorter than the FFT.
    v.Set(0.0f);
    const float* src = frames.RowData(r);
    for (int j = 0; j < len; ++j) v(j) = src[j];
    fft_->DoFft(&v);
    float* dst = out->RowData(r);
    for (int j = 0; j < current_size_; ++j) dst[j] = v(j);
  }
  return signal;
}

bool FftStream::Reset() {
  fft_.reset();
  current_size_ = -1;
  return true;
}

}  // namespace harklo
