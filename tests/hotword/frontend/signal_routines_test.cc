/*
 * Pins the fixed-point signal routines at the points where integer arithmetic is most delicate:
 * zero divisors, saturation, normalising shifts and block energies. The approximated roots and
 * exponentials are compared with floating-point values within a tolerance. The transform and the
 * downsampler are driven with synthetic signals and judged by what comes out. The tests share no
 * state, and the downsampler's filter memory belongs to the caller and starts at zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "frontend-lib.h"

// A zero divisor gives the largest value of the result type, even for the negative numerator -5.
// Other quotients truncate toward zero: -100 / 7 is -14, not -15.
TEST(SignalRoutines, DivisionByZeroGivesFixedResults) {
  EXPECT_EQ(TSpl_DivU32U16(12345u, 0), 4294967295u);
  EXPECT_EQ(TSpl_DivW32W16(-5, 0), 2147483647);
  EXPECT_EQ(TSpl_DivW32W16ResW16(1000, 0), 32767);
  EXPECT_EQ(TSpl_DivU32U16(100u, 7), 14u);
  EXPECT_EQ(TSpl_DivW32W16(-100, 7), -14);
  EXPECT_EQ(TSpl_DivW32W16ResW16(-100, 7), -14);
}

TEST(SignalRoutines, SixteenBitQuotientSaturates) {
  // The true quotient, 666666, does not fit 16 bits, so it must stop at the limit instead of
  // losing its high bits.
  EXPECT_EQ(TSpl_DivW32W16ResW16(2000000, 3), 32767);
  EXPECT_EQ(TSpl_DivW32W16ResW16(-2000000, 3), -32768);
}

TEST(SignalRoutines, MaxAbsOfMostNegativeIsCapped) {
  const int16_t v[] = {5, -32768, 100};
  // The magnitude 32768 has no int16_t form, so 32767 stands in for it.
  EXPECT_EQ(TSpl_MaxAbsValueW16(v, 3), 32767);
  const int16_t w[] = {-7, 3, -2};
  EXPECT_EQ(TSpl_MaxAbsValueW16(w, 3), 7);
  EXPECT_EQ(TSpl_MaxValueW16(w, 3), 3);
}

TEST(SignalRoutines, AddSaturates) {
  EXPECT_EQ(TSpl_AddSatW16(30000, 10000), 32767);
  EXPECT_EQ(TSpl_AddSatW16(-30000, -10000), -32768);
  EXPECT_EQ(TSpl_AddSatW16(-3, 10), 7);
}

// A norm is the left shift that brings a value to full scale without changing its sign. 12345
// needs 14 bits, which leaves 31 - 14 = 17; zero has no such shift and is defined as 0.
TEST(SignalRoutines, Norms) {
  struct Case {
    int32_t a;
    int16_t w32;
  } cases[] = {{0, 0}, {1, 30}, {-1, 31}, {0x40000000, 0}, {0x3fffffff, 1}, {-0x40000000, 1},
               {INT32_MIN, 0}, {12345, 17}};
  for (const auto& c : cases) EXPECT_EQ(TSpl_NormW32(c.a), c.w32) << c.a;
  EXPECT_EQ(TSpl_NormW16(0), 0);
  EXPECT_EQ(TSpl_NormW16(1), 14);
  EXPECT_EQ(TSpl_NormW16(-32768), 0);
  EXPECT_EQ(TSpl_NormW16(16384), 0);
  EXPECT_EQ(TSpl_NormW16(8191), 2);
  EXPECT_EQ(TSpl_NormU32(0), 0);
  // With no sign bit to preserve, 1 can move 31 places here against 30 in the signed case.
  EXPECT_EQ(TSpl_NormU32(1), 31);
  EXPECT_EQ(TSpl_NormU32(0x80000000u), 0);
  EXPECT_EQ(TSpl_GetSizeInBits(0), 0);
  EXPECT_EQ(TSpl_GetSizeInBits(255), 8);
  EXPECT_EQ(TSpl_GetSizeInBits(0xffffffffu), 32);
}

TEST(SignalRoutines, EnergyOfFullScaleBlockDoesNotOverflow) {
  std::vector<int16_t> v(480, -32768);
  // Starting from -1 shows that the routine itself writes the shift.
  int scale = -1;
  int32_t e = TSpl_Energy(v.data(), 480, &scale);
  // 480 * 2^30 needs 39 bits: the smallest shift is 8.
  EXPECT_EQ(scale, 8);
  // Shifted by 8 the sum is 2013265920, which fits int32_t; a shift of 7 would give 4026531840.
  EXPECT_EQ(e, static_cast<int32_t>((int64_t{480} << 30) >> 8));
  const int16_t small[] = {3, -4};
  EXPECT_EQ(TSpl_Energy(small, 2, &scale), 25);
  EXPECT_EQ(scale, 0);
}

TEST(SignalRoutines, ScalingSquareKeepsProductsInRange) {
  std::vector<int16_t> v(160, 32767);
  int16_t s = TSpl_GetScalingSquare(v.data(), 160, 160);
  // The two bounds together demand the smallest sufficient shift. Here that is 7: the sum becomes
  // 1342095361, while a shift of 6 leaves 2684190722, above INT32_MAX.
  EXPECT_LE((int64_t{32767} * 32767 * 160) >> s, INT32_MAX);
  EXPECT_GT((int64_t{32767} * 32767 * 160) >> (s - 1), INT32_MAX);
  const int16_t z[] = {0, 0};
  EXPECT_EQ(TSpl_GetScalingSquare(z, 2, 100), 0);
}

TEST(SignalRoutines, SquareRootIsCloseToTheTrueRoot) {
  EXPECT_EQ(TSpl_Sqrt(0), 0);
  EXPECT_EQ(TSpl_Sqrt(-5), 0);
  EXPECT_EQ(TSpl_Sqrt(2147483647), 46341 - 1);
  // Grows by about half each step to cover the range in few cases; the 64-bit counter keeps a * 3
  // from overflowing near the top.
  for (int64_t a = 1000; a < INT32_MAX; a = a * 3 / 2 + 7) {
    double t = std::sqrt(static_cast<double>(a));
    EXPECT_NEAR(TSpl_Sqrt(static_cast<int32_t>(a)), t, 0.5 + t * 0.0015) << a;
  }
}

// Results are scaled so that 65536 means 1.0, and an argument step of 2048 is one unit of
// exponent. For spx_exp2, 30720 is 15 units, and 2^15 * 65536 is one more than int32_t holds, so
// the result is capped.
TEST(SignalRoutines, ExponentialsAtStatedPoints) {
  EXPECT_EQ(spx_exp(0), 65536);
  EXPECT_EQ(spx_exp(-180), 60004);
  EXPECT_EQ(spx_exp(-190), 59720);
  EXPECT_EQ(spx_exp(-720), 46076);
  EXPECT_EQ(spx_exp(21291), 2147483647);
  EXPECT_EQ(spx_exp(-21291), 0);
  EXPECT_EQ(spx_exp2(0), 65536);
  EXPECT_EQ(spx_exp2(2048), 131072);
  EXPECT_EQ(spx_exp2(30720), 2147483647);
  EXPECT_EQ(spx_exp2(-30721), 0);
  EXPECT_GT(spx_exp2(30719), 0);
  // e^(x/2048) within 0.1% across the range.
  for (int x = -20000; x <= 20000; x += 997) {
    double want = std::exp(x / 2048.0) * 65536.0;
    // The fixed 1.5 matters for small results: at x = -20000 the wanted value is about 3.8, where
    // 0.1% is far finer than one integer step.
    EXPECT_NEAR(spx_exp(static_cast<int16_t>(x)), want, want * 1e-3 + 1.5) << x;
  }
}

TEST(SignalRoutines, FftOfCosineHitsItsBins) {
  const int stages = 8, n = 256;
  std::vector<int16_t> z(2 * n);
  for (int i = 0; i < n; ++i) {
    // Real and imaginary parts alternate, so bin k is found at 2k and 2k + 1.
    z[2 * i] = static_cast<int16_t>(std::lround(16000 * std::cos(2 * M_PI * 10 * i / n)));
    z[2 * i + 1] = 0;
  }
  std::vector<int16_t> orig = z;
  // The transform works in place on bit-reversed input, so this reordering has to precede it, and
  // again precedes the inverse below.
  TSpl_ComplexBitReverse(z.data(), stages);
  ASSERT_EQ(TSpl_ComplexFFT(z.data(), stages, 1), 0);
  // DFT / N: half the amplitude in bins 10 and 246, nothing elsewhere.
  EXPECT_NEAR(z[20], 8000, 8);
  EXPECT_NEAR(z[2 * 246], 8000, 8);
  for (int k = 0; k < n; ++k) {
    if (k != 10 && k != 246) {
      EXPECT_LE(std::abs(z[2 * k]) + std::abs(z[2 * k + 1]), 12) << k;
    }
  }
  TSpl_ComplexBitReverse(z.data(), stages);
  int scale = TSpl_ComplexIFFT(z.data(), stages, 1);
  EXPECT_GE(scale, 0);
  // The inverse reports how many halvings it applied; undoing them also magnifies the rounding
  // error, so the tolerance grows by the same factor.
  for (int i = 0; i < n; ++i) EXPECT_NEAR(z[2 * i] * (1 << scale), orig[2 * i], 40 * (1 << scale));
  // 2^11 points would need 2048 complex values and z holds 256, so the refusal must come before
  // any access.
  EXPECT_EQ(TSpl_ComplexFFT(z.data(), 11, 1), -1);
}

TEST(SignalRoutines, DownsamplerPassesLowAndStopsHighFrequencies) {
  auto rms = [](double f) {
    int32_t st[8] = {0};
    std::vector<int16_t> in(3200), out(1600);
    for (int i = 0; i < 3200; ++i) in[i] = static_cast<int16_t>(10000 * std::sin(2 * M_PI * f * i / 16000));
    TSpl_DownsampleBy2(in.data(), 3200, out.data(), st);
    double e = 0;
    // Only the second half is measured, after the filter has settled. An unchanged tone of
    // amplitude 10000 has an RMS of 10000 / sqrt(2), about 7071.
    for (int i = 800; i < 1600; ++i) e += static_cast<double>(out[i]) * out[i];
    return std::sqrt(e / 800);
  };
  EXPECT_NEAR(rms(500), 7071, 150);
  EXPECT_NEAR(rms(3000), 7071, 300);
  // The output rate is 8000, so 6000 Hz would fold to 2000 Hz and 7500 Hz to 500 Hz if the filter
  // let them through.
  EXPECT_LT(rms(6000), 100);
  EXPECT_LT(rms(7500), 100);
}

TEST(SignalRoutines, DownsamplerClipsFullScaleWithoutWrapping) {
  int32_t st[8] = {0};
  std::vector<int16_t> in(640), out(320);
  // Full-scale square wave with runs of 80 input samples, alternating in sign.
  for (int i = 0; i < 640; ++i) in[i] = ((i / 80) & 1) ? -32768 : 32767;
  TSpl_DownsampleBy2(in.data(), 640, out.data(), st);
  // Inside each run the output keeps the run's sign even where the filter
  // rings past full scale.
  for (int i = 0; i < 320; ++i) {
    // Output i corresponds to input 2i. The first 16 inputs of each run, 8 outputs, are skipped as
    // the transition between signs.
    int pos = (2 * i) % 80;
    if (pos < 16) continue;
    if (((2 * i) / 80) & 1) {
      EXPECT_LT(out[i], -25000) << i;
    } else {
      EXPECT_GT(out[i], 25000) << i;
    }
  }
}
