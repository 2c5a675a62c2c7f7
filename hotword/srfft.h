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
  void BitReversePermute(int logn, float* x) const;
  void DoComplexFftRecursive(int logn, float* re, float* im) const;
  void DoComplexFftComputation(bool inverse, float* re, float* im) const;
  void DoComplexFft(bool inverse, Vector* v) const;
  void DoProcessingForReal(bool inverse, Vector* v) const;
  void DoFft(bool inverse, Vector* v) const;

  FftOptions opts_;
  int n_ = 0;
  int logn_ = 0;
  // Output position of each input position after the recursion (bit reversal).
  std::vector<int> permutation_;
  // Per level from logn down to 4: cos a, -(sin a + cos a), sin a - cos a,
  // then the same for 3a, in groups of m/4 - 2 for k = 1 .. m/4 - 1, k != m/8.
  std::vector<std::vector<float>> tables_;
  mutable std::vector<float> scratch_;
};

}  // namespace harklo

#endif  // HOTWORD_SRFFT_H_
