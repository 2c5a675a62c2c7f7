// Matrix operation kinds and the engine's random-number functions.
#ifndef HOTWORD_HARKLO_MATH_H_
#define HOTWORD_HARKLO_MATH_H_

namespace harklo {

// Values equal the CBLAS ones so they pass to BLAS unchanged.
enum MatrixTransposeType {
  kNoTranspose = 111,
  kTranspose = 112,
};

enum MatrixResizeType {
  kResizeZero = 0,
  kResizeUninitialized = 1,
  kResizeKeep = 2,
};

// One standard normal draw (polar method) from a process-wide MT19937
// generator seeded with 5489.
float RandomGaussian();

// One draw on [0, 1] from another process-wide MT19937 generator seeded
// with 5489.
float RandomUniform();

}  // namespace harklo

#endif  // HOTWORD_HARKLO_MATH_H_
