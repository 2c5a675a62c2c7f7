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

// The 4-point transform of (a, b, c, d) with its outputs 1 .. 3 multiplied
// by w1, w2, w3 (when kTwiddle), in the forward direction.
struct Radix4Out {
  float y0r, y0i, y1r, y1i, y2r, y2i, y3r, y3i;
};

template <bool kTwiddle>
inline Radix4Out Radix4Butterfly(float ar, float ai, float br, float bi,
                                 float cr, float ci, float dr, float di,
                                 float w1r, float w1i, float w2r, float w2i,
                                 float w3r, float w3i) {
  float t0r = ar + cr, t0i = ai + ci, t1r = ar - cr, t1i = ai - ci;
  float t2r = br + dr, t2i = bi + di, t3r = br - dr, t3i = bi - di;
  float u1r = t1r + t3i, u1i = t1i - t3r;
  float u2r = t0r - t2r, u2i = t0i - t2i;
  float u3r = t1r - t3i, u3i = t1i + t3r;
  Radix4Out o;
  o.y0r = t0r + t2r;
  o.y0i = t0i + t2i;
  if (kTwiddle) {
    o.y1r = u1r * w1r - u1i * w1i;
    o.y1i = u1r * w1i + u1i * w1r;
    o.y2r = u2r * w2r - u2i * w2i;
    o.y2i = u2r * w2i + u2i * w2r;
    o.y3r = u3r * w3r - u3i * w3i;
    o.y3i = u3r * w3i + u3i * w3r;
  } else {
    o.y1r = u1r;
    o.y1i = u1i;
    o.y2r = u2r;
    o.y2i = u2i;
    o.y3r = u3r;
    o.y3i = u3i;
  }
  return o;
}

// s butterflies with the same twiddles, over four contiguous input rows
// (a .. d) and four contiguous output rows (0 .. 3).
template <bool kTwiddle>
[[gnu::noinline]] void Radix4Columns(
    int s, const float* __restrict ar, const float* __restrict ai,
    const float* __restrict br, const float* __restrict bi,
    const float* __restrict cr, const float* __restrict ci,
    const float* __restrict dr, const float* __restrict di,
    float* __restrict y0r, float* __restrict y0i, float* __restrict y1r,
    float* __restrict y1i, float* __restrict y2r, float* __restrict y2i,
    float* __restrict y3r, float* __restrict y3i, const float* w) {
  const float w1r = w[0], w1i = w[1], w2r = w[2], w2i = w[3], w3r = w[4],
              w3i = w[5];
  for (int q = 0; q < s; ++q) {
    Radix4Out o = Radix4Butterfly<kTwiddle>(ar[q], ai[q], br[q], bi[q], cr[q],
                                            ci[q], dr[q], di[q], w1r, w1i, w2r,
                                            w2i, w3r, w3i);
    y0r[q] = o.y0r;
    y0i[q] = o.y0i;
    y1r[q] = o.y1r;
    y1i[q] = o.y1i;
    y2r[q] = o.y2r;
    y2i[q] = o.y2i;
    y3r[q] = o.y3r;
    y3i[q] = o.y3i;
  }
}

// A pass with a small fixed number S of interleaved sub-transforms of
// length 4m, so that every access is a fixed affine pattern the compiler can
// vectorise (across butterflies for S = 1, the first pass). tw holds the
// pass's six groups of m twiddles: w1 re, im, w2 re, im, w3 re, im.
template <bool kTwiddle, int S>
[[gnu::noinline]] void Radix4FixedPass(int m, const float* __restrict xr,
                                       const float* __restrict xi,
                                       float* __restrict yr,
                                       float* __restrict yi,
                                       const float* __restrict tw) {
  const int sm = S * m;
  for (int p = 0; p < m; ++p) {
    float w1r = 1, w1i = 0, w2r = 1, w2i = 0, w3r = 1, w3i = 0;
    if (kTwiddle) {
      w1r = tw[p];
      w1i = tw[m + p];
      w2r = tw[2 * m + p];
      w2i = tw[3 * m + p];
      w3r = tw[4 * m + p];
      w3i = tw[5 * m + p];
    }
    const int in = S * p, out = 4 * S * p;
    for (int q = 0; q < S; ++q) {
      const int i = in + q, o = out + q;
      Radix4Out r = Radix4Butterfly<kTwiddle>(
          xr[i], xi[i], xr[i + sm], xi[i + sm], xr[i + 2 * sm],
          xi[i + 2 * sm], xr[i + 3 * sm], xi[i + 3 * sm], w1r, w1i, w2r, w2i,
          w3r, w3i);
      yr[o] = r.y0r;
      yi[o] = r.y0i;
      yr[o + S] = r.y1r;
      yi[o + S] = r.y1i;
      yr[o + 2 * S] = r.y2r;
      yi[o + 2 * S] = r.y2i;
      yr[o + 3 * S] = r.y3r;
      yi[o + 3 * S] = r.y3i;
    }
  }
}

