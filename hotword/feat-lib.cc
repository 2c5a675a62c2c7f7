/*
 * Turns packed spectra into mel filter bank energies and supplies the DCT matrix and lifter
 * weights for cepstral features. The MelFilterBank constructor precomputes, per bin, a first
 * spectrum index and a weight vector, and ComputeMelFilterBankEnergy only applies them. Its input
 * must have the N/2 layout that ComputePowerSpectrumReal produces, since the weights are indexed
 * by FFT bin.
 */
#include "feat-lib.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "harklo-debug.h"

namespace harklo {

void MelFilterBankOptions::Register(const std::string& prefix,
                                    OptionsItf* opts) {
  opts->Register(prefix, "num-bins", "Number of triangular bins.", &num_bins);
  opts->Register(prefix, "num-fft-points", "Number of FFT points.",
                 &num_fft_points);
  opts->Register(prefix, "sample-rate", "Sampling rate.", &sample_rate);
  opts->Register(prefix, "low-frequency",
                 "Lowest frequency for triangular bins.", &low_frequency);
  opts->Register(prefix, "high-frequency",
                 "Highest frequency for triangular bins.", &high_frequency);
  opts->Register(prefix, "vtln-low-frequency",
                 "Lower inflection point of the warping function.",
                 &vtln_low_frequency);
  opts->Register(prefix, "vtln-high-frequency",
                 "Higher inflection point of the warping function.",
                 &vtln_high_frequency);
  opts->Register(prefix, "vtln-warping-factor", "VTLN warping factor.",
                 &vtln_warping_factor);
}

namespace {

float MelScale(float hz) { return 1127.0f * std::log(1.0f + hz / 700.0f); }
float InverseMelScale(float mel) {
  return 700.0f * (std::exp(mel / 1127.0f) - 1.0f);
}

}  // namespace

MelFilterBank::MelFilterBank(const MelFilterBankOptions& opts) : opts_(opts) {
  ValidateOptions();
  InitMelFilterBank();
}

void MelFilterBank::InitMelFilterBank() {
  const int num_bins = opts_.num_bins;
  if (num_bins < 1) {
    HARKLO_ERR << "MelFilterBank: number of bins must be positive, got "
               << num_bins << ".";
  }
  if (opts_.num_fft_points < 2 || opts_.sample_rate <= 0) {
    HARKLO_ERR << "MelFilterBank: bad number of FFT points "
               << opts_.num_fft_points << " or sample rate "
               << opts_.sample_rate << ".";
  }
  const float mel_low = MelScale(opts_.low_frequency);
  // Neighbouring triangles overlap by half, so num_bins filters need num_bins + 2 edge points and
  // therefore num_bins + 1 equal mel steps.
  const float delta = (MelScale(opts_.high_frequency) - mel_low) /
                      static_cast<float>(num_bins + 1);
  const float hz_per_index = static_cast<float>(opts_.sample_rate) /
                             static_cast<float>(opts_.num_fft_points);
  const int max_index = opts_.num_fft_points / 2 - 1;
  const bool warp = opts_.vtln_warping_factor != 1.0f;
  first_index_.assign(num_bins, 0);
  weights_.assign(num_bins, Vector());
  for (int i = 0; i < num_bins; ++i) {
    float left = mel_low + static_cast<float>(i) * delta;
    float center = left + delta;
    float right = center + delta;
    if (warp) {
      left = MelScale(GetVtlnWarping(InverseMelScale(left)));
      center = MelScale(GetVtlnWarping(InverseMelScale(center)));
      right = MelScale(GetVtlnWarping(InverseMelScale(right)));
    }
    // Only indices strictly inside the triangle are kept. At 16000 Hz and 512 points an index
    // spans 31.25 Hz, so a left edge of 20 Hz gives floor(0.64) + 1 = 1.
    double first_d = std::floor(InverseMelScale(left) / hz_per_index) + 1.0;
    double last_d = std::ceil(InverseMelScale(right) / hz_per_index) - 1.0;
    // Clamping happens before the cast, so out-of-range values never reach int, and a triangle
    // outside the spectrum ends up with last < first.
    int first = first_d < 0.0 ? 0 : (first_d > max_index + 1 ? max_index + 1 : static_cast<int>(first_d));
    int last = last_d > max_index ? max_index : (last_d < -1.0 ? -1 : static_cast<int>(last_d));
    first_index_[i] = first;
    // A triangle too narrow to contain an index keeps an empty weight vector, and its energy comes
    // out as 0.
    if (last < first) continue;
    Vector w(last - first + 1);
    for (int j = first; j <= last; ++j) {
      float m = 1127.0f * std::log(static_cast<float>(j) * hz_per_index / 700.0f + 1.0f);
      w(j - first) = center >= m ? (m - left) / (center - left)
                                 : (right - m) / (right - center);
    }
    weights_[i].Swap(&w);
  }
}

// Three linear pieces that meet at lo and hi and leave the low and high frequencies fixed. With
// the default limits and a factor of 1.25, s is 0.8, lo is 125 and hi is 7500: 125 Hz maps to 100,
// 7500 to 6000, and 7750 to 8000 - 250 * 4 = 7000.
float MelFilterBank::GetVtlnWarping(float hz) const {
  const float s = 1.0f / opts_.vtln_warping_factor;
  const float low = opts_.low_frequency, high = opts_.high_frequency;
  const float lo = opts_.vtln_low_frequency / std::min(s, 1.0f);
  const float hi = opts_.vtln_high_frequency / std::max(s, 1.0f);
  if (hz < lo) return low + (hz - low) * (s * lo - low) / (lo - low);
  if (hz < hi) return s * hz;
  return high - (high - hz) * (high - s * hi) / (high - hi);
}

void MelFilterBank::ComputeMelFilterBankEnergy(const VectorBase& power,
                                               Vector* out) const {
  if (out->Dim() != opts_.num_bins) out->Resize(opts_.num_bins);
  for (int i = 0; i < opts_.num_bins; ++i) {
    const Vector& w = weights_[i];
    // An empty bin may have a first index one past the spectrum's end; it still passes, as its
    // length adds nothing.
    if (first_index_[i] + w.Dim() > power.Dim()) {
      HARKLO_ERR << "MelFilterBank: power spectrum of " << power.Dim()
                 << " values is too short for bin " << i << ".";
    }
    float sum = 0.0f;
    const float* p = power.Data() + first_index_[i];
    for (int j = 0; j < w.Dim(); ++j) sum += w(j) * p[j];
    (*out)(i) = sum;
  }
}

// Pair k sits in slots 2k and 2k + 1, except that index 0 uses slot 0 alone and slot 1 is not
// read. The swap shrinks v, from 512 values to 256 for example.
void ComputePowerSpectrumReal(Vector* v) {
  const int n = v->Dim();
  const int half = n / 2;
  Vector p(half);
  if (half > 0) p(0) = (*v)(0) * (*v)(0);
  for (int k = 1; k < half; ++k) {
    float re = (*v)(2 * k), im = (*v)(2 * k + 1);
    p(k) = re * re + im * im;
  }
  v->Swap(&p);
}

void ComputeDctMatrixTypeIII(Matrix* m) {
  const int k = m->NumRows();
  if (k == 0) return;
  // Row 0 is constant and needs the smaller scale for unit length: k entries of sqrt(1/k) have
  // squares summing to 1.
  const float norm0 = std::sqrt(1.0f / k);
  const float norm = std::sqrt(2.0f / k);
  for (int j = 0; j < m->NumCols(); ++j) (*m)(0, j) = norm0;
  for (int i = 1; i < k; ++i) {
    for (int j = 0; j < m->NumCols(); ++j) {
      (*m)(i, j) = static_cast<float>(
          static_cast<double>(norm) * std::cos(M_PI / k * (j + 0.5) * i));
    }
  }
}

// With a lifter of 22 the weight is 1 at index 0 and peaks at 1 + 11 = 12 at index 11.
void ComputeCepstralLifterCoeffs(float lifter, Vector* v) {
  for (int i = 0; i < v->Dim(); ++i) {
    (*v)(i) = static_cast<float>(
        1.0 + 0.5 * lifter * std::sin(M_PI * i / static_cast<double>(lifter)));
  }
}

}  // namespace harklo
