// Personal model files read from arbitrary bytes; a model that reads is
// written back in both forms and read again, then run through a detector
// with its own first template as input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz-common.h"
#include "intercept-stream.h"
#include "template-container.h"
#include "template-detect-stream.h"

namespace {
// Set once at start-up, then rewritten and removed by each input.
std::string g_in, g_out;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SilenceEngineLog();
  const char* dir = getenv("TMPDIR");
  // The process id keeps fuzzers running side by side from overwriting each other's files.
  const std::string base = std::string(dir ? dir : "/tmp") +
                           "/harklo-fuzz-personal-" + std::to_string(getpid());
  g_in = base + ".in";
  g_out = base + ".out";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    // The enclosing block closes the stream, so all bytes are in the file before the model reader
    // opens it.
    std::ofstream os(g_in, std::ios::binary | std::ios::trunc);
    os.write(reinterpret_cast<const char*>(data),
             static_cast<std::streamsize>(size));
  }
  try {
    harklo::TemplateContainer model;
    model.ReadHotwordModel(g_in);
    for (bool binary : {false, true}) {
      model.WriteHotwordModel(binary, g_out);
      harklo::TemplateContainer back;
      back.ReadHotwordModel(g_out);
      // A mismatch has to end the process to be reported; an exception of the caught type would
      // pass for ordinary refused input. Only the count and shapes are compared, not the values.
      if (back.NumTemplates() != model.NumTemplates()) abort();
      for (int t = 0; t < model.NumTemplates(); ++t) {
        const harklo::Matrix& a = *model.GetTemplate(t);
        const harklo::Matrix& b = *back.GetTemplate(t);
        if (a.NumRows() != b.NumRows() || a.NumCols() != b.NumCols()) abort();
      }
    }
    if (model.NumTemplates() > 0) {
      harklo::TemplateDetectStreamOptions options;
      // The detector loads the model from the file again, so the file must stay in place until the
      // end.
      options.model_str = g_in;
      options.band_width = 4;
      harklo::TemplateDetectStream detector(options);
      harklo::InterceptStream head;
      detector.Connect(&head);
      const harklo::Matrix& frames = *model.GetTemplate(0);
      for (int r = 0; r < frames.NumRows(); r += 3) {
        // The last chunk may be shorter: 7 rows are fed as 3, 3 and 1.
        const int n = std::min(3, frames.NumRows() - r);
        std::vector<harklo::FrameInfo> info(static_cast<size_t>(n));
        head.SetData(frames.RowRange(r, n), info, harklo::kSignalData);
        harklo::Matrix out;
        // info now receives the frame information of the output, which is why it is built afresh
        // for each chunk.
        detector.Read(&out, &info);
      }
    }
  } catch (const std::runtime_error&) {
  }
  // Reached after a caught error as well, so refused inputs leave no files behind.
  std::remove(g_in.c_str());
  std::remove(g_out.c_str());
  return 0;
}
