// Universal model files read from arbitrary bytes; a model that loads is
// searched over a few frames and written back and read again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "fuzz-common.h"
#include "universal-detect-stream.h"

namespace {
std::string g_model;
std::string g_copy;

// Columns of the model's network output: the one width the windows take.
int OutputColumns(harklo::UniversalDetectStream* stage) {
  // The width is found by trial: a push that throws means the wrong width, and the first one
  // accepted is returned. If none up to 64 fits, the result is 0 and the caller skips the search.
  for (int cols = 1; cols <= 64; ++cols) {
    try {
      stage->PushSlideWindow(0, harklo::Matrix(1, cols));
      // Discards the trial row so that it does not count in the search that follows.
      stage->ResetDetection();
      return cols;
    } catch (const std::runtime_error&) {
    }
  }
  return 0;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SilenceEngineLog();
  const char* dir = getenv("TMPDIR");
  const std::string base = std::string(dir ? dir : "/tmp") +
                           "/harklo-fuzz-universal-" + std::to_string(getpid());
  g_model = base + ".model";
  g_copy = base + ".copy";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The bits of this byte set the options: 13 gives a minimum of 2 frames per phone, debug mode on
  // and a true form flag when writing.
  const unsigned seed = data[0];
  {
    std::ofstream os(g_model, std::ios::binary | std::ios::trunc);
    // The first byte is already spent on the options, so the model starts at the second.
    os.write(reinterpret_cast<const char*>(data) + 1,
             static_cast<std::streamsize>(size - 1));
  }
  try {
    harklo::UniversalDetectStreamOptions opts;
    opts.model_str = g_model;
    opts.min_num_frames_per_phone = 1 + static_cast<int>(seed & 3);
    opts.debug_mode = (seed & 4) != 0;
    opts.min_detection_interval = 10;
    harklo::UniversalDetectStream stage(opts);
    const int cols = OutputColumns(&stage);
    if (cols > 0) {
      harklo::Matrix rows(24, cols);
      for (int t = 0; t < rows.NumRows(); ++t) {
        for (int c = 0; c < cols; ++c) {
          // Repeatable scores from 0.0 to 1.0 in steps of 0.1; with seed 0, row 1 and column 2
          // give 13 % 11 = 2, so 0.2.
          rows(t, c) = static_cast<float>((t * 7 + c * 3 + seed) % 11) / 10.0f;
        }
      }
      for (int t = 0; t < rows.NumRows(); ++t) {
        stage.PushSlideWindow(0, rows.RowRange(t, 1));
        for (int k = 0; k < stage.NumHotwords(0); ++k) {
          // t + 1 is the number of rows pushed so far, so each hotword is searched after every new
          // frame.
          stage.GetHotwordPosterior(0, k, t + 1);
        }
      }
    }
    stage.WriteHotwordModel((seed & 8) != 0, g_copy);
    opts.model_str = g_copy;
    // Constructing a second stage reads the copy back under otherwise unchanged options.
    harklo::UniversalDetectStream again(opts);
  } catch (const std::runtime_error&) {
  }
  std::remove(g_model.c_str());
  std::remove(g_copy.c_str());
  return 0;
}
