// Synthetic signals and measurements for the front-end tests.
#ifndef TESTS_HOTWORD_FRONTEND_NS_SIGNALS_H_
#define TESTS_HOTWORD_FRONTEND_NS_SIGNALS_H_

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace fe_test {

// The seed fixes the sequence, so a test sees the same noise on every run with a given standard
// library.
inline std::vector<double> WhiteNoise(size_t n, double sigma, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> dist(0.0, sigma);
  std::vector<double> v(n);
  for (auto& x : v) x = dist(gen);
  return v;
}

inline std::vector<double> Tone(size_t n, double amp, double hz, double rate = 16000) {
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = amp * std::sin(2 * M_PI * hz * i / rate);
  return v;
}

inline std::vector<int16_t> ToInt16(const std::vector<double>& v) {
  std::vector<int16_t> out(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    double x = std::round(v[i]);
    // Clamping comes before the cast because converting an out-of-range double to int16_t is
    // undefined; 40000 becomes 32767.
    out[i] = static_cast<int16_t>(x > 32767 ? 32767 : (x < -32768 ? -32768 : x));
  }
  return out;
}

inline double PowerDb(const std::vector<int16_t>& v, size_t from, size_t to) {
  double e = 0;
  for (size_t i = from; i < to; ++i) e += static_cast<double>(v[i]) * v[i];
  // Mean square over [from, to) in dB, so to must exceed from. A constant 100 gives 40 dB, and the
  // 1e-12 keeps silence finite at -120 dB.
  return 10 * std::log10(e / static_cast<double>(to - from) + 1e-12);
}

// Least-squares fit of a sinusoid of known frequency: returns its amplitude
// and writes the residual power (dB) to *residual_db.
inline double ToneAmplitude(const std::vector<int16_t>& v, size_t from, size_t to, double hz,
                            double* residual_db, double rate = 16000) {
  double c = 0, s = 0;
  for (size_t i = from; i < to; ++i) {
    c += v[i] * std::cos(2 * M_PI * hz * i / rate);
    s += v[i] * std::sin(2 * M_PI * hz * i / rate);
  }
  double len = static_cast<double>(to - from);
  // The mean of a squared sine is one half over whole cycles, hence the factor 2. The range should
  // span whole cycles, such as multiples of 16 samples for 1000 Hz at 16000.
  c *= 2 / len;
  s *= 2 / len;
  double e = 0;
  for (size_t i = from; i < to; ++i) {
    double r = v[i] - c * std::cos(2 * M_PI * hz * i / rate) - s * std::sin(2 * M_PI * hz * i / rate);
    e += r * r;
  }
  if (residual_db) *residual_db = 10 * std::log10(e / len + 1e-12);
  // Combining both parts makes the result independent of the tone's phase.
  return std::sqrt(c * c + s * s);
}

}  // namespace fe_test

#endif  // TESTS_HOTWORD_FRONTEND_NS_SIGNALS_H_