// One radix-4 pass of the self-sorting transform: s interleaved
// sub-transforms of length l each become 4s of length l/4. Element
// q + s * (p + k * l/4) of x feeds element q + s * (4p + k) of y, the
// outputs k = 1 .. 3 multiplied by w^(kp), w = e^(-2 pi i / l), taken from
// the pass's table tw (none for l = 4, where all twiddles are 1).
template <bool kTwiddle>
void Radix4Pass(int l, int s, const float* xr, const float* xi, float* yr,
                float* yi, const float* tw) {
  const int m = l / 4;
  if (s == 1) {
    Radix4FixedPass<kTwiddle, 1>(m, xr, xi, yr, yi, tw);
    return;
  }
  if (kTwiddle && s == 4) {
    Radix4FixedPass<true, 4>(m, xr, xi, yr, yi, tw);
    return;
  }
  if (kTwiddle && s == 16) {
    Radix4FixedPass<true, 16>(m, xr, xi, yr, yi, tw);
    return;
  }
  const int sm = s * m;
  for (int p = 0; p < m; ++p) {
    float w[6] = {1, 0, 1, 0, 1, 0};
    if (kTwiddle) {
      for (int k = 0; k < 6; ++k) w[k] = tw[k * m + p];
    }
    const float* a = xr + s * p;
    const float* b = xi + s * p;
    float* c = yr + 4 * s * p;
    float* d = yi + 4 * s * p;
    Radix4Columns<kTwiddle>(s, a, b, a + sm, b + sm, a + 2 * sm, b + 2 * sm,
                            a + 3 * sm, b + 3 * sm, c, d, c + s, d + s,
                            c + 2 * s, d + 2 * s, c + 3 * s, d + 3 * s, w);
  }
}

// The closing radix-2 pass: s interleaved 2-point transforms.
void Radix2Pass(int s, const float* __restrict xr, const float* __restrict xi,
                float* __restrict yr, float* __restrict yi) {
  for (int q = 0; q < s; ++q) {
    float ar = xr[q], ai = xi[q], br = xr[q + s], bi = xi[q + s];
    yr[q] = ar + br;
    yi[q] = ai + bi;
    yr[q + s] = ar - br;
    yi[q + s] = ai - bi;
  }
}

// Interleaved complex values to separate real and imaginary parts, and
// back with a scale.
[[gnu::noinline]] void Deinterleave(int n, const float* __restrict x,
                                    float* __restrict re,
                                    float* __restrict im) {
  for (int i = 0; i < n; ++i) {
    re[i] = x[2 * i];
    im[i] = x[2 * i + 1];
  }
}

[[gnu::noinline]] void Interleave(int n, const float* __restrict re,
                                  const float* __restrict im, float scale,
                                  float* __restrict x) {
  for (int i = 0; i < n; ++i) {
    x[2 * i] = re[i] * scale;
    x[2 * i + 1] = im[i] * scale;
  }
}

// Real-input post-processing from the half-size spectrum Z in (re, im) to
// the packed spectrum x, with the weights a, b, c of each bin k (1 <= k <
// half): X(k) = (a p + b r + c (q + s), a q - b s + c (r - p)) for
// Z(k) = (p, q), Z(half - k) = (r, s).
[[gnu::noinline]] void PostProcessReal(int half, const float* __restrict re,
                                       const float* __restrict im,
                                       const float* __restrict a,
                                       const float* __restrict b,
                                       const float* __restrict c,
                                       float* __restrict x) {
  x[0] = re[0] + im[0];
  x[1] = re[0] - im[0];
  for (int k = 1; k < half; ++k) {
    float p = re[k], q = im[k], r = re[half - k], s = im[half - k];
    x[2 * k] = a[k] * p + b[k] * r + c[k] * (q + s);
    x[2 * k + 1] = a[k] * q - b[k] * s + c[k] * (r - p);
  }
}

