// Fixed-point signal routines shared by the noise suppressor, the
// late-reverberation suppressor and the automatic gain control.
#ifndef HOTWORD_FRONTEND_LIB_H_
#define HOTWORD_FRONTEND_LIB_H_

#include <cstdint>

// Sine over one full period in 1024 steps, Q15 (cos(x) is entry x + 256).
extern const int16_t TSpl_kSinTable1024[1024];

inline int16_t TSpl_SatW32ToW16(int32_t a) {
  return static_cast<int16_t>(a > 32767 ? 32767 : (a < -32768 ? -32768 : a));
}
inline int16_t TSpl_SatW64ToW16(int64_t a) {
  return static_cast<int16_t>(a > 32767 ? 32767 : (a < -32768 ? -32768 : a));
}
inline int32_t TSpl_SatW64ToW32(int64_t a) {
  return static_cast<int32_t>(a > INT32_MAX ? INT32_MAX : (a < INT32_MIN ? INT32_MIN : a));
}
inline int16_t TSpl_AddSatW16(int16_t a, int16_t b) {
  return TSpl_SatW32ToW16(static_cast<int32_t>(a) + b);
}
inline int16_t TSpl_GetSizeInBits(uint32_t a) {
  // __builtin_clz is undefined for 0, so zero needs its own branch.
  return static_cast<int16_t>(a == 0 ? 0 : 32 - __builtin_clz(a));
}
inline int16_t TSpl_NormU32(uint32_t a) {
  return static_cast<int16_t>(a == 0 ? 0 : __builtin_clz(a));
}
// A negative value normalises like its one's complement.
inline int16_t TSpl_NormW32(int32_t a) {
  // Zero gives 0, so callers that must tell it from a full-scale value have to test for it
  // themselves.
  if (a == 0) return 0;
  uint32_t m = a < 0 ? ~static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
  return static_cast<int16_t>(31 - TSpl_GetSizeInBits(m));
}
inline int16_t TSpl_NormW16(int16_t a) {
  if (a == 0) return 0;
  uint32_t m = a < 0 ? static_cast<uint32_t>(~static_cast<int32_t>(a)) : static_cast<uint32_t>(a);
  return static_cast<int16_t>(15 - TSpl_GetSizeInBits(m));
}
// Returns a right shift meant for each squared term when times of them are summed in 32 bits.
int16_t TSpl_GetScalingSquare(const int16_t* v, int n, int times);
int16_t TSpl_MaxAbsValueW16(const int16_t* v, int n);
int16_t TSpl_MaxValueW16(const int16_t* v, int n);
int32_t TSpl_SqrtLocal(int32_t a);
int32_t TSpl_Sqrt(int32_t a);
uint32_t TSpl_DivU32U16(uint32_t a, uint16_t b);
int32_t TSpl_DivW32W16(int32_t a, int16_t b);
int16_t TSpl_DivW32W16ResW16(int32_t a, int16_t b);
int32_t TSpl_Energy(const int16_t* v, int n, int* scale);
// Run this before either transform, with the same stages value; both expect bit-reversed input.
void TSpl_ComplexBitReverse(int16_t* z, int stages);
// Takes 1 to 10 stages, or 2 to 1024 complex points, and returns -1 without touching z outside
// that range. The inverse has the same limits.
int TSpl_ComplexFFT(int16_t* z, int stages, int mode);
int TSpl_ComplexIFFT(int16_t* z, int stages, int mode);
// state holds eight values that must be carried from one block to the next, or the filters restart
// at the boundary.
void TSpl_DownsampleBy2(const int16_t* in, int n, int16_t* out, int32_t* state);

// Both exponentials take Q11 and return Q16, saturating at INT32_MAX.
int32_t spx_exp2(int16_t x);
int32_t spx_exp(int16_t x);

#endif  // HOTWORD_FRONTEND_LIB_H_
