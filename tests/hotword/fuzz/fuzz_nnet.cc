// Network reader and, for networks it accepts, the streamed computation over
// a few chunks and the flush.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz-common.h"
#include "nnet-lib.h"

HARKLO_FUZZ_QUIET_START

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool binary = data[0] & 1;
  const bool pad = !(data[0] & 2);
  const int chunk = 1 + (data[0] >> 2) % 8;
  std::istringstream is(
      std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  harklo::Nnet net(pad);
  try {
    net.Read(binary, &is);
  } catch (const std::runtime_error&) {
    return 0;
  }
  // Keep the work small: the reader's limits are what is being tested.
  if (net.InputDim() > 64 || net.LeftContext() + net.RightContext() > 64) {
    return 0;
  }
  for (int i = 0; i < net.NumComponents(); ++i) {
    if (net.GetComponent(i).OutputDim() > 4096) return 0;
  }
  try {
    harklo::Matrix in(chunk, net.InputDim()), out;
    in.SetRandomUniform();
    std::vector<harklo::FrameInfo> infos(chunk), out_infos;
    for (int round = 0; round < 3; ++round) {
      net.Compute(in, infos, &out, &out_infos);
      if (static_cast<size_t>(out.NumRows()) != out_infos.size()) __builtin_trap();
    }
    net.FlushOutput(in, infos, &out, &out_infos);
    if (static_cast<size_t>(out.NumRows()) != out_infos.size()) __builtin_trap();
  } catch (const std::runtime_error&) {
  }
  return 0;
}
