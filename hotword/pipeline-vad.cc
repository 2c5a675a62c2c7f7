/*
 * Builds the shared front chain and runs voice activity detection on it. Push places a chunk at
 * the head, and a Read at the end pulls it through the stages, then returns the network's frame
 * marks to the energy stage, whose background follows them. PipelineVad repeats Read until the
 * chunk's data signal arrives and keeps one voice flag across chunks. Options must be set before
 * Init, which builds the chain and gives up the records.
 */
#include "pipeline-vad.h"

#include "harklo-debug.h"

namespace harklo {

// "vadp" becomes "vadp.", so the gain options land under "vadp.gc"; without a prefix they land
// under "gc".
std::string StageBase(const std::string& prefix) {
  return prefix.empty() ? std::string() : prefix + ".";
}

void FrontChainOptions::Register(const std::string& base, OptionsItf* opts) {
  opts->Register(base + "gc", "audio-gain",
                 "Gain to be applied to raw input audio.", &gc.audio_gain);
  frontend.Register(base + "frontend", opts);
  framer.Register(base + "framer", opts);
  vadr1.Register(base + "vadr1", opts);
  vads1.Register(base + "vads1", opts);
  opts->Register(base + "fft", "num-fft-points", "Number of FFT points.",
                 &fft.num_fft_points);
  opts->Register(base + "fft", "method",
                 "Specify what FFT method to be used. Possible "
                 "implementations are \"fft\" and \"srfft\".",
                 &fft.method);
  mfcc.Register(base + "mfcc", opts);
  vadr2.Register(base + "vadr2", opts);
  vads2.Register(base + "vads2", opts);
}

void FrontChain::Build(FrontChainOptions* opts, int sample_rate,
                       bool apply_frontend) {
  // Both rates are overwritten before the stages are constructed from the records, so framing and
  // mel filters agree with the pipeline's rate.
  opts->framer.sample_rate = sample_rate;
  opts->mfcc.mel_options.sample_rate = sample_rate;
  frontend_applied_ = apply_frontend;
  head_.reset(new InterceptStream());
  gain_.reset(new GainControlStream(opts->gc));
  // Created even when it is switched off, so that ApplyFrontend can bring it in later by rewiring
  // alone.
  frontend_.reset(new FrontendStream(opts->frontend));
  framer_.reset(new FramerStream(opts->framer));
  energy_vad_.reset(new RawEnergyVadStream(opts->vadr1));
  vad_state1_.reset(new VadStateStream(opts->vads1));
  fft_.reset(new FftStream(opts->fft));
  mfcc_.reset(new MfccStream(opts->mfcc));
  nnet_vad_.reset(new RawNnetVadStream(opts->vadr2));
  tap_.reset(new EavesdropStream(nullptr, &tapped_));
  vad_state2_.reset(new VadStateStream(opts->vads2));

  gain_->Connect(head_.get());
  Wire();
  energy_vad_->Connect(framer_.get());
  vad_state1_->Connect(energy_vad_.get());
  fft_->Connect(vad_state1_.get());
  mfcc_->Connect(fft_.get());
  nnet_vad_->Connect(mfcc_.get());
  tap_->Connect(nnet_vad_.get());
  vad_state2_->Connect(tap_.get());
}

// When the front end is bypassed it may keep its link to the gain stage, but the framer no longer
// pulls from it.
void FrontChain::Wire() {
  if (frontend_applied_) {
    frontend_->Connect(gain_.get());
    framer_->Connect(frontend_.get());
  } else {
    framer_->Connect(gain_.get());
  }
}

void FrontChain::Push(const MatrixBase& data, bool is_end) {
  // One default record per row, with frame id 0, because numbering starts in the framer. The last
  // chunk carries 0x20 | 0x10 = 0x30, so it signals data and end together.
  const std::vector<FrameInfo> info(static_cast<size_t>(data.NumRows()));
  head_->SetData(data, info, is_end ? (kSignalData | kSignalEnd) : kSignalData);
}

HarkloSignal FrontChain::Read(Matrix* out, std::vector<FrameInfo>* info,
                              std::vector<FrameInfo>* tapped) {
  const HarkloSignal signal = vad_state2_->Read(out, info);
  // The background update has to follow the read that fills tapped_. The marks are taken ahead of
  // vad_state2_, so smoothing does not affect the background.
  energy_vad_->UpdateBackgroundEnergy(tapped_);
  if (tapped != nullptr) {
    tapped->insert(tapped->end(), tapped_.begin(), tapped_.end());
  }
  // Emptied so that these records are not fed to the background again after the next read.
  tapped_.clear();
  return signal;
}

void FrontChain::Reset() {
  head_->Reset();
  gain_->Reset();
  frontend_->Reset();
  framer_->Reset();
  energy_vad_->Reset();
  vad_state1_->Reset();
  fft_->Reset();
  mfcc_->Reset();
  nnet_vad_->Reset();
  tap_->Reset();
  vad_state2_->Reset();
  tapped_.clear();
}

// Needs a built chain, because Wire dereferences the stages; PipelineVad tests initialized_ first.
void FrontChain::ApplyFrontend(bool apply) {
  if (apply == frontend_applied_) return;
  frontend_applied_ = apply;
  Wire();
}

void CheckPassBound(const std::string& name, int passes) {
  // The count is of reads already made, so 1024 reads may happen and the error comes before the
  // next one.
  if (passes >= kMaxPassesPerChunk) {
    HARKLO_ERR << name << ": the chunk has not come through the stage graph "
               << "after " << passes << " reads; a stage holds it back.";
  }
}

PipelineVad::PipelineVad(const PipelineVadOptions& options)
    : sample_rate_(options.sample_rate),
      apply_frontend_(options.apply_frontend),
      records_(new FrontChainOptions()),
      non_voice_(true) {}

PipelineVad::~PipelineVad() {}

void PipelineVad::RegisterOptions(const std::string& prefix,
                                  OptionsItf* opts) {
  // After Init records_ is null, so registering then would dereference it.
  if (initialized_) {
    HARKLO_WARN << Name()
                << ": class has already been initialized, you have to call "
                   "RegisterOptions() before calling Init().";
    return;
  }
  opts->Register(prefix, "sample-rate", "Sampling rate.", &sample_rate_);
  opts->Register(prefix, "apply-frontend", "If true, apply VQE frontend.",
                 &apply_frontend_);
  records_->Register(StageBase(prefix), opts);
  // Withdrawn only after the records have registered them. Build sets these rates from the
  // pipeline's own sample-rate option.
  opts->Remove(prefix, "framer.sample-rate");
  opts->Remove(prefix, "mfcc.sample-rate");
}

bool PipelineVad::Init() {
  if (initialized_) {
    HARKLO_WARN << Name() << ": class has already been initialized.";
    return true;
  }
  chain_.Build(records_.get(), sample_rate_, apply_frontend_);
  records_.reset();
  initialized_ = true;
  return true;
}

bool PipelineVad::Reset() {
  // Before Init there are no stages to reset, only the voice flag.
  if (initialized_) chain_.Reset();
  non_voice_ = true;
  return true;
}

// The answer is the state at the end of the chunk. Voice start and end may arrive in reads without
// the data bit, so each read updates non_voice_ and only the data bit ends the loop. Signals 0x04
// and then 0x20 give 0, while 0x28 gives -2. A chunk with neither mark repeats the previous
// answer.
int PipelineVad::RunVad(const MatrixBase& data, bool is_end) {
  if (!initialized_) {
    HARKLO_WARN << Name() << ": pipeline has not been initialized yet.";
    return -1;
  }
  chain_.Push(data, is_end);
  Matrix out;
  std::vector<FrameInfo> info;
  for (int passes = 0;; ++passes) {
    CheckPassBound(Name(), passes);
    const HarkloSignal signal = chain_.Read(&out, &info);
    if (signal & kSignalVoiceStart) non_voice_ = false;
    // Tested after the start bit, so a signal with both bits leaves the state at non-voice.
    if (signal & kSignalVoiceEnd) non_voice_ = true;
    if (signal & kSignalData) break;
  }
  return non_voice_ ? -2 : 0;
}

void PipelineVad::SetAudioGain(float audio_gain) {
  if (!initialized_) {
    HARKLO_WARN << Name() << ": pipeline has not been initialized yet.";
    return;
  }
  chain_.Gain()->SetAudioGain(audio_gain);
}

void PipelineVad::SetMaxAudioAmplitude(float max_audio_amplitude) {
  if (!initialized_) {
    HARKLO_WARN << Name() << ": pipeline has not been initialized yet.";
    return;
  }
  chain_.Gain()->SetMaxAudioAmplitude(max_audio_amplitude);
}

void PipelineVad::ApplyFrontend(bool apply) {
  if (!initialized_) {
    // Kept for Init to pass to Build; afterwards the chain holds the setting.
    apply_frontend_ = apply;
    return;
  }
  chain_.ApplyFrontend(apply);
}

}  // namespace harklo
