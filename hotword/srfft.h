// Real and complex FFTs behind one interface: the radix-2 Fft and the
// split-radix SplitRadixFft. For real input of N samples both leave the
// packed spectrum [Re X0, Re X(N/2), Re X1, Im X1, ..., Re X(N/2-1), Im X(N/2-1)]
// in place, unscaled; the inverse includes the 1/N factor.
#ifndef HOTWORD_SRFFT_H_
#define HOTWORD_SRFFT_H_

#include <vector>

#include "vector-wrapper.h"

namespace harklo {

struct FftOptions {
  bool real_input = true;
  int num_points = 0;
};

// Smallest power of two >= a for a >= 1; 0 for 0.
int NearestPowerOfTwoCeil(int a);

class FftItf {
 public:
  virtual void DoFft(Vector* v) const = 0;
  virtual void DoIfft(Vector* v) const = 0;
  virtual ~FftItf() {}
};

class Fft : public FftItf {
 public:
  explicit Fft(const FftOptions& opts);
  void SetOptions(const FftOptions& opts);
  void DoFft(Vector* v) const override { DoFft(false, v); }
  void DoIfft(Vector* v) const override { DoFft(true, v); }

 private:
  void Init();
  static unsigned GetNumBits(unsigned a);
  static unsigned ReverseBit(unsigned a, unsigned bits);
  void ComputeBitReversalIndex(int m);
  void ComputeTwiddleFactor(int n);
  void GetTwiddleFactor(int m, int j, float* re, float* im) const;
  void DoBitReversalSorting(Vector* v) const;
  void DoDanielsonLanczos(bool inverse, Vector* v) const;
  void DoProcessingForReal(bool inverse, Vector* v) const;
  void DoFft(bool inverse, Vector* v) const;

  FftOptions opts_;
  int num_complex_ = 0;
  std::vector<int> bit_reversal_index_;
  std::vector<float> twiddle_;
};

class SplitRadixFft : public FftItf {
 public:
  explicit SplitRadixFft(const FftOptions& opts);
  void SetOptions(const FftOptions& opts);
  void DoFft(Vector* v) const override { DoFft(false, v); }
  void DoIfft(Vector* v) const override { DoFft(true, v); }

 private:
  void Init();
  void ComputeTables();
  // Runs the transform on the values in buffer 0; returns the buffer that
  // holds the result.
  int DoComplexFftComputation(bool inverse) const;
  // Forward: buffer to the packed spectrum in v. Inverse: the packed
  // spectrum in v to buffer 0, ready for the inverse complex transform.
  void DoProcessingForReal(bool inverse, int buffer, Vector* v) const;
  void DoFft(bool inverse, Vector* v) const;
  float* Re(int buffer) const { return scratch_.data() + 2 * n_ * buffer; }
  float* Im(int buffer) const { return Re(buffer) + n_; }

  FftOptions opts_;
  int n_ = 0;
  int logn_ = 0;
  // The complex core is a self-sorting radix-4 transform (a radix-2 pass
  // last when logn is odd) on separate real and imaginary arrays, ping-ponged
  // between the two halves of scratch_. One table per radix-4 pass, for the
  // pass over sub-transforms of length l = n, n/4, ... down to 8: w^p, w^2p,
  // w^3p with w = e^(-2 pi i / l), as six groups of l/4 values (re, im each).
  std::vector<std::vector<float>> tables_;
  // Real-input post-processing weights for k = 1 .. N/2 - 1: three groups of
  // N/2 values (index 0 unused), see DoProcessingForReal.
  std::vector<float> real_table_;
  // Two buffers of n real parts followed by n imaginary parts.
  mutable std::vector<float> scratch_;
};

}  // namespace harklo

#endif  // HOTWORD_SRFFT_H_
