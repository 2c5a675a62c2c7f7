// Tokens, basic values and integer lists read from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz-common.h"
#include "harklo-io.h"

// Defines the fuzzer's start-up hook, which silences std::cerr.
HARKLO_FUZZ_QUIET_START

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The lowest bit picks text or binary and the other seven choose where the sequence of readers
  // starts; the stream gets the remaining bytes.
  const bool binary = data[0] & 1;
  const unsigned seed = data[0] >> 1;
  std::istringstream is(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  try {
    // The cap ends the loop even if some reads do not advance the stream.
    for (unsigned i = 0; i < 64 && is.good(); ++i) {
      std::string token;
      bool b;
      int n;
      float f;
      std::vector<int> list;
      // Since 5 and 8 share no factor, eight rounds visit all eight readers. Seed 0 gives 0, 5, 2,
      // 7, 4, 1, 6, 3.
      switch ((seed + i * 5) % 8) {
        case 0: harklo::ReadToken(binary, &token, &is); break;
        case 1: harklo::ExpectToken(binary, "<Nnet>", &is); break;
        case 2: harklo::PeekToken(binary, &is); break;
        case 3: harklo::ReadBasicType<bool>(binary, &b, &is); break;
        case 4: harklo::ReadBasicType<int>(binary, &n, &is); break;
        case 5: harklo::ReadBasicType<float>(binary, &f, &is); break;
        case 6: harklo::ReadIntegerVector<int>(binary, &list, &is); break;
        case 7:
          harklo::ExpectOneOrTwoTokens(binary, "<AffineComponent>",
                                       "<LinearParams>", &is);
          break;
      }
    }
  } catch (const std::runtime_error&) {
  }
  return 0;
}
