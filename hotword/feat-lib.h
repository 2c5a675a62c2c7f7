// Feature settings: the mel filter bank.
#ifndef HOTWORD_FEAT_LIB_H_
#define HOTWORD_FEAT_LIB_H_

#include <vector>

#include "matrix-wrapper.h"
#include "vector-wrapper.h"

#include <string>

#include "harklo-options.h"

namespace harklo {

struct MelFilterBankOptions {
  int num_bins = 23;
  int num_fft_points = 512;
  int sample_rate = 16000;
  float low_frequency = 20.0f;
  float high_frequency = 8000.0f;
  float vtln_low_frequency = 100.0f;
  float vtln_high_frequency = 7500.0f;
  float vtln_warping_factor = 1.0f;

  void Register(const std::string& prefix, OptionsItf* opts);
};


// Triangular filters on the mel scale, mel(f) = 1127 ln(1 + f / 700), with
// optional piecewise-linear VTLN warping of the filter edges.
class MelFilterBank {
 public:
  explicit MelFilterBank(const MelFilterBankOptions& opts);
  virtual ~MelFilterBank() {}
  void ValidateOptions() const {}
  void InitMelFilterBank();
  float GetVtlnWarping(float hz) const;
  // out[i] = bin i's weights dotted with power from the bin's first index.
  void ComputeMelFilterBankEnergy(const VectorBase& power, Vector* out) const;

  int NumBins() const { return opts_.num_bins; }
  int FirstIndex(int bin) const { return first_index_[bin]; }
  const Vector& Weights(int bin) const { return weights_[bin]; }

 private:
  MelFilterBankOptions opts_;
  std::vector<int> first_index_;
  std::vector<Vector> weights_;
};

// Power of a packed real spectrum of N values, keeping N/2 values.
void ComputePowerSpectrumReal(Vector* v);
// Orthonormal DCT (type III layout) on a square matrix.
void ComputeDctMatrixTypeIII(Matrix* m);
// v[i] = 1 + (L / 2) sin(pi i / L).
void ComputeCepstralLifterCoeffs(float lifter, Vector* v);

}  // namespace harklo

#endif  // HOTWORD_FEAT_LIB_H_
