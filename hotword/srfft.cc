#include "srfft.h"

#include <cmath>
#include <utility>

#include "harklo-debug.h"

namespace harklo {

int NearestPowerOfTwoCeil(int a) {
  unsigned v = static_cast<unsigned>(a) - 1u;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return static_cast<int>(v + 1u);
}

namespace {

// Checks a size before any table is built from it. The radix-2 tables
// index by bit reversal, so that transform needs a power of two.
void CheckFftSize(const char* who, const FftOptions& opts, bool power_of_two) {
  int n = opts.num_points;
  if (n < 1 || (power_of_two && (n & (n - 1)) != 0)) {
    HARKLO_ERR << who << ": the number of FFT points must be a positive "
               << (power_of_two ? "power of two" : "number") << ", got " << n
               << ".";
  }
}

// Floats a transform reads and writes: N for real input, 2N for complex.
int ExpectedDim(const FftOptions& opts) {
  return opts.real_input ? opts.num_points : 2 * opts.num_points;
}

// Real-input post-processing (forward) or pre-processing (inverse) of the
// packed spectrum; twiddle(k) gives e^(-2 pi i k / N) for the forward
// direction and -e^(+2 pi i k / N) for the inverse.
template <class Twiddle>
void ProcessReal(bool inverse, int n, float* x, Twiddle twiddle) {
  float a = x[0], b = x[1];
  x[0] = a + b;
  x[1] = a - b;
  if (inverse) {
    x[0] *= 0.5f;
    x[1] *= 0.5f;
  }
  int half = n / 2;
  for (int k = 1; k <= n / 4; ++k) {
    float wr, wi;
    twiddle(k, &wr, &wi);
    int k2 = half - k;
    float m = x[2 * k], o = x[2 * k + 1];
    float l = x[2 * k2], g = x[2 * k2 + 1];
    x[2 * k] = 0.5f * ((1 + wi) * m + (1 - wi) * l + (o + g) * wr);
    x[2 * k + 1] = 0.5f * ((1 + wi) * o - (1 - wi) * g + (l - m) * wr);
    if (k2 != k) {
      x[2 * k2] = 0.5f * ((1 + wi) * l + (1 - wi) * m - (g + o) * wr);
      x[2 * k2 + 1] = 0.5f * ((1 + wi) * g - (1 - wi) * o + (l - m) * wr);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- Fft

Fft::Fft(const FftOptions& opts) { SetOptions(opts); }

void Fft::SetOptions(const FftOptions& opts) {
  CheckFftSize("Fft", opts, true);
  opts_ = opts;
  Init();
}

void Fft::Init() {
  int n = opts_.num_points;
  num_complex_ = opts_.real_input ? n / 2 : n;
  ComputeBitReversalIndex(num_complex_);
  ComputeTwiddleFactor(n);
}

unsigned Fft::GetNumBits(unsigned a) {
  unsigned bits = 0;
  while (a > 1) {
    a >>= 1;
    ++bits;
  }
  return bits;
}

unsigned Fft::ReverseBit(unsigned a, unsigned bits) {
  unsigned r = 0;
  for (unsigned i = 0; i < bits; ++i) {
    r = (r << 1) | (a & 1u);
    a >>= 1;
  }
  return r;
}

void Fft::ComputeBitReversalIndex(int m) {
  bit_reversal_index_.assign(2 * static_cast<size_t>(m), -1);
  unsigned bits = GetNumBits(static_cast<unsigned>(m));
  for (int i = 0; i < m; ++i) {
    if (bit_reversal_index_[2 * i] != -1) continue;
    int r = 2 * static_cast<int>(ReverseBit(static_cast<unsigned>(i), bits));
    bit_reversal_index_[2 * i] = r;
    bit_reversal_index_[2 * i + 1] = r + 1;
    bit_reversal_index_[r] = 2 * i;
    bit_reversal_index_[r + 1] = 2 * i + 1;
  }
}

void Fft::ComputeTwiddleFactor(int n) {
  twiddle_.assign(n < 2 ? 2 : n, 0.0f);
  twiddle_[0] = 1.0f;
  twiddle_[1] = 0.0f;
  double theta = -2.0 * M_PI / static_cast<double>(static_cast<float>(n));
  float co = static_cast<float>(std::cos(theta));
  float si = static_cast<float>(std::sin(theta));
  for (int k = 1; k < n / 2; ++k) {
    float re = twiddle_[2 * (k - 1)], im = twiddle_[2 * (k - 1) + 1];
    twiddle_[2 * k] = co * re - si * im;
    twiddle_[2 * k + 1] = co * im + si * re;
  }
}

void Fft::GetTwiddleFactor(int m, int j, float* re, float* im) const {
  int k = j * (opts_.num_points / m);
  *re = twiddle_[2 * k];
  *im = twiddle_[2 * k + 1];
}

void Fft::DoBitReversalSorting(Vector* v) const {
  float* x = v->Data();
  int size = static_cast<int>(bit_reversal_index_.size());
  for (int p = 0; p < size; ++p) {
    int q = bit_reversal_index_[p];
    if (p < q) std::swap(x[p], x[q]);
  }
}

void Fft::DoDanielsonLanczos(bool inverse, Vector* v) const {
  float* x = v->Data();
  int points = v->Dim() / 2;
  unsigned levels = GetNumBits(static_cast<unsigned>(points));
  for (unsigned t = 1; t <= levels; ++t) {
    int d = 1 << t;
    for (int f = 0; f < points; f += d) {
      for (int j = 0; j < d / 2; ++j) {
        float wr, wi;
        GetTwiddleFactor(d, j, &wr, &wi);
        if (inverse) wi = -wi;
        float* p = x + 2 * (f + j);
        float* q = x + 2 * (f + j + d / 2);
        float tr = wr * q[0] - wi * q[1];
        float ti = wr * q[1] + wi * q[0];
        q[0] = p[0] - tr;
        q[1] = p[1] - ti;
        p[0] += tr;
        p[1] += ti;
      }
    }
  }
  if (inverse) {
    float scale = 1.0f / static_cast<float>(points);
    for (int i = 0; i < v->Dim(); ++i) x[i] *= scale;
  }
}

void Fft::DoProcessingForReal(bool inverse, Vector* v) const {
  int n = opts_.num_points;
  const std::vector<float>& tw = twiddle_;
  if (!inverse) {
    ProcessReal(false, n, v->Data(), [&tw](int k, float* wr, float* wi) {
      *wr = tw[2 * k];
      *wi = tw[2 * k + 1];
    });
  } else {
    // -e^(+2 pi i k / N) is the negated conjugate of the table entry.
    ProcessReal(true, n, v->Data(), [&tw](int k, float* wr, float* wi) {
      *wr = -tw[2 * k];
      *wi = tw[2 * k + 1];
    });
  }
}

void Fft::DoFft(bool inverse, Vector* v) const {
  if (v->Dim() != ExpectedDim(opts_)) {
    HARKLO_ERR << "Fft: vector of size " << v->Dim() << " given to an FFT of "
               << opts_.num_points << " points.";
  }
  if (opts_.real_input && opts_.num_points == 1) return;
  if (!inverse) {
    DoBitReversalSorting(v);
    DoDanielsonLanczos(false, v);
    if (opts_.real_input) DoProcessingForReal(false, v);
  } else {
    if (opts_.real_input) DoProcessingForReal(true, v);
    DoBitReversalSorting(v);
    DoDanielsonLanczos(true, v);
  }
}

// ---------------------------------------------------------------- SplitRadixFft

SplitRadixFft::SplitRadixFft(const FftOptions& opts) { SetOptions(opts); }

void SplitRadixFft::SetOptions(const FftOptions& opts) {
  CheckFftSize("SplitRadixFft", opts, false);
  opts_ = opts;
  Init();
}

void SplitRadixFft::Init() {
  n_ = opts_.real_input ? opts_.num_points / 2 : opts_.num_points;
  if (n_ < 1) n_ = 1;
  logn_ = static_cast<int>(std::floor(std::log(static_cast<double>(n_)) /
                                          std::log(2.0) + 0.5));
  if ((1 << logn_) > n_) --logn_;
  ComputeTables();
  scratch_.assign(2 * static_cast<size_t>(n_), 0.0f);
}

void SplitRadixFft::ComputeTables() {
  int n = 1 << logn_;
  permutation_.assign(n, 0);
  for (int i = 0; i < n; ++i) {
    int r = 0;
    for (int b = 0; b < logn_; ++b) r |= ((i >> b) & 1) << (logn_ - 1 - b);
    permutation_[i] = r;
  }
  tables_.clear();
  for (int level = logn_; level >= 4; --level) {
    int m = 1 << level;
    int e = m / 4 - 2;
    std::vector<float> t(6 * static_cast<size_t>(e));
    int idx = 0;
    for (int k = 1; k < m / 4; ++k) {
      if (k == m / 8) continue;
      double a = 2.0 * M_PI * k / m;
      float c1 = static_cast<float>(std::cos(a)), s1 = static_cast<float>(std::sin(a));
      float c3 = static_cast<float>(std::cos(3 * a)), s3 = static_cast<float>(std::sin(3 * a));
      t[idx] = c1;
      t[e + idx] = -(s1 + c1);
      t[2 * e + idx] = s1 - c1;
      t[3 * e + idx] = c3;
      t[4 * e + idx] = -(s3 + c3);
      t[5 * e + idx] = s3 - c3;
      ++idx;
    }
    tables_.push_back(std::move(t));
  }
}

void SplitRadixFft::BitReversePermute(int logn, float* x) const {
  int n = 1 << logn;
  for (int i = 0; i < n; ++i) {
    int r = permutation_[i];
    if (i < r) std::swap(x[i], x[r]);
  }
}

void SplitRadixFft::DoComplexFftRecursive(int logn, float* re, float* im) const {
  if (logn < 0) HARKLO_ERR << "SplitRadixFft: logn is out of bounds in SRFFT";
  if (logn == 0) return;
  if (logn == 2) {
    // The 4-point transform, outputs in bit-reversed order.
    float ar = re[0] + re[2], ai = im[0] + im[2];
    float br = re[0] - re[2], bi = im[0] - im[2];
    float cr = re[1] + re[3], ci = im[1] + im[3];
    float dr = re[1] - re[3], di = im[1] - im[3];
    re[0] = ar + cr;
    im[0] = ai + ci;
    re[1] = ar - cr;
    im[1] = ai - ci;
    re[2] = br + di;
    im[2] = bi - dr;
    re[3] = br - di;
    im[3] = bi + dr;
    return;
  }
  int m = 1 << logn;
  int half = m / 2, quarter = m / 4;
  // Step 1: sums into the first half, differences into the second.
  for (int k = 0; k < half; ++k) {
    float ar = re[k], br = re[k + half];
    float ai = im[k], bi = im[k + half];
    re[k] = ar + br;
    im[k] = ai + bi;
    re[k + half] = ar - br;
    im[k + half] = ai - bi;
  }
  if (logn == 1) return;
  float* r3 = re + half;
  float* i3 = im + half;
  float* r4 = re + half + quarter;
  float* i4 = im + half + quarter;
  // Step 2: the odd outputs split into 4k+1 (third quarter) and 4k+3 (fourth).
  for (int k = 0; k < quarter; ++k) {
    float a3r = r3[k], a3i = i3[k], a4r = r4[k], a4i = i4[k];
    r3[k] = a3r + a4i;
    i3[k] = a3i - a4r;
    r4[k] = a3r - a4i;
    i4[k] = a3i + a4r;
  }
  // Steps 3 and 4: twiddles w^k and w^3k.
  if (logn >= 3) {
    const float kSqrtHalf = 0.70710677f;
    int eighth = m / 8;
    const std::vector<float>* table =
        logn >= 4 ? &tables_[static_cast<size_t>(logn_ - logn)] : nullptr;
    int e = quarter - 2;
    int idx = 0;
    for (int k = 1; k < quarter; ++k) {
      if (k == eighth) {
        float xr = r3[k], xi = i3[k];
        r3[k] = (xr + xi) * kSqrtHalf;
        i3[k] = (xi - xr) * kSqrtHalf;
        xr = r4[k];
        xi = i4[k];
        r4[k] = (xi - xr) * kSqrtHalf;
        i4[k] = -(xr + xi) * kSqrtHalf;
        continue;
      }
      const float* t = table->data();
      float c1 = t[idx], p1 = t[e + idx], q1 = t[2 * e + idx];
      float c3 = t[3 * e + idx], p3 = t[4 * e + idx], q3 = t[5 * e + idx];
      ++idx;
      float xr = r3[k], xi = i3[k];
      float tt = c1 * (xr + xi);
      r3[k] = q1 * xi + tt;
      i3[k] = p1 * xr + tt;
      xr = r4[k];
      xi = i4[k];
      tt = c3 * (xr + xi);
      r4[k] = q3 * xi + tt;
      i4[k] = p3 * xr + tt;
    }
  }
  DoComplexFftRecursive(logn - 1, re, im);
  DoComplexFftRecursive(logn - 2, r3, i3);
  DoComplexFftRecursive(logn - 2, r4, i4);
}

void SplitRadixFft::DoComplexFftComputation(bool inverse, float* re,
                                            float* im) const {
  if (inverse) std::swap(re, im);
  DoComplexFftRecursive(logn_, re, im);
  if (logn_ > 1) {
    BitReversePermute(logn_, re);
    BitReversePermute(logn_, im);
  }
  if (inverse) {
    float scale = 1.0f / static_cast<float>(n_);
    for (int i = 0; i < n_; ++i) {
      re[i] *= scale;
      im[i] *= scale;
    }
  }
}

void SplitRadixFft::DoComplexFft(bool inverse, Vector* v) const {
  float* x = v->Data();
  float* re = scratch_.data();
  float* im = scratch_.data() + n_;
  for (int i = 0; i < n_; ++i) {
    re[i] = x[2 * i];
    im[i] = x[2 * i + 1];
  }
  DoComplexFftComputation(inverse, re, im);
  for (int i = 0; i < n_; ++i) {
    x[2 * i] = re[i];
    x[2 * i + 1] = im[i];
  }
}

void SplitRadixFft::DoProcessingForReal(bool inverse, Vector* v) const {
  int n = opts_.num_points;
  // Twiddle by recurrence: kN = kN * e^(-+2 pi i / N), from 1 (forward) or
  // -1 (inverse), carried in double precision so it does not drift.
  double step = (inverse ? 2.0 : -2.0) * M_PI / n;
  const double sr = std::cos(step), si = std::sin(step);
  double kr = inverse ? -1.0 : 1.0, ki = 0.0;
  ProcessReal(inverse, n, v->Data(), [&](int, float* wr, float* wi) {
    double nr = kr * sr - ki * si;
    double ni = kr * si + ki * sr;
    kr = nr;
    ki = ni;
    *wr = static_cast<float>(kr);
    *wi = static_cast<float>(ki);
  });
}

void SplitRadixFft::DoFft(bool inverse, Vector* v) const {
  if (v->Dim() != ExpectedDim(opts_)) {
    HARKLO_ERR << "SplitRadixFft: vector of size " << v->Dim()
               << " given to an FFT of " << opts_.num_points << " points.";
  }
  if (opts_.real_input && opts_.num_points == 1) return;
  if (!inverse) {
    DoComplexFft(false, v);
    if (opts_.real_input) DoProcessingForReal(false, v);
  } else {
    if (opts_.real_input) DoProcessingForReal(true, v);
    DoComplexFft(true, v);
  }
}

}  // namespace harklo