// Its inverse: the same equations with c negated, from the packed spectrum
// x to separate real and imaginary parts, bin 0 halved.
[[gnu::noinline]] void PreProcessReal(int half, const float* __restrict x,
                                      const float* __restrict a,
                                      const float* __restrict b,
                                      const float* __restrict c,
                                      float* __restrict re,
                                      float* __restrict im) {
  re[0] = (x[0] + x[1]) * 0.5f;
  im[0] = (x[0] - x[1]) * 0.5f;
  for (int k = 1; k < half; ++k) {
    float p = x[2 * k], q = x[2 * k + 1];
    float r = x[2 * (half - k)], s = x[2 * (half - k) + 1];
    re[k] = a[k] * p + b[k] * r - c[k] * (q + s);
    im[k] = a[k] * q - b[k] * s - c[k] * (r - p);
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
  if (logn_ < 0) HARKLO_ERR << "SplitRadixFft: logn is out of bounds in SRFFT";
  ComputeTables();
  scratch_.assign(4 * static_cast<size_t>(n_), 0.0f);
}

void SplitRadixFft::ComputeTables() {
  tables_.clear();
  for (int l = 1 << logn_; l >= 8; l /= 4) {
    const int m = l / 4;
    std::vector<float> t(6 * static_cast<size_t>(m));
    for (int p = 0; p < m; ++p) {
      for (int k = 1; k <= 3; ++k) {
        double a = 2.0 * M_PI * k * p / l;
        t[(2 * k - 2) * m + p] = static_cast<float>(std::cos(a));
        t[(2 * k - 1) * m + p] = static_cast<float>(-std::sin(a));
      }
    }
    tables_.push_back(std::move(t));
  }
  // X(k) for 1 <= k < N/2 comes from Z(k) = (p, q) and Z(N/2 - k) = (r, s)
  // as (A p + B r + C (q + s), A q - B s + C (r - p)). For k <= N/4 the
  // weights are A = (1 + wi) / 2, B = (1 - wi) / 2, C = wr / 2 with
  // w = e^(-2 pi i k / N); above N/4 they are those of N/2 - k with C negated.
  // The inverse uses the same weights with C negated.
  real_table_.clear();
  if (!opts_.real_input) return;
  const int half = opts_.num_points / 2, quarter = opts_.num_points / 4;
  real_table_.assign(3 * static_cast<size_t>(half), 0.0f);
  for (int j = 1; j < half; ++j) {
    int k = j <= quarter ? j : half - j;
    double a = 2.0 * M_PI * k / opts_.num_points;
    double wr = std::cos(a), wi = -std::sin(a);
    real_table_[j] = static_cast<float>(0.5 * (1 + wi));
    real_table_[half + j] = static_cast<float>(0.5 * (1 - wi));
    real_table_[2 * half + j] =
        static_cast<float>(j <= quarter ? 0.5 * wr : -0.5 * wr);
  }
}

int SplitRadixFft::DoComplexFftComputation(bool inverse) const {
  // The inverse is the forward transform with the roles of the real and
  // imaginary parts exchanged, on input and output.
  const int size = 1 << logn_;
  int in = 0;
  size_t table = 0;
  int l = size;
  for (; l >= 4; l /= 4) {
    const int out = 1 - in;
    float *xr = Re(in), *xi = Im(in), *yr = Re(out), *yi = Im(out);
    if (inverse) {
      std::swap(xr, xi);
      std::swap(yr, yi);
    }
    if (l >= 8) {
      Radix4Pass<true>(l, size / l, xr, xi, yr, yi, tables_[table++].data());
    } else {
      Radix4Pass<false>(l, size / l, xr, xi, yr, yi, nullptr);
    }
    in = out;
  }
  if (l == 2) {
    const int out = 1 - in;
    float *xr = Re(in), *xi = Im(in), *yr = Re(out), *yi = Im(out);
    if (inverse) {
      std::swap(xr, xi);
      std::swap(yr, yi);
    }
    Radix2Pass(size / 2, xr, xi, yr, yi);
    in = out;
  }
  // Values beyond the transformed power of two pass through unchanged.
  if (in != 0) {
    for (int i = size; i < n_; ++i) {
      Re(in)[i] = Re(0)[i];
      Im(in)[i] = Im(0)[i];
    }
  }
  return in;
}

void SplitRadixFft::DoProcessingForReal(bool inverse, int buffer,
                                        Vector* v) const {
  const int half = opts_.num_points / 2;
  const float* a = real_table_.data();
  if (!inverse) {
    PostProcessReal(half, Re(buffer), Im(buffer), a, a + half, a + 2 * half,
                    v->Data());
  } else {
    PreProcessReal(half, v->Data(), a, a + half, a + 2 * half, Re(buffer),
                   Im(buffer));
  }
}

void SplitRadixFft::DoFft(bool inverse, Vector* v) const {
  if (v->Dim() != ExpectedDim(opts_)) {
    HARKLO_ERR << "SplitRadixFft: vector of size " << v->Dim()
               << " given to an FFT of " << opts_.num_points << " points.";
  }
  if (opts_.real_input && opts_.num_points == 1) return;
  if (!inverse) {
    Deinterleave(n_, v->Data(), Re(0), Im(0));
    int buffer = DoComplexFftComputation(false);
    if (opts_.real_input) {
      DoProcessingForReal(false, buffer, v);
    } else {
      Interleave(n_, Re(buffer), Im(buffer), 1.0f, v->Data());
    }
  } else {
    if (opts_.real_input) {
      DoProcessingForReal(true, 0, v);
    } else {
      Deinterleave(n_, v->Data(), Re(0), Im(0));
    }
    int buffer = DoComplexFftComputation(true);
    Interleave(n_, Re(buffer), Im(buffer), 1.0f / static_cast<float>(n_),
               v->Data());
  }
}

}  // namespace harklo
