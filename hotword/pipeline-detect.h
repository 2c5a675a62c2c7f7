// The hotword detection pipeline: the front chain, a personal branch
// (feature network and template detector) and a universal branch, with the
// hotword numbering over all model files.
#ifndef HOTWORD_PIPELINE_DETECT_H_
#define HOTWORD_PIPELINE_DETECT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "intercept-stream.h"
#include "nnet-stream.h"
#include "pipeline-lib.h"
#include "pipeline-vad.h"
#include "template-detect-stream.h"
#include "universal-detect-stream.h"

namespace harklo {

struct PipelineDetectOptions {
  int sample_rate = 16000;
  bool apply_frontend = false;
};

// The option records of the detection pipeline's stages.
struct PipelineDetectRecords {
  FrontChainOptions front;
  NnetStreamOptions feat;
  TemplateDetectStreamOptions pdetect;
  UniversalDetectStreamOptions udetect;
};

// Registers the pipeline's own two options under prefix and each record
// under its sub-prefix, then withdraws the options that the pipeline sets
// itself (the stages' sample rates, the detectors' model and sensitivity
// lists).
void RegisterDetectOptions(const std::string& prefix,
                           PipelineDetectOptions* pipeline,
                           PipelineDetectRecords* records, OptionsItf* opts);

class PipelineDetect : public PipelineItf {
 public:
  explicit PipelineDetect(const PipelineDetectOptions& options);
  ~PipelineDetect() override;
  PipelineDetect(const PipelineDetect&) = delete;
  PipelineDetect& operator=(const PipelineDetect&) = delete;

  void RegisterOptions(const std::string& prefix, OptionsItf* opts) override;
  int32_t GetPipelineSampleRate() const override {
    return options_.sample_rate;
  }
  // Sorts the comma list of model files into personal and universal ones.
  void SetModel(const std::string& model_str);
  bool Init() override;
  bool Reset() override;
  std::string Name() const override { return "PipelineDetect"; }
  std::string OptionPrefix() const override { return "detectp"; }

  // -2 silence, 0 voice without a hotword, k >= 1 hotword number k, -1
  // before Init.
  int RunDetection(const MatrixBase& data, bool is_end);
  // One value per hotword, in the order of the model list.
  void SetSensitivity(const std::string& sensitivity_str);
  void SetHighSensitivity(const std::string& high_sensitivity_str);
  std::string GetSensitivity() const;
  void SetAudioGain(float audio_gain);
  void SetMaxAudioAmplitude(float max_audio_amplitude);
  void ApplyFrontend(bool apply);
  void UpdateModel() const;
  int NumHotwords() const;
  // The frame at which the last detection was made: the larger of the two
  // detectors' (0 for a missing detector).
  int GetDetectedFrameId() const;

  // What SetModel found and Init numbered (for inspection).
  const std::vector<bool>& ModelKinds() const { return model_is_personal_; }
  const std::vector<int32_t>& PersonalHotwordNumbers() const {
    return personal_numbers_;
  }
  const std::vector<int32_t>& UniversalHotwordNumbers() const {
    return universal_numbers_;
  }
  bool FrontendApplied() const;
  const FrontChain& Chain() const { return chain_; }
  bool InSilence() const { return in_silence_; }

 private:
  bool WarnIfNotInitialized() const;
  int NumUniversalHotwords() const;
  // Deals a comma list out into the personal and the universal part.
  void ClassifySensitivities(const std::string& list, std::string* personal,
                             std::string* universal) const;
  // Passes one front-chain output through a branch; the detector's 1-based
  // hotword index, or 0; an index outside 1..num_hotwords is an error.
  static int RunBranch(InterceptStream* head, StreamItf* detector,
                       int num_hotwords, const Matrix& data,
                       const std::vector<FrameInfo>& info,
                       HarkloSignal signal, HarkloSignal* out_signal);

  FrontChain chain_;
  std::unique_ptr<InterceptStream> personal_head_;
  std::unique_ptr<NnetStream> feature_nnet_;
  std::unique_ptr<TemplateDetectStream> personal_detector_;
  std::unique_ptr<InterceptStream> universal_head_;
  std::unique_ptr<UniversalDetectStream> universal_detector_;

  PipelineDetectOptions options_;
  std::unique_ptr<PipelineDetectRecords> records_;
  std::vector<bool> model_is_personal_;
  std::vector<int32_t> personal_numbers_;
  std::vector<int32_t> universal_numbers_;
  bool in_silence_;
};

}  // namespace harklo

#endif  // HOTWORD_PIPELINE_DETECT_H_
