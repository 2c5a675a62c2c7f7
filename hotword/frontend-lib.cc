/*
 * Provides the integer arithmetic for fixed-point audio processing: saturation, normalisation,
 * scaling, square root, division, complex FFT, halving of the sample rate and exponentials.
 * Intermediate results are mostly formed in 32 or 64 bits and then shifted or clamped back to the
 * narrower result. For a transform, the caller first reorders the data with TSpl_ComplexBitReverse
 * and then calls the forward or inverse FFT, both of which run FftStage once per stage on the same
 * array. The routines keep no state of their own; the decimator's filter memory belongs to the
 * caller.
 */
#include "frontend-lib.h"

#include <cstdlib>

// The peaks are 32767 and -32767, so a factor of one is represented as 32767 / 32768 and negating
// an entry still fits 16 bits. Entry 128, an eighth of a turn, is 23170, or about 0.7071.
const int16_t TSpl_kSinTable1024[1024] = {
    0, 201, 402, 603, 804, 1005, 1206, 1407, 1608, 1809, 2009, 2210,
    2410, 2611, 2811, 3012, 3212, 3412, 3612, 3811, 4011, 4210, 4410, 4609,
    4808, 5007, 5205, 5404, 5602, 5800, 5998, 6195, 6393, 6590, 6786, 6983,
    7179, 7375, 7571, 7767, 7962, 8157, 8351, 8545, 8739, 8933, 9126, 9319,
    9512, 9704, 9896, 10087, 10278, 10469, 10659, 10849, 11039, 11228, 11417, 11605,
    11793, 11980, 12167, 12353, 12539, 12725, 12910, 13094, 13279, 13462, 13645, 13828,
    14010, 14191, 14372, 14553, 14732, 14912, 15090, 15269, 15446, 15623, 15800, 15976,
    16151, 16325, 16499, 16673, 16846, 17018, 17189, 17360, 17530, 17700, 17869, 18037,
    18204, 18371, 18537, 18703, 18868, 19032, 19195, 19357, 19519, 19680, 19841, 20000,
    20159, 20317, 20475, 20631, 20787, 20942, 21096, 21250, 21403, 21554, 21705, 21856,
    22005, 22154, 22301, 22448, 22594, 22739, 22884, 23027, 23170, 23311, 23452, 23592,
    23731, 23870, 24007, 24143, 24279, 24413, 24547, 24680, 24811, 24942, 25072, 25201,
    25329, 25456, 25582, 25708, 25832, 25955, 26077, 26198, 26319, 26438, 26556, 26674,
    26790, 26905, 27019, 27133, 27245, 27356, 27466, 27575, 27683, 27790, 27896, 28001,
    28105, 28208, 28310, 28411, 28510, 28609, 28706, 28803, 28898, 28992, 29085, 29177,
    29268, 29358, 29447, 29534, 29621, 29706, 29791, 29874, 29956, 30037, 30117, 30195,
    30273, 30349, 30424, 30498, 30571, 30643, 30714, 30783, 30852, 30919, 30985, 31050,
    31113, 31176, 31237, 31297, 31356, 31414, 31470, 31526, 31580, 31633, 31685, 31736,
    31785, 31833, 31880, 31926, 31971, 32014, 32057, 32098, 32137, 32176, 32213, 32250,
    32285, 32318, 32351, 32382, 32412, 32441, 32469, 32495, 32521, 32545, 32567, 32589,
    32609, 32628, 32646, 32663, 32678, 32692, 32705, 32717, 32728, 32737, 32745, 32752,
    32757, 32761, 32765, 32766, 32767, 32766, 32765, 32761, 32757, 32752, 32745, 32737,
    32728, 32717, 32705, 32692, 32678, 32663, 32646, 32628, 32609, 32589, 32567, 32545,
    32521, 32495, 32469, 32441, 32412, 32382, 32351, 32318, 32285, 32250, 32213, 32176,
    32137, 32098, 32057, 32014, 31971, 31926, 31880, 31833, 31785, 31736, 31685, 31633,
    31580, 31526, 31470, 31414, 31356, 31297, 31237, 31176, 31113, 31050, 30985, 30919,
    30852, 30783, 30714, 30643, 30571, 30498, 30424, 30349, 30273, 30195, 30117, 30037,
    29956, 29874, 29791, 29706, 29621, 29534, 29447, 29358, 29268, 29177, 29085, 28992,
    28898, 28803, 28706, 28609, 28510, 28411, 28310, 28208, 28105, 28001, 27896, 27790,
    27683, 27575, 27466, 27356, 27245, 27133, 27019, 26905, 26790, 26674, 26556, 26438,
    26319, 26198, 26077, 25955, 25832, 25708, 25582, 25456, 25329, 25201, 25072, 24942,
    24811, 24680, 24547, 24413, 24279, 24143, 24007, 23870, 23731, 23592, 23452, 23311,
    23170, 23027, 22884, 22739, 22594, 22448, 22301, 22154, 22005, 21856, 21705, 21554,
    21403, 21250, 21096, 20942, 20787, 20631, 20475, 20317, 20159, 20000, 19841, 19680,
    19519, 19357, 19195, 19032, 18868, 18703, 18537, 18371, 18204, 18037, 17869, 17700,
    17530, 17360, 17189, 17018, 16846, 16673, 16499, 16325, 16151, 15976, 15800, 15623,
    15446, 15269, 15090, 14912, 14732, 14553, 14372, 14191, 14010, 13828, 13645, 13462,
    13279, 13094, 12910, 12725, 12539, 12353, 12167, 11980, 11793, 11605, 11417, 11228,
    11039, 10849, 10659, 10469, 10278, 10087, 9896, 9704, 9512, 9319, 9126, 8933,
    8739, 8545, 8351, 8157, 7962, 7767, 7571, 7375, 7179, 6983, 6786, 6590,
    6393, 6195, 5998, 5800, 5602, 5404, 5205, 5007, 4808, 4609, 4410, 4210,
    4011, 3811, 3612, 3412, 3212, 3012, 2811, 2611, 2410, 2210, 2009, 1809,
    1608, 1407, 1206, 1005, 804, 603, 402, 201, 0, -201, -402, -603,
    -804, -1005, -1206, -1407, -1608, -1809, -2009, -2210, -2410, -2611, -2811, -3012,
    -3212, -3412, -3612, -3811, -4011, -4210, -4410, -4609, -4808, -5007, -5205, -5404,
    -5602, -5800, -5998, -6195, -6393, -6590, -6786, -6983, -7179, -7375, -7571, -7767,
    -7962, -8157, -8351, -8545, -8739, -8933, -9126, -9319, -9512, -9704, -9896, -10087,
    -10278, -10469, -10659, -10849, -11039, -11228, -11417, -11605, -11793, -11980, -12167, -12353,
    -12539, -12725, -12910, -13094, -13279, -13462, -13645, -13828, -14010, -14191, -14372, -14553,
    -14732, -14912, -15090, -15269, -15446, -15623, -15800, -15976, -16151, -16325, -16499, -16673,
    -16846, -17018, -17189, -17360, -17530, -17700, -17869, -18037, -18204, -18371, -18537, -18703,
    -18868, -19032, -19195, -19357, -19519, -19680, -19841, -20000, -20159, -20317, -20475, -20631,
    -20787, -20942, -21096, -21250, -21403, -21554, -21705, -21856, -22005, -22154, -22301, -22448,
    -22594, -22739, -22884, -23027, -23170, -23311, -23452, -23592, -23731, -23870, -24007, -24143,
    -24279, -24413, -24547, -24680, -24811, -24942, -25072, -25201, -25329, -25456, -25582, -25708,
    -25832, -25955, -26077, -26198, -26319, -26438, -26556, -26674, -26790, -26905, -27019, -27133,
    -27245, -27356, -27466, -27575, -27683, -27790, -27896, -28001, -28105, -28208, -28310, -28411,
    -28510, -28609, -28706, -28803, -28898, -28992, -29085, -29177, -29268, -29358, -29447, -29534,
    -29621, -29706, -29791, -29874, -29956, -30037, -30117, -30195, -30273, -30349, -30424, -30498,
    -30571, -30643, -30714, -30783, -30852, -30919, -30985, -31050, -31113, -31176, -31237, -31297,
    -31356, -31414, -31470, -31526, -31580, -31633, -31685, -31736, -31785, -31833, -31880, -31926,
    -31971, -32014, -32057, -32098, -32137, -32176, -32213, -32250, -32285, -32318, -32351, -32382,
    -32412, -32441, -32469, -32495, -32521, -32545, -32567, -32589, -32609, -32628, -32646, -32663,
    -32678, -32692, -32705, -32717, -32728, -32737, -32745, -32752, -32757, -32761, -32765, -32766,
    -32767, -32766, -32765, -32761, -32757, -32752, -32745, -32737, -32728, -32717, -32705, -32692,
    -32678, -32663, -32646, -32628, -32609, -32589, -32567, -32545, -32521, -32495, -32469, -32441,
    -32412, -32382, -32351, -32318, -32285, -32250, -32213, -32176, -32137, -32098, -32057, -32014,
    -31971, -31926, -31880, -31833, -31785, -31736, -31685, -31633, -31580, -31526, -31470, -31414,
    -31356, -31297, -31237, -31176, -31113, -31050, -30985, -30919, -30852, -30783, -30714, -30643,
    -30571, -30498, -30424, -30349, -30273, -30195, -30117, -30037, -29956, -29874, -29791, -29706,
    -29621, -29534, -29447, -29358, -29268, -29177, -29085, -28992, -28898, -28803, -28706, -28609,
    -28510, -28411, -28310, -28208, -28105, -28001, -27896, -27790, -27683, -27575, -27466, -27356,
    -27245, -27133, -27019, -26905, -26790, -26674, -26556, -26438, -26319, -26198, -26077, -25955,
    -25832, -25708, -25582, -25456, -25329, -25201, -25072, -24942, -24811, -24680, -24547, -24413,
    -24279, -24143, -24007, -23870, -23731, -23592, -23452, -23311, -23170, -23027, -22884, -22739,
    -22594, -22448, -22301, -22154, -22005, -21856, -21705, -21554, -21403, -21250, -21096, -20942,
    -20787, -20631, -20475, -20317, -20159, -20000, -19841, -19680, -19519, -19357, -19195, -19032,
    -18868, -18703, -18537, -18371, -18204, -18037, -17869, -17700, -17530, -17360, -17189, -17018,
    -16846, -16673, -16499, -16325, -16151, -15976, -15800, -15623, -15446, -15269, -15090, -14912,
    -14732, -14553, -14372, -14191, -14010, -13828, -13645, -13462, -13279, -13094, -12910, -12725,
    -12539, -12353, -12167, -11980, -11793, -11605, -11417, -11228, -11039, -10849, -10659, -10469,
    -10278, -10087, -9896, -9704, -9512, -9319, -9126, -8933, -8739, -8545, -8351, -8157,
    -7962, -7767, -7571, -7375, -7179, -6983, -6786, -6590, -6393, -6195, -5998, -5800,
    -5602, -5404, -5205, -5007, -4808, -4609, -4410, -4210, -4011, -3811, -3612, -3412,
    -3212, -3012, -2811, -2611, -2410, -2210, -2009, -1809, -1608, -1407, -1206, -1005,
    -804, -603, -402, -201,
};

