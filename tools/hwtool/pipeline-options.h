// An option registry that lists a pipeline's options in the order the
// pipeline registers them.
#ifndef TOOLS_HWTOOL_PIPELINE_OPTIONS_H_
#define TOOLS_HWTOOL_PIPELINE_OPTIONS_H_

#include <memory>
#include <string>
#include <vector>

#include "harklo-options.h"
#include "pipeline-lib.h"

namespace hwtool {

// An option registry that keeps the registrations in their order.
class OptionRecorder : public harklo::OptionsItf {
 public:
  struct Entry {
    std::string name;  // normalised full name
    harklo::OptionInfo info;
  };

  void Register(const std::string& prefix, const std::string& name,
                const std::string& doc, bool* value) override;
  void Register(const std::string& prefix, const std::string& name,
                const std::string& doc, int* value) override;
  void Register(const std::string& prefix, const std::string& name,
                const std::string& doc, unsigned int* value) override;
  void Register(const std::string& prefix, const std::string& name,
                const std::string& doc, float* value) override;
  void Register(const std::string& prefix, const std::string& name,
                const std::string& doc, std::string* value) override;
  void Remove(const std::string& prefix, const std::string& name) override;

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  template <class T>
  void Add(const std::string& prefix, const std::string& name,
           const std::string& doc, T* value);
  std::vector<Entry> entries_;
};

// A fresh pipeline of the option prefix "detectp" or "vadp" (null for
// another prefix), built with the detector facades' settings.
std::unique_ptr<harklo::PipelineItf> MakePipeline(const std::string& prefix);

// The name of an option type code as the help texts spell it.
std::string OptionTypeName(int type);

}  // namespace hwtool

#endif  // TOOLS_HWTOOL_PIPELINE_OPTIONS_H_
