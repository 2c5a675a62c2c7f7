// Option strings applied to a registry holding the detection pipeline's
// options.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "fuzz-common.h"
#include "harklo-debug.h"
#include "harklo-options.h"
#include "pipeline-options.h"

HARKLO_FUZZ_QUIET_START

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string config(reinterpret_cast<const char*>(data), size);
  // "--config=" would read files named by the input: keep to the string.
  if (config.find("config") != std::string::npos) return 0;
  std::unique_ptr<harklo::PipelineItf> pipeline = hwtool::MakePipeline("detectp");
  harklo::ParseOptions po("");
  try {
    pipeline->RegisterOptions("detectp", &po);
    po.ReadConfigString(config);
  } catch (const std::runtime_error&) {
  }
  harklo::global_harklo_verbose_level = 0;
  return 0;
}
