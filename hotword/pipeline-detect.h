// Detection pipeline settings.
#ifndef HOTWORD_PIPELINE_DETECT_H_
#define HOTWORD_PIPELINE_DETECT_H_

namespace harklo {

struct PipelineDetectOptions {
  int sample_rate = 16000;
  bool apply_frontend = false;
};

}  // namespace harklo

#endif  // HOTWORD_PIPELINE_DETECT_H_
