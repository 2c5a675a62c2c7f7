// The option records of a pipeline and their registration in the order the
// pipelines use, for listing the engine's options outside a pipeline.
#ifndef TOOLS_HWTOOL_PIPELINE_OPTIONS_H_
#define TOOLS_HWTOOL_PIPELINE_OPTIONS_H_

#include <string>
#include <vector>

#include "feat-lib.h"
#include "fft-stream.h"
#include "framer-stream.h"
#include "frontend-stream.h"
#include "gain-control-stream.h"
#include "harklo-options.h"
#include "mfcc-stream.h"
#include "nnet-stream.h"
#include "pipeline-detect.h"
#include "raw-energy-vad-stream.h"
#include "raw-nnet-vad-stream.h"
#include "template-detect-stream.h"
#include "universal-detect-stream.h"
#include "vad-state-stream.h"

namespace hwtool {

struct PipelineOptionRecords {
  harklo::PipelineDetectOptions pipeline;
  harklo::GainControlStreamOptions gc;
  harklo::FrontendStreamOptions frontend;
  harklo::FramerStreamOptions framer;
  harklo::RawEnergyVadStreamOptions vadr1;
  harklo::VadStateStreamOptions vads1;
  harklo::FftStreamOptions fft;
  harklo::MfccStreamOptions mfcc;
  harklo::RawNnetVadStreamOptions vadr2;
  harklo::VadStateStreamOptions vads2;
  harklo::NnetStreamOptions feat;
  harklo::TemplateDetectStreamOptions pdetect;
  harklo::UniversalDetectStreamOptions udetect;
};

// Registers what a pipeline registers under `prefix` and withdraws what it
// withdraws; `detect` chooses the detection pipeline's set over the
// voice-activity pipeline's.
void RegisterPipelineOptions(const std::string& prefix, bool detect,
                             PipelineOptionRecords* records,
                             harklo::OptionsItf* opts);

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

// The name of an option type code as the help texts spell it.
std::string OptionTypeName(int type);

}  // namespace hwtool

#endif  // TOOLS_HWTOOL_PIPELINE_OPTIONS_H_
