// Voice-activity pipeline settings.
#ifndef HOTWORD_PIPELINE_VAD_H_
#define HOTWORD_PIPELINE_VAD_H_

namespace harklo {

struct PipelineVadOptions {
  int sample_rate = 16000;
  bool apply_frontend = false;
};

}  // namespace harklo

#endif  // HOTWORD_PIPELINE_VAD_H_
