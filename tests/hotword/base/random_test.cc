/*
 * Checks the uniform and Gaussian generators against known MT19937 outputs and, for the Gaussian,
 * against its moments over many draws; both sequences must still be unused when their test starts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "harklo-math.h"

namespace harklo {
namespace {

// The first outputs of MT19937 with the seed 5489 and its 10000th output.
TEST(Random, UniformIsMt19937TimesTwoToMinus32) {
  const unsigned expected[] = {3499211612u, 581869302u, 3890346734u,
                               3586334585u, 545404204u};
  for (unsigned e : expected) {
    EXPECT_EQ(RandomUniform(), static_cast<float>(e) * 0x1p-32f);
  }
  // Five outputs are consumed above, so draws 6 to 9999 are skipped here and the next one is the
  // 10000th.
  for (int i = 6; i < 10000; ++i) RandomUniform();
  EXPECT_EQ(RandomUniform(), static_cast<float>(4123659995u) * 0x1p-32f);
}

TEST(Random, GaussianPolarMethodFromItsOwnGenerator) {
  // The first pair: U1, U2 from 3499211612 and 581869302.
  const float u1 = static_cast<float>(3499211612u) * 0x1p-32f;
  const float u2 = static_cast<float>(581869302u) * 0x1p-32f;
  const float a = 2 * u1 - 1, b = 2 * u2 - 1, s = a * a + b * b;
  // Here a is about 0.629, b about -0.729 and s about 0.928, so the first pair is accepted without
  // a redraw.
  ASSERT_LT(s, 1.0f);
  EXPECT_FLOAT_EQ(RandomGaussian(), b * std::sqrt(-2 * std::log(s) / s));
  double sum = 0, sum2 = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const double g = RandomGaussian();
    sum += g;
    sum2 += g * g;
  }
  EXPECT_NEAR(sum / n, 0.0, 0.05);
  EXPECT_NEAR(sum2 / n, 1.0, 0.05);
}

}  // namespace
}  // namespace harklo
