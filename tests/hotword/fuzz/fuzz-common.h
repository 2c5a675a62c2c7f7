// Shared set-up of the engine fuzz targets.
#ifndef TESTS_HOTWORD_FUZZ_FUZZ_COMMON_H_
#define TESTS_HOTWORD_FUZZ_FUZZ_COMMON_H_

#include <iostream>

// Engine errors print a line each before they throw; silence them so the
// fuzzer's own reports stay readable (sanitizer reports bypass std::cerr).
inline void SilenceEngineLog() { std::cerr.rdbuf(nullptr); }

// The start-up of a target that needs nothing else.
#define HARKLO_FUZZ_QUIET_START                         \
  extern "C" int LLVMFuzzerInitialize(int*, char***) { \
    SilenceEngineLog();                                \
    return 0;                                          \
  }

#endif  // TESTS_HOTWORD_FUZZ_FUZZ_COMMON_H_
