// MFCC stage settings.
#ifndef HOTWORD_MFCC_STREAM_H_
#define HOTWORD_MFCC_STREAM_H_

#include <memory>
#include <vector>

#include "pipeline-lib.h"

#include <string>

#include "harklo-options.h"
#include "feat-lib.h"

namespace harklo {

struct MfccStreamOptions {
  MelFilterBankOptions mel_options;
  int num_cepstral_coeffs = 13;
  bool use_energy = true;
  float cepstral_lifter = 22.0f;

  void Register(const std::string& prefix, OptionsItf* opts);
};


// Turns each packed spectrum into one row of MFCCs.
class MfccStream : public StreamItf {
 public:
  explicit MfccStream(const MfccStreamOptions& opts);
  void InitMelFilterBank(int fft_size);
  // Being const, this cannot create or replace mel_bank_, dct_matrix_ or lifter_coeffs_, so
  // whichever of them it uses must be set up before the first call.
  void ComputeMfcc(const VectorBase& spectrum, SubVector* out) const;
  HarkloSignal Read(Matrix* out, std::vector<FrameInfo>* info) override;
  bool Reset() override;
  std::string Name() const override { return "MfccStream"; }

 private:
  // The settings are held by value, so changing the options object after construction has no
  // effect on the stream.
  MelFilterBankOptions mel_options_;
  int num_ceps_;
  bool use_energy_;
  float cepstral_lifter_;
  int fft_size_;
  float log_energy_offset_;
  // Owned by this stream alone, which also makes the class impossible to copy.
  std::unique_ptr<MelFilterBank> mel_bank_;
  Matrix dct_matrix_;
  Vector lifter_coeffs_;
};

}  // namespace harklo

#endif  // HOTWORD_MFCC_STREAM_H_
