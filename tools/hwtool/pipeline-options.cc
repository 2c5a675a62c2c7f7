#include "pipeline-options.h"

#include "harklo-debug.h"

namespace hwtool {

namespace {

std::string StagePrefix(const std::string& prefix, const std::string& sub) {
  return prefix.empty() ? sub : prefix + "." + sub;
}

}  // namespace

void RegisterPipelineOptions(const std::string& prefix, bool detect,
                             PipelineOptionRecords* r,
                             harklo::OptionsItf* opts) {
  opts->Register(prefix, "sample-rate", "Sampling rate.",
                 &r->pipeline.sample_rate);
  opts->Register(prefix, "apply-frontend", "If true, apply VQE frontend.",
                 &r->pipeline.apply_frontend);
  opts->Register(StagePrefix(prefix, "gc"), "audio-gain",
                 "Gain to be applied to raw input audio.", &r->gc.audio_gain);
  r->frontend.Register(StagePrefix(prefix, "frontend"), opts);
  r->framer.Register(StagePrefix(prefix, "framer"), opts);
  r->vadr1.Register(StagePrefix(prefix, "vadr1"), opts);
  r->vads1.Register(StagePrefix(prefix, "vads1"), opts);
  opts->Register(StagePrefix(prefix, "fft"), "num-fft-points",
                 "Number of FFT points.", &r->fft.num_fft_points);
  opts->Register(StagePrefix(prefix, "fft"), "method",
                 "Specify what FFT method to be used. Possible "
                 "implementations are \"fft\" and \"srfft\".",
                 &r->fft.method);
  r->mfcc.Register(StagePrefix(prefix, "mfcc"), opts);
  r->vadr2.Register(StagePrefix(prefix, "vadr2"), opts);
  r->vads2.Register(StagePrefix(prefix, "vads2"), opts);
  if (detect) {
    opts->Register(StagePrefix(prefix, "feat"), "model-filename",
                   "Filename of the neural network model.",
                   &r->feat.model_filename);
    opts->Register(StagePrefix(prefix, "feat"), "pad-context",
                   "If true, pad left and right context when necessary.",
                   &r->feat.pad_context);
    r->pdetect.Register(StagePrefix(prefix, "pdetect"), opts);
    r->udetect.Register(StagePrefix(prefix, "udetect"), opts);
  }
  opts->Remove(prefix, "framer.sample-rate");
  opts->Remove(prefix, "mfcc.sample-rate");
  if (detect) {
    opts->Remove(prefix, "pdetect.model-str");
    opts->Remove(prefix, "pdetect.sensitivity-str");
    opts->Remove(prefix, "udetect.model-str");
    opts->Remove(prefix, "udetect.sensitivity-str");
  }
}

template <class T>
void OptionRecorder::Add(const std::string& prefix, const std::string& name,
                         const std::string& doc, T* value) {
  const std::string full = harklo::FullOptionName(prefix, name);
  for (const Entry& e : entries_) {
    if (e.name == full) {
      HARKLO_ERR << "Option --" << full
                 << " has already been registered, try to use a prefix if "
                    "you have option conflicts?";
    }
  }
  entries_.push_back(Entry{full, harklo::OptionInfo(doc, value)});
}

void OptionRecorder::Register(const std::string& prefix, const std::string& name,
                              const std::string& doc, bool* value) {
  Add(prefix, name, doc, value);
}
void OptionRecorder::Register(const std::string& prefix, const std::string& name,
                              const std::string& doc, int* value) {
  Add(prefix, name, doc, value);
}
void OptionRecorder::Register(const std::string& prefix, const std::string& name,
                              const std::string& doc, unsigned int* value) {
  Add(prefix, name, doc, value);
}
void OptionRecorder::Register(const std::string& prefix, const std::string& name,
                              const std::string& doc, float* value) {
  Add(prefix, name, doc, value);
}
void OptionRecorder::Register(const std::string& prefix, const std::string& name,
                              const std::string& doc, std::string* value) {
  Add(prefix, name, doc, value);
}

void OptionRecorder::Remove(const std::string& prefix, const std::string& name) {
  const std::string full = harklo::FullOptionName(prefix, name);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->name == full) {
      entries_.erase(it);
      return;
    }
  }
  HARKLO_ERR << "Option --" << full << " has not been registered.";
}

std::string OptionTypeName(int type) {
  switch (type) {
    case harklo::kOptionBool:
      return "bool";
    case harklo::kOptionInt:
      return "int32";
    case harklo::kOptionUint:
      return "uint32";
    case harklo::kOptionFloat:
      return "float";
    case harklo::kOptionString:
      return "string";
  }
  return "unknown";
}

}  // namespace hwtool
