// Resource files read from arbitrary bytes, and the files they point to.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz-common.h"
#include "harklo-io.h"
#include "harklo-utils.h"

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SilenceEngineLog();
  const char* dir = getenv("TMPDIR");
  // The process id gives each fuzzer running in parallel its own file.
  g_path = std::string(dir ? dir : "/tmp") + "/harklo-fuzz-resource-" +
           std::to_string(getpid());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    // The block around this stream closes it, so the unpacking below sees the complete file.
    std::ofstream os(g_path, std::ios::binary | std::ios::trunc);
    os.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    std::string config;
    harklo::UnpackPipelineResource(g_path, &config);
    // Open every packed file the configuration names.
    std::vector<std::string> tokens, pieces;
    harklo::SplitStringToVector(config, harklo::global_harklo_whitespace_set, &tokens);
    for (const std::string& token : tokens) {
      harklo::SplitStringToVector(token, "=", &pieces);
      // Only tokens with exactly one separator between two parts are followed; a=b=c splits into
      // three and is skipped.
      if (pieces.size() != 2) continue;
      // A handler per token lets the remaining names be tried after one fails to open or read.
      try {
        harklo::Input input(pieces[1]);
        std::string t;
        harklo::ReadToken(input.binary, &t, &input.Stream());
      } catch (const std::runtime_error&) {
      }
    }
  } catch (const std::runtime_error&) {
  }
  // Removed only after the named files have been tried, and on the error path too.
  std::remove(g_path.c_str());
  return 0;
}
