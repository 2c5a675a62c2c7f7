/*
 * Turns each spectrum row from upstream into a row of cepstral coefficients: power spectrum, mel
 * energies, logarithm, DCT, then optional liftering. The constructor prepares what depends on the
 * options alone; the mel filter bank needs the spectrum width, so Read builds it from the first
 * chunk with rows. That width then holds until Reset.
 */
#include "mfcc-stream.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "harklo-debug.h"

namespace harklo {

void MfccStreamOptions::Register(const std::string& prefix,
                                 OptionsItf* opts) {
  mel_options.Register(prefix, opts);
  opts->Register(prefix, "num-cepstral-coeffs",
                 "Number of cepstral coefficients.", &num_cepstral_coeffs);
  opts->Register(prefix, "use-energy", "If true, replace C0 with log energy.",
                 &use_energy);
  opts->Register(prefix, "cepstral-lifter", "Cepstral lifter coefficient.",
                 &cepstral_lifter);
}

MfccStream::MfccStream(const MfccStreamOptions& opts)
    : mel_options_(opts.mel_options),
      num_ceps_(opts.num_cepstral_coeffs),
      use_energy_(opts.use_energy),
      cepstral_lifter_(opts.cepstral_lifter),
      fft_size_(-1),
      log_energy_offset_(0.0f) {
  const int bins = mel_options_.num_bins;
  // The coefficients are rows of a bins x bins DCT matrix, so there cannot be more of them than
  // bins.
  if (bins < 1 || num_ceps_ < 1 || num_ceps_ > bins) {
    HARKLO_ERR << Name() << ": number of cepstral coefficients " << num_ceps_
               << " must be between 1 and the number of bins " << bins << ".";
  }
  Matrix dct(bins, bins);
  ComputeDctMatrixTypeIII(&dct);
  // Assigning the view copies its rows, so dct_matrix_ outlives the local dct.
  dct_matrix_ = dct.RowRange(0, num_ceps_);
  lifter_coeffs_.Resize(num_ceps_);
  ComputeCepstralLifterCoeffs(cepstral_lifter_, &lifter_coeffs_);
}

void MfccStream::InitMelFilterBank(int fft_size) {
  MelFilterBankOptions opts = mel_options_;
  opts.num_fft_points = fft_size;
  mel_bank_.reset(new MelFilterBank(opts));
}

void MfccStream::ComputeMfcc(const VectorBase& spectrum, SubVector* out) const {
  // The power spectrum is computed in place, so the caller's row is copied first.
  Vector power(spectrum);
  ComputePowerSpectrumReal(&power);
  Vector energies;
  mel_bank_->ComputeMelFilterBankEnergy(power, &energies);
  for (int i = 0; i < energies.Dim(); ++i) {
    // The floor keeps the logarithm finite when a filter collects no energy.
    energies(i) = std::log(std::max(energies(i), FLT_MIN));
  }
  out->AddMatVec(1.0f, dct_matrix_, kNoTranspose, energies, 0.0f);
  if (cepstral_lifter_ != 0.0f) out->MulElements(lifter_coeffs_);
}

HarkloSignal MfccStream::Read(Matrix* out, std::vector<FrameInfo>* info) {
  Matrix spectra;
  HarkloSignal signal = ReadUpstream(&spectra, info);
  // Stop signals and empty chunks are passed on with cleared output, before they can fix the
  // width.
  if ((signal & kSignalStopMask) || spectra.NumRows() == 0) {
    ClearOutput(out, info);
    return signal;
  }
  if (fft_size_ == -1) {
    fft_size_ = spectra.NumCols();
    InitMelFilterBank(fft_size_);
    // Subtracting this log divides the energy by half the width: for 512 values, by 256.
    log_energy_offset_ = std::log(static_cast<float>(fft_size_) * 0.5f);
  }
  if (spectra.NumCols() != fft_size_) {
    HARKLO_ERR << Name() << ": spectrum of " << spectra.NumCols()
               << " values after spectra of " << fft_size_ << ".";
  }
  out->Resize(spectra.NumRows(), num_ceps_);
  for (int32_t r = 0; r < spectra.NumRows(); ++r) {
    SubVector row = spectra.Row(r);
    float energy = 0.0f;
    if (use_energy_) {
      float sum = 0.0f;
      for (int j = 0; j < row.Dim(); ++j) sum += row(j) * row(j);
      energy = std::log(std::max(sum, FLT_MIN)) - log_energy_offset_;
    }
    SubVector dst = out->Row(r);
    ComputeMfcc(row, &dst);
    // Written after ComputeMfcc, so the energy replaces C0 and is not liftered.
    if (use_energy_) dst(0) = energy;
  }
  return signal;
}

bool MfccStream::Reset() {
  mel_bank_.reset();
  // -1 makes the next Read set up again, possibly for another width.
  fft_size_ = -1;
  log_energy_offset_ = 0.0f;
  return true;
}

}  // namespace harklo
