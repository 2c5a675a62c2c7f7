// Fixed-point signal routines shared by the noise suppressor, the
// late-reverberation suppressor and the automatic gain control.
#ifndef HOTWORD_FRONTEND_LIB_H_
#define HOTWORD_FRONTEND_LIB_H_

#include <cstdint>

// Sine over one full period in 1024 steps, Q15 (cos(x) is entry x + 256).
extern const int16_t TSpl_kSinTable1024[1024];

int16_t TSpl_SatW32ToW16(int32_t a);
int16_t TSpl_SatW64ToW16(int64_t a);
int32_t TSpl_SatW64ToW32(int64_t a);
int16_t TSpl_AddSatW16(int16_t a, int16_t b);
int16_t TSpl_GetSizeInBits(uint32_t a);
int16_t TSpl_NormW32(int32_t a);
int16_t TSpl_NormW16(int16_t a);
int16_t TSpl_NormU32(uint32_t a);
int16_t TSpl_GetScalingSquare(const int16_t* v, int n, int times);
int16_t TSpl_MaxAbsValueW16(const int16_t* v, int n);
int16_t TSpl_MaxValueW16(const int16_t* v, int n);
int32_t TSpl_SqrtLocal(int32_t a);
int32_t TSpl_Sqrt(int32_t a);
uint32_t TSpl_DivU32U16(uint32_t a, uint16_t b);
int32_t TSpl_DivW32W16(int32_t a, int16_t b);
int16_t TSpl_DivW32W16ResW16(int32_t a, int16_t b);
int32_t TSpl_Energy(const int16_t* v, int n, int* scale);
void TSpl_ComplexBitReverse(int16_t* z, int stages);
int TSpl_ComplexFFT(int16_t* z, int stages, int mode);
int TSpl_ComplexIFFT(int16_t* z, int stages, int mode);
void TSpl_DownsampleBy2(const int16_t* in, int n, int16_t* out, int32_t* state);

int32_t spx_exp2(int16_t x);
int32_t spx_exp(int16_t x);

#endif  // HOTWORD_FRONTEND_LIB_H_
