// Personal models from recordings, and detection over a recording, through
// the engine's own stages.
#ifndef TOOLS_HWTOOL_ENROL_H_
#define TOOLS_HWTOOL_ENROL_H_

#include <memory>
#include <string>
#include <vector>

#include "intercept-stream.h"
#include "nnet-stream.h"
#include "pipeline-detect.h"

namespace hwtool {

// The detection pipeline's front chain and feature network, configured from
// a resource file like the pipeline itself: the frames that the personal
// detector compares with its templates.
class FeaturePipeline : public harklo::PipelineItf {
 public:
  FeaturePipeline();
  void RegisterOptions(const std::string& prefix,
                       harklo::OptionsItf* opts) override;
  int32_t GetPipelineSampleRate() const override {
    return options_.sample_rate;
  }
  bool Init() override;
  bool Reset() override;
  std::string Name() const override { return "FeaturePipeline"; }
  std::string OptionPrefix() const override { return "detectp"; }

  // Runs one whole recording (one row of samples) and gives every feature
  // frame with its record; marks, when given, receives the network
  // voice-activity stage's own records (before smoothing).
  void Extract(const harklo::MatrixBase& samples, harklo::Matrix* features,
               std::vector<harklo::FrameInfo>* info,
               std::vector<harklo::FrameInfo>* marks = nullptr);

 private:
  harklo::PipelineDetectOptions options_;
  harklo::PipelineDetectRecords records_;
  harklo::FrontChain chain_;
  std::unique_ptr<harklo::InterceptStream> head_;
  std::unique_ptr<harklo::NnetStream> nnet_;
};

// 16-bit little-endian mono samples of a raw file as one row.
harklo::Matrix ReadRawSamples(const std::string& path);

// Rows of the frames from the first to the last one that marks calls
// voiced; false when none is.
bool VoicedStretch(const harklo::MatrixBase& features,
                   const std::vector<harklo::FrameInfo>& info,
                   const std::vector<harklo::FrameInfo>& marks,
                   harklo::Matrix* out);

struct EnrolOptions {
  float sensitivity = 0.5f;
  bool combine = false;  // merge the templates into one
  // When above 0: the recordings, in order, fall into this many groups of
  // consecutive recordings (as even as can be), and each group's templates
  // are merged into one; the model keeps one template per group.
  int groups = 0;
  bool binary = true;
};

// Writes a personal model of one template per recording, per group of
// recordings, or of their merge.
void Enrol(const std::string& resource, const std::string& model,
           const std::vector<std::string>& recordings,
           const EnrolOptions& options);

struct Detection {
  int hotword;
  double seconds;  // end of the chunk that gave the detection
};

// Feeds a recording to a detector in chunks and collects the detections.
std::vector<Detection> DetectInRecording(const std::string& resource,
                                         const std::string& models,
                                         const std::string& sensitivity,
                                         bool frontend, int chunk,
                                         const std::string& recording);

}  // namespace hwtool

#endif  // TOOLS_HWTOOL_ENROL_H_
