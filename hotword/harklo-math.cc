/*
 * Scales 32-bit Mersenne Twister output to floats; both public functions keep a static generator
 * of their own, so drawing from one never shifts the other's sequence.
 */
#include "harklo-math.h"

#include <cmath>
#include <random>

namespace harklo {

namespace {

constexpr float kTwoToMinus32 = 1.0f / 4294967296.0f;

float UniformFrom(std::mt19937* gen) {
  return static_cast<float>((*gen)()) * kTwoToMinus32;
}

}  // namespace

float RandomUniform() {
  static std::mt19937 gen(5489u);
  return UniformFrom(&gen);
}

float RandomGaussian() {
  static std::mt19937 gen(5489u);
  float a, b, s;
  do {
    a = 2.0f * UniformFrom(&gen) - 1.0f;
    b = 2.0f * UniformFrom(&gen) - 1.0f;
    s = a * a + b * b;
  } while (s > 1.0f || s == 0.0f);
  // Needs s > 0, hence the rejection of zero above.
  return b * std::sqrt(-2.0f * std::log(s) / s);
}

}  // namespace harklo
