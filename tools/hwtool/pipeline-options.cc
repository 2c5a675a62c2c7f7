/*
 * Records option registrations in a list that keeps their order, builds a pipeline from its option
 * prefix and turns option type codes into words. The Register overloads all go through Add, which
 * stores a normalised full name with an OptionInfo, and Remove finds its entry by the same
 * normalised name.
 */
#include "pipeline-options.h"

#include "harklo-debug.h"
#include "pipeline-detect.h"
#include "pipeline-vad.h"

namespace hwtool {

template <class T>
void OptionRecorder::Add(const std::string& prefix, const std::string& name,
                         const std::string& doc, T* value) {
  const std::string full = harklo::FullOptionName(prefix, name);
  // Names are compared after normalising, so two spellings that normalise to one full name count
  // as a duplicate. The scan is linear over the entries recorded so far.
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
      // Erasing from the vector shifts the later entries down, so their order survives. The erase
      // invalidates the iterator, hence the return straight after it.
      entries_.erase(it);
      return;
    }
  }
  HARKLO_ERR << "Option --" << full << " has not been registered.";
}

std::unique_ptr<harklo::PipelineItf> MakePipeline(const std::string& prefix) {
  if (prefix == "detectp") {
    return std::unique_ptr<harklo::PipelineItf>(
        new harklo::PipelineDetect(harklo::PipelineDetectOptions()));
  }
  if (prefix == "vadp") {
    return std::unique_ptr<harklo::PipelineItf>(
        new harklo::PipelineVad(harklo::PipelineVadOptions()));
  }
  // The match is exact, so callers must check for null before using the result.
  return nullptr;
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
  // Reached by a code outside the five cases, since the switch has no default.
  return "unknown";
}

}  // namespace hwtool
