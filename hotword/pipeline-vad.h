// The front chain that both pipelines share, and the voice-activity
// pipeline, which is that chain alone.
#ifndef HOTWORD_PIPELINE_VAD_H_
#define HOTWORD_PIPELINE_VAD_H_

#include <memory>
#include <string>
#include <vector>

#include "eavesdrop-stream.h"
#include "fft-stream.h"
#include "framer-stream.h"
#include "frontend-stream.h"
#include "gain-control-stream.h"
#include "intercept-stream.h"
#include "mfcc-stream.h"
#include "pipeline-lib.h"
#include "raw-energy-vad-stream.h"
#include "raw-nnet-vad-stream.h"
#include "vad-state-stream.h"

namespace harklo {

struct PipelineVadOptions {
  int sample_rate = 16000;
  bool apply_frontend = false;
};

// The option records of the front chain's stages.
struct FrontChainOptions {
  GainControlStreamOptions gc;
  FrontendStreamOptions frontend;
  FramerStreamOptions framer;
  RawEnergyVadStreamOptions vadr1;
  VadStateStreamOptions vads1;
  FftStreamOptions fft;
  MfccStreamOptions mfcc;
  RawNnetVadStreamOptions vadr2;
  VadStateStreamOptions vads2;

  // Registers the records under base + sub-prefix ("gc", "frontend",
  // "framer", "vadr1", "vads1", "fft", "mfcc", "vadr2", "vads2"); base is
  // the pipeline prefix and a dot, or empty.
  void Register(const std::string& base, OptionsItf* opts);
};

// A chunk comes through the graph in one read plus one per time a
// voice-state stage holds its signal back; a stage that never lets it
// through is an engine error once this many reads have been made.
constexpr int kMaxPassesPerChunk = 1024;
void CheckPassBound(const std::string& name, int passes);

// Prefix of a pipeline's stage records: prefix + "." (empty for none).
std::string StageBase(const std::string& prefix);

// head -> gain -> [front end] -> framer -> energy VAD -> voice state ->
// FFT -> MFCC -> network VAD -> tap -> voice state. Each read of the end
// hands the tapped records back to the energy stage's background.
class FrontChain {
 public:
  FrontChain() {}
  FrontChain(const FrontChain&) = delete;
  FrontChain& operator=(const FrontChain&) = delete;

  // Creates the stages from the records (sample rates taken from
  // sample_rate) and connects them.
  void Build(FrontChainOptions* opts, int sample_rate, bool apply_frontend);
  bool Built() const { return head_ != nullptr; }

  // Queues one chunk of samples (one row per channel) at the head.
  void Push(const MatrixBase& data, bool is_end);
  // Reads the chain's end and feeds the tapped records to the background;
  // tapped, when given, also receives them (the network stage's own marks,
  // before the voice-state smoothing).
  HarkloSignal Read(Matrix* out, std::vector<FrameInfo>* info,
                    std::vector<FrameInfo>* tapped = nullptr);
  void Reset();
  // Rewires the framer's input; nothing happens when the wiring stays.
  void ApplyFrontend(bool apply);
  bool FrontendApplied() const { return frontend_applied_; }

  GainControlStream* Gain() const { return gain_.get(); }
  FrontendStream* Frontend() const { return frontend_.get(); }
  FramerStream* Framer() const { return framer_.get(); }

 private:
  void Wire();

  std::unique_ptr<InterceptStream> head_;
  std::unique_ptr<GainControlStream> gain_;
  std::unique_ptr<FrontendStream> frontend_;
  std::unique_ptr<FramerStream> framer_;
  std::unique_ptr<RawEnergyVadStream> energy_vad_;
  std::unique_ptr<VadStateStream> vad_state1_;
  std::unique_ptr<FftStream> fft_;
  std::unique_ptr<MfccStream> mfcc_;
  std::unique_ptr<RawNnetVadStream> nnet_vad_;
  std::unique_ptr<EavesdropStream> tap_;
  std::unique_ptr<VadStateStream> vad_state2_;
  std::vector<FrameInfo> tapped_;
  bool frontend_applied_ = false;
};

// Answers after each chunk whether the speaker is in a voiced stretch.
class PipelineVad : public PipelineItf {
 public:
  explicit PipelineVad(const PipelineVadOptions& options);
  ~PipelineVad() override;

  void RegisterOptions(const std::string& prefix, OptionsItf* opts) override;
  int32_t GetPipelineSampleRate() const override { return sample_rate_; }
  bool Init() override;
  bool Reset() override;
  std::string Name() const override { return "PipelineVad"; }
  std::string OptionPrefix() const override { return "vadp"; }

  // -2 outside a voiced stretch at the end of the chunk, 0 inside it, -1
  // before Init.
  int RunVad(const MatrixBase& data, bool is_end);
  void SetAudioGain(float audio_gain);
  void SetMaxAudioAmplitude(float max_audio_amplitude);
  void ApplyFrontend(bool apply);
  const FrontChain& Chain() const { return chain_; }

 private:
  FrontChain chain_;
  int32_t sample_rate_;
  bool apply_frontend_;
  std::unique_ptr<FrontChainOptions> records_;
  bool non_voice_;
};

}  // namespace harklo

#endif  // HOTWORD_PIPELINE_VAD_H_