// Clamps instead of wrapping: 40000 becomes 32767, while a bare cast would typically turn it into
// -25536.
int16_t TSpl_SatW32ToW16(int32_t a) {
  if (a > 32767) return 32767;
  if (a < -32768) return -32768;
  return static_cast<int16_t>(a);
}

// The limits are tested at full width. Narrowing to 32 bits first would turn 2^32 + 5 into 5
// instead of 32767.
int16_t TSpl_SatW64ToW16(int64_t a) {
  if (a > 32767) return 32767;
  if (a < -32768) return -32768;
  return static_cast<int16_t>(a);
}

int32_t TSpl_SatW64ToW32(int64_t a) {
  if (a > INT32_MAX) return INT32_MAX;
  if (a < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(a);
}

// The sum is formed in 32 bits, where two 16-bit values can't overflow; 30000 + 10000 gives 32767.
int16_t TSpl_AddSatW16(int16_t a, int16_t b) {
  return TSpl_SatW32ToW16(static_cast<int32_t>(a) + b);
}

// Gives the position of the highest set bit, counted from 1: 0 gives 0, 255 gives 8 and 256 gives
// 9.
int16_t TSpl_GetSizeInBits(uint32_t a) {
  int16_t bits = 0;
  while (a != 0) {
    ++bits;
    a >>= 1;
  }
  return bits;
}

// Number of left shifts that bring the highest set bit to bit 31, so 1 gives 31. Zero has no such
// bit and gives 0, the same answer as a value that is already normalised.
int16_t TSpl_NormU32(uint32_t a) {
  if (a == 0) return 0;
  return static_cast<int16_t>(32 - TSpl_GetSizeInBits(a));
}

// Number of left shifts that fill the 31 value bits without changing the sign. 1 gives 30 and -1
// gives 31, since -1 can be shifted all the way to INT32_MIN.
int16_t TSpl_NormW32(int32_t a) {
  if (a == 0) return 0;
  // A negative value normalises like its one's complement.
  uint32_t m = a < 0 ? ~static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
  return static_cast<int16_t>(31 - TSpl_GetSizeInBits(m));
}

// Same rule as TSpl_NormW32 with 15 value bits: 1 gives 14, 16384 gives 0 and -1 gives 15.
int16_t TSpl_NormW16(int16_t a) {
  if (a == 0) return 0;
  uint32_t m = a < 0 ? static_cast<uint32_t>(~static_cast<int32_t>(a)) : static_cast<uint32_t>(a);
  return static_cast<int16_t>(15 - TSpl_GetSizeInBits(m));
}

int16_t TSpl_MaxAbsValueW16(const int16_t* v, int n) {
  if (v == nullptr || n <= 0) return 0;
  int32_t best = 0;
  for (int i = 0; i < n; ++i) {
    // Widened first, because 32768, the magnitude of -32768, doesn't fit 16 bits.
    int32_t a = std::abs(static_cast<int32_t>(v[i]));
    if (a > best) best = a;
  }
  return TSpl_SatW32ToW16(best);  // |-32768| is reported as 32767
}

int16_t TSpl_MaxValueW16(const int16_t* v, int n) {
  // Empty or null input gives the lowest 16-bit value, so it can't win a later maximum against
  // real data.
  if (v == nullptr || n <= 0) return -32768;
  int16_t best = v[0];
  for (int i = 1; i < n; ++i)
    if (v[i] > best) best = v[i];
  return best;
}

int16_t TSpl_GetScalingSquare(const int16_t* v, int n, int times) {
  // Design: the shift is the smallest one that keeps times * max^2 within a
  // signed 32-bit value, computed exactly in 64 bits.
  int64_t m = TSpl_MaxAbsValueW16(v, n);
  // A count of zero or less is treated as 1. With a peak of 20000 and times = 160 the total is
  // 6.4e10; a shift of 4 leaves 4e9, still too large, so the result is 5, leaving 2e9.
  int64_t total = m * m * (times > 0 ? times : 1);
  int16_t s = 0;
  while ((total >> s) > INT32_MAX) ++s;
  return s;
}

int32_t TSpl_SqrtLocal(int32_t a) {
  // Design: a in Q31 within [0.5, 1) is written 1 + x with x in [-0.5, 0);
  // sqrt(1 + x) ~ 1 + x/2 - x^2/8 + x^3/16 - 5x^4/128 + 7x^5/256, in Q15,
  // and the result is returned in Q31 (a * 2^31 scaled by sqrt(2^31)).
  int32_t x = static_cast<int32_t>((static_cast<int64_t>(a) - INT32_MAX - 1) >> 16);  // Q15
  // Each product of two Q15 numbers is shifted back by 15, so all powers of x stay in Q15.
  int64_t x2 = (static_cast<int64_t>(x) * x) >> 15;
  int64_t x3 = (x2 * x) >> 15;
  int64_t x4 = (x3 * x) >> 15;
  int64_t x5 = (x4 * x) >> 15;
  // For a = 2^30, x is -16384 and the terms give 32768 - 8192 - 1024 - 256 - 80 - 28 = 23188, or
  // 0.7076 against the exact 0.7071.
  int64_t y = 32768 + (x >> 1) - (x2 >> 3) + (x3 >> 4) - ((5 * x4) >> 7) + ((7 * x5) >> 8);
  // x is at most -1, which keeps y at or below 32767; a y of 32768 would overflow here.
  return static_cast<int32_t>(y << 16);
}

int32_t TSpl_Sqrt(int32_t a) {
  // Zero must leave here, as it can't be normalised into [0.5, 1); negative input also yields 0.
  if (a <= 0) return 0;
  // Normalise to v = (a << s) / 2^31 in [0.5, 1): for even s,
  // sqrt(a) = sqrt(v) * 2^15.5 / 2^(s/2); for odd s, sqrt(v) * 2^15 / 2^((s-1)/2).
  int16_t s = TSpl_NormW32(a);
  int64_t r = TSpl_SqrtLocal(static_cast<int32_t>(static_cast<int64_t>(a) << s));  // Q31
  const int64_t kSqrt2Q30 = 1518500250;
  int shift;
  if ((s & 1) == 0) {
    // An even shift leaves a factor of sqrt(2) over, since 2^15.5 isn't a whole power of two. Both
    // factors are below 2^31, so the product fits 64 bits.
    r = (r * kSqrt2Q30) >> 30;
    shift = 16 + s / 2;
  } else {
    shift = 16 + (s - 1) / 2;
  }
  // Adding half the divisor rounds to nearest. For a = 16, s is 26, the scaled root divided by
  // 2^29 is about 4.003, and the result is 4.
  return static_cast<int32_t>((r + (int64_t{1} << (shift - 1))) >> shift);
}

uint32_t TSpl_DivU32U16(uint32_t a, uint16_t b) {
  // A zero divisor yields the largest unsigned value instead of a division fault.
  if (b == 0) return 0xFFFFFFFFu;
  return a / b;
}

// A zero divisor gives INT32_MAX whatever the sign of a. Other quotients are truncated toward
// zero, so -7 / 2 gives -3.
int32_t TSpl_DivW32W16(int32_t a, int16_t b) {
  if (b == 0) return INT32_MAX;
  return static_cast<int32_t>(static_cast<int64_t>(a) / b);
}

int16_t TSpl_DivW32W16ResW16(int32_t a, int16_t b) {
  if (b == 0) return 32767;
  // The quotient is clamped, so 100000 / 2 gives 32767.
  return TSpl_SatW64ToW16(static_cast<int64_t>(a) / b);
}

int32_t TSpl_Energy(const int16_t* v, int n, int* scale) {
  // Design: the exact sum is formed in 64 bits and shifted by the smallest
  // amount that brings it within a signed 32-bit value.
  int64_t sum = 0;
  // One square is at most 2^30 and fits 32 bits; the running sum may not, so it is held in 64.
  for (int i = 0; i < n; ++i) sum += static_cast<int32_t>(v[i]) * v[i];
  int s = 0;
  while ((sum >> s) > INT32_MAX) ++s;
  // The true sum is about the result times 2^s. For 160 samples of 10000 the sum is 1.6e10, s is 3
  // and the result 2e9. Callers that don't need the scale may pass null.
  if (scale != nullptr) *scale = s;
  return static_cast<int32_t>(sum >> s);
}

// Reorders 2^stages complex values in place, stored as alternating real and imaginary parts. j
// tracks the bit-reversed form of i; with stages = 3, element 1 trades places with 4 and 3 with 6.
void TSpl_ComplexBitReverse(int16_t* z, int stages) {
  int n = 1 << stages;
  for (int i = 0, j = 0; i < n; ++i) {
    // Each pair is met twice, once from either side; swapping only when i < j stops the second
    // visit from undoing the first.
    if (i < j) {
      int16_t tr = z[2 * i], ti = z[2 * i + 1];
      z[2 * i] = z[2 * j];
      z[2 * i + 1] = z[2 * j + 1];
      z[2 * j] = tr;
      z[2 * j + 1] = ti;
    }
    // Adds one to j in reversed bit order: the carry starts at the top bit and moves down,
    // clearing set bits until it finds a clear one.
    int bit = n >> 1;
    while (bit > 0 && (j & bit)) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
}

namespace {

// One radix-2 decimation-in-time pass over bit-reversed input; every butterfly
// output is shifted right by `shift` (rounded in mode 1). `sign` is -1 for the
// forward transform, +1 for the inverse.
void FftStage(int16_t* z, int n, int len, int sign, int shift, int mode) {
  int half = len >> 1;
  // Stride through the sine table: a stage with len = 8 uses every 128th entry. len must divide
  // 1024.
  int step = 1024 / len;
  for (int j = 0; j < half; ++j) {
    int idx = j * step;
    // Cosine is read a quarter turn ahead, and the mask wraps the index around the period.
    int32_t wr = TSpl_kSinTable1024[(idx + 256) & 1023];
    int32_t wi = sign * TSpl_kSinTable1024[idx];
    for (int i = j; i < n; i += len) {
      int k = i + half;
      int32_t xr = z[2 * k], xi = z[2 * k + 1];
      // Products in Q15, kept with one extra bit for rounding.
      int32_t tr = (wr * xr - wi * xi) >> 14;
      int32_t ti = (wr * xi + wi * xr) >> 14;
      // Doubled to match the extra bit kept in tr and ti; sh below removes that bit together with
      // the stage's shift.
      int32_t ur = static_cast<int32_t>(z[2 * i]) * 2;
      int32_t ui = static_cast<int32_t>(z[2 * i + 1]) * 2;
      int sh = shift + 1;
      // Half of the final divisor, which makes the shift round to nearest. Modes other than 1
      // round down.
      int32_t rnd = (mode == 1) ? (1 << (sh - 1)) : 0;
      z[2 * k] = TSpl_SatW32ToW16((ur - tr + rnd) >> sh);
      z[2 * k + 1] = TSpl_SatW32ToW16((ui - ti + rnd) >> sh);
      z[2 * i] = TSpl_SatW32ToW16((ur + tr + rnd) >> sh);
      z[2 * i + 1] = TSpl_SatW32ToW16((ui + ti + rnd) >> sh);
    }
  }
}

}  // namespace

int TSpl_ComplexFFT(int16_t* z, int stages, int mode) {
  // Design: input in bit-reversed order (see TSpl_ComplexBitReverse), output
  // in natural order, every stage halves the values so the result is DFT / N.
  if (stages < 1 || stages > 10) return -1;
  int n = 1 << stages;
  // Block length doubles from 2 to n, each stage combining pairs of blocks finished by the one
  // before. Halving per stage keeps the average: eight points of constant 1000 give about 1000 in
  // bin 0, not 8000.
  for (int len = 2; len <= n; len <<= 1) FftStage(z, n, len, -1, 1, mode);
  return 0;
}

int TSpl_ComplexIFFT(int16_t* z, int stages, int mode) {
  // Design: before each stage the peak decides the stage's shift (0 up to
  // 13573, 1 up to 27146, 2 up to 32767), since a butterfly can grow a value
  // by at most 1 + sqrt(2); the shifts are summed and returned.
  if (stages < 1 || stages > 10) return -1;
  int n = 1 << stages;
  int total = 0;
  for (int len = 2; len <= n; len <<= 1) {
    // The peak is taken over real and imaginary parts of the whole array, and the stage uses one
    // shift for all butterflies. Separate shifts would leave the elements on different scales.
    int16_t peak = TSpl_MaxAbsValueW16(z, 2 * n);
    int shift = 0;
    if (peak > 27146)
      shift = 2;
    else if (peak > 13573)
      shift = 1;
    FftStage(z, n, len, 1, shift, mode);
    total += shift;
  }
  // The unscaled inverse is about z times 2^total. As the forward transform already divided by N,
  // a round trip needs just this shift to recover the input level. The count is never negative, so
  // -1 is unambiguous.
  return total;
}

namespace {

// Cascade of three first-order all-pass sections
// y[n] = x[n-1] + c (x[n] - y[n-1]), Q16 coefficients; st[s] holds the last
// input of section s (the last output of section s-1), st[3] the last output.
int32_t AllPassChain(int32_t x, const int32_t* c, int32_t* st) {
  for (int s = 0; s < 3; ++s) {
    // st[s + 1] still holds this section's previous output here, because it is overwritten only in
    // the next pass or after the loop. Coefficients reach 60255, so the product needs 64 bits.
    int64_t y = st[s] + ((static_cast<int64_t>(c[s]) * (static_cast<int64_t>(x) - st[s + 1])) >> 16);
    st[s] = x;
    x = TSpl_SatW64ToW32(y);
  }
  st[3] = x;
  return x;
}

}  // namespace

void TSpl_DownsampleBy2(const int16_t* in, int n, int16_t* out, int32_t* state) {
  // Design: polyphase half-band decimator; the later sample of each pair
  // passes the chain (3284, 24441, 49528), the earlier one the chain
  // (12199, 37471, 60255), and the output is the mean of the two branches.
  // Samples are carried with 10 fractional bits; state[0..3] and state[4..7]
  // belong to the two chains.
  static const int32_t kUpper[3] = {3284, 24441, 49528};
  static const int32_t kLower[3] = {12199, 37471, 60255};
  // Steps in pairs and writes n / 2 samples; an odd last sample is ignored. Both inputs are read
  // before out[i >> 1] is written, so out may be the same array as in.
  for (int i = 0; i + 1 < n; i += 2) {
    int32_t up = AllPassChain(static_cast<int32_t>(in[i + 1]) * 1024, kUpper, state);
    int32_t lo = AllPassChain(static_cast<int32_t>(in[i]) * 1024, kLower, state + 4);
    int64_t sum = static_cast<int64_t>(up) + lo;
    // The shift by 11 removes the 10 fractional bits and halves the sum, with 1024 added for
    // rounding. For a settled input of constant 1000 both branches hold 1024000 and the output is
    // 1000.
    out[i >> 1] = TSpl_SatW64ToW16((sum + 1024) >> 11);
  }
}

// Computes 2^x for x in Q11 and returns Q16: x = 2048, meaning 1.0, gives 131072, meaning 2.0.
int32_t spx_exp2(int16_t x) {
  // The shift rounds down, so the fraction is never negative: x = -1024 splits into -1 and 0.5.
  int integer = x >> 11;
  if (integer > 14) return INT32_MAX;
  if (integer < -15) return 0;
  int32_t frac = (static_cast<int32_t>(x) - integer * 2048) * 8;  // Q14 fraction
  // Cubic approximation of 2 to the fraction, evaluated in Q14 from the innermost term outwards.
  int32_t p = 16384 + ((frac * (11356 + ((frac * (3726 + ((1301 * frac) >> 14))) >> 14))) >> 14);
  // The 2 converts Q14 to Q16. For x = -1024, p is 23156 and the shift is 1, giving 46312, or
  // about 0.7067.
  int shift = integer + 2;
  return shift >= 0 ? static_cast<int32_t>(static_cast<int64_t>(p) << shift) : (p >> -shift);
}

int32_t spx_exp(int16_t x) {
  if (x > 21290) return INT32_MAX;
  if (x < -21290) return 0;
  // Multiplies by log2(e), about 23637 / 16384, and uses the base-2 routine. x = 2048 becomes 2955
  // and yields 178048, or 2.7168 in Q16. The limits above keep the converted value within 16 bits.
  return spx_exp2(static_cast<int16_t>((23637 * static_cast<int32_t>(x) + 8192) >> 14));
}
