// Matrix and vector readers, both forms, plain, add and fixed-shape reads.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

#include "fuzz-common.h"
#include "matrix-wrapper.h"
#include "vector-wrapper.h"

HARKLO_FUZZ_QUIET_START

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte steers the run: 11 means binary, add and kind 2, the matrix view.
  const bool binary = data[0] & 1;
  const bool add = data[0] & 2;
  const int kind = (data[0] >> 2) % 4;
  std::istringstream is(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  try {
    if (kind == 0) {
      // An add read starts from a 2 by 3 matrix, a plain read from an empty one.
      harklo::Matrix m(add ? 2 : 0, add ? 3 : 0);
      m.Read(binary, add, &is);
      std::ostringstream os;
      m.Write(binary, &os);
    } else if (kind == 1) {
      harklo::Vector v(add ? 3 : 0);
      v.Read(binary, add, &is);
      std::ostringstream os;
      // Written in the opposite form to the one read, unlike the matrix above.
      v.Write(!binary, &os);
    } else if (kind == 2) {
      harklo::Matrix parent(4, 6);
      // The view uses the parent's storage, so the parent must outlive it and the read has to keep
      // to the view's shape.
      harklo::SubMatrix sub = parent.Range(1, 2, 1, 3);
      sub.Read(binary, add, &is);
    } else {
      harklo::Vector parent(8);
      harklo::SubVector sub = parent.Range(2, 3);
      sub.Read(binary, add, &is);
    }
  } catch (const std::runtime_error&) {
  }
  return 0;
}
