/*
 * Tests the noise suppressor on synthetic signals: how far it lowers noise, how well it keeps a
 * tone, and what dereverberation adds. Suppressor creates an instance, initialises it for a rate
 * and then sets mode and dereverberation, and its Run method processes a signal in 160-sample
 * blocks. The noise estimate builds up over time, so power is measured only after an initial
 * stretch. Output lags the input by 96 samples, which matters wherever the two are compared by
 * position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "noise_suppression_x.h"
#include "ns_signals.h"

namespace {

using fe_test::PowerDb;
using fe_test::ToInt16;

struct Suppressor {
  explicit Suppressor(int rate = 16000, int mode = 1, int dereverb = 0) {
    EXPECT_EQ(TNRx_Create(&inst), 0);
    // Initialisation must come before the settings, because it leaves dereverberation switched
    // off.
    EXPECT_EQ(TNRx_Init(inst, rate), 0);
    EXPECT_EQ(TNRx_set_policy(inst, mode), 0);
    EXPECT_EQ(TNRx_set_dereverb(inst, dereverb), 0);
  }
  ~Suppressor() { TNRx_Free(inst); }
  std::vector<int16_t> Run(const std::vector<int16_t>& in) {
    // Output starts as zeros, so a tail shorter than a block would stay silent.
    std::vector<int16_t> out(in.size());
    for (size_t b = 0; b + 160 <= in.size(); b += 160)
      EXPECT_EQ(TNRx_Process(inst, &in[b], nullptr, &out[b], nullptr, 0), 0);
    return out;
  }
  TNRxCoreState* inst = nullptr;
};

}  // namespace

TEST(NoiseSuppressor, EntryPointResults) {
  TNRxCoreState* inst = nullptr;
  ASSERT_EQ(TNRx_Create(&inst), 0);
  EXPECT_EQ(TNRx_Create(nullptr), -1);
  int16_t buf[160] = {0};
  EXPECT_EQ(TNRx_Process(inst, buf, nullptr, buf, nullptr, 0), -1);  // not initialised
  // A refused rate leaves the instance uninitialised, so processing still fails afterwards.
  EXPECT_EQ(TNRx_Init(inst, 22050), -1);
  EXPECT_EQ(TNRx_Process(inst, buf, nullptr, buf, nullptr, 0), -1);
  EXPECT_EQ(TNRx_Init(nullptr, 16000), -1);
  ASSERT_EQ(TNRx_Init(inst, 16000), 0);
  EXPECT_EQ(inst->dereverb_on, 0);
  EXPECT_EQ(TNRx_set_policy(inst, 4), -1);
  EXPECT_EQ(TNRx_set_policy(inst, -1), -1);
  EXPECT_EQ(TNRx_set_dereverb(inst, 1), 0);
  // A refused value leaves the earlier setting of 1 in place.
  EXPECT_EQ(TNRx_set_dereverb(inst, 2), -1);
  EXPECT_EQ(inst->dereverb_on, 1);
  EXPECT_EQ(TNRx_Process(inst, buf, nullptr, buf, nullptr, 7), 0);
  EXPECT_EQ(TNRx_Free(inst), 0);
}

TEST(NoiseSuppressor, AggressivenessTable) {
  Suppressor s;
  // The order of the rows matters: mode 0 comes after mode 3 and must still show the table of mode
  // 3, as it sets the other values but not the table.
  struct Row {
    int mode, bound, over, comp;
    const int16_t* table;
  } rows[] = {{1, 4096, 256, 1, kFactor2Aggressiveness1},
              {2, 2048, 282, 1, kFactor2Aggressiveness2},
              {3, 1475, 320, 1, kFactor2Aggressiveness3},
              {0, 8192, 256, 0, kFactor2Aggressiveness3}};  // mode 0 keeps the table
  for (const auto& r : rows) {
    ASSERT_EQ(TNRx_set_policy(s.inst, r.mode), 0);
    EXPECT_EQ(s.inst->denoise_bound, r.bound) << r.mode;
    EXPECT_EQ(s.inst->overdrive, r.over);
    EXPECT_EQ(s.inst->gain_map, r.comp);
    EXPECT_EQ(s.inst->factor2_table, r.table);
  }
}

TEST(NoiseSuppressor, UpperBandRates) {
  for (int rate : {32000, 48000}) {
    Suppressor s(rate);
    int16_t low[160] = {0};
    // The upper band has as many samples as the low band at 32 kHz and twice as many at 48 kHz.
    // Leaving it out is an error at both rates.
    std::vector<int16_t> high(rate == 48000 ? 320 : 160, 1000);
    EXPECT_EQ(TNRx_Process(s.inst, low, nullptr, low, nullptr, 0), -1) << rate;
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(TNRx_Process(s.inst, low, high.data(), low, high.data(), 0), 0);
    // The upper band is delayed, never amplified and never wrapped.
    for (int16_t v : high) {
      EXPECT_GE(v, 0);
      EXPECT_LE(v, 1000);
    }
  }
  Suppressor narrow(8000);
  EXPECT_EQ(narrow.inst->block_len, 80);
  EXPECT_EQ(narrow.inst->magn_len, 65);
}

TEST(NoiseSuppressor, LowersStationaryWhiteNoise) {
  auto noise = ToInt16(fe_test::WhiteNoise(16000 * 3, 1000, 7));
  struct Case {
    // Each mode has its own minimum: mode 3 has to remove at least 8 dB, mode 1 only 3 dB.
    int mode;
    double min_db;
  } cases[] = {{1, 3.0}, {3, 8.0}};
  for (const auto& c : cases) {
    Suppressor s(16000, c.mode);
    auto out = s.Run(noise);
    // The first second is left out, while the noise estimate is still forming.
    double drop = PowerDb(noise, 16000, noise.size()) - PowerDb(out, 16000, out.size());
    EXPECT_GE(drop, c.min_db) << "mode " << c.mode;
  }
}

TEST(NoiseSuppressor, KeepsToneAndRaisesItsSnr) {
  // A 1 kHz tone at 3 ... 20 dB SNR in white noise, in the stage's mode and
  // the strongest one.
  struct Case {
    int mode;
    double amp;
  } cases[] = {{1, 1500}, {1, 6000}, {1, 15000}, {3, 1500}, {3, 15000}};
  const size_t n = 16000 * 3;
  for (const auto& c : cases) {
    auto noise = fe_test::WhiteNoise(n, 1000, 11);
    auto tone = fe_test::Tone(n, c.amp, 1000);
    std::vector<double> mix(n);
    for (size_t i = 0; i < n; ++i) mix[i] = noise[i] + tone[i];
    auto in = ToInt16(mix);
    Suppressor s(16000, c.mode);
    auto out = s.Run(in);
    double res_in = 0, res_out = 0;
    double amp_in = fe_test::ToneAmplitude(in, 16000, n, 1000, &res_in);
    double amp_out = fe_test::ToneAmplitude(out, 16000, n, 1000, &res_out);
    // 1.5 dB allows the tone's amplitude to change by a factor between about 0.84 and 1.19.
    EXPECT_NEAR(20 * std::log10(amp_out / amp_in), 0.0, 1.5) << c.mode << " " << c.amp;
    // Dividing by the square root of 2 turns the sine's amplitude into its RMS value. The residual
    // is already in decibels, so the ratio becomes a subtraction.
    double snr_in = 20 * std::log10(amp_in / std::sqrt(2)) - res_in;
    double snr_out = 20 * std::log10(amp_out / std::sqrt(2)) - res_out;
    EXPECT_GE(snr_out - snr_in, 3.0) << c.mode << " " << c.amp;
  }
}

TEST(NoiseSuppressor, FollowsANoiseLevelIncrease) {
  // 1 s of faint noise, then 20 dB louder: the estimate catches up.
  const size_t n = 16000 * 4;
  auto base = fe_test::WhiteNoise(n, 1, 5);
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = base[i] * (i < 16000 ? 300 : 3000);
  auto in = ToInt16(x);
  Suppressor s(16000, 1);
  auto out = s.Run(in);
  // Only the last second is measured, which gives the estimate two seconds to follow the step at
  // sample 16000.
  EXPECT_GE(PowerDb(in, 48000, n) - PowerDb(out, 48000, n), 3.0);
}

TEST(NoiseSuppressor, ZeroInputGivesZeroOutput) {
  for (int mode = 0; mode <= 3; ++mode) {
    // Dereverberation is on as well, so both processing steps have to keep silence at exactly 0 in
    // all four modes.
    Suppressor s(16000, mode, 1);
    std::vector<int16_t> zeros(16000, 0);
    auto out = s.Run(zeros);
    for (int16_t v : out) ASSERT_EQ(v, 0);
  }
}

TEST(NoiseSuppressor, PassesSpeechLikeBurstsWithoutClipping) {
  // Full-scale bursts survive without wrap-around: output samples keep the
  // sign of the (delayed) input where the input is large.
  std::vector<double> x(16000);
  for (size_t i = 0; i < x.size(); ++i) {
    // The envelope changes every 1600 samples, or 100 ms, between 2 % and full scale.
    double env = ((i / 1600) % 2) ? 1.0 : 0.02;
    x[i] = 32767 * env * std::sin(2 * M_PI * 440 * i / 16000.0);
  }
  auto in = ToInt16(x);
  Suppressor s(16000, 3, 1);
  auto out = s.Run(in);
  // The input is compared with the output 96 samples later, so the loop ends 96 samples early.
  // Only samples above 30000 count: they lie near the crests, where a small phase shift cannot
  // change the sign.
  for (size_t i = 4000; i + 96 < in.size(); ++i)
    if (std::abs(in[i]) > 30000) {
      EXPECT_GT(in[i] * static_cast<int>(out[i + 96]), 0) << i;
    }
}

TEST(NoiseSuppressor, InstancesInterleavedMatchEachAlone) {
  auto a = ToInt16(fe_test::WhiteNoise(16000, 800, 1));
  auto tone = ToInt16(fe_test::Tone(16000, 3000, 700));
  // The two instances use different modes, so a factor table or bound shared between them would
  // show up as a difference from the lone runs.
  Suppressor sa(16000, 2, 1), sb(16000, 3, 1);
  std::vector<int16_t> oa(a.size()), ob(a.size());
  for (size_t b = 0; b < a.size(); b += 160) {
    TNRx_Process(sa.inst, &a[b], nullptr, &oa[b], nullptr, 0);
    TNRx_Process(sb.inst, &tone[b], nullptr, &ob[b], nullptr, 0);
  }
  Suppressor alone_a(16000, 2, 1), alone_b(16000, 3, 1);
  EXPECT_EQ(alone_a.Run(a), oa);
  EXPECT_EQ(alone_b.Run(tone), ob);
}

TEST(NoiseSuppressor, DereverberationLowersAnExponentialTail) {
  // A noise burst of 200 ms followed by an exponentially decaying tail
  // (60 dB in 500 ms) over a faint noise floor.
  const size_t n = 16000 * 2;
  auto src = fe_test::WhiteNoise(n, 1, 3);
  auto floor = fe_test::WhiteNoise(n, 20, 4);
  const size_t start = 8000, end = 11200;
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) {
    double env = 0;
    if (i >= start && i < end) env = 8000;
    // The exponent reaches -3 after 8000 samples, which is a factor of 1000, or 60 dB, in 500 ms.
    if (i >= end) env = 8000 * std::pow(10.0, -3.0 * (i - end) / 8000.0);
    x[i] = env * src[i] + floor[i];
  }
  auto in = ToInt16(x);
  // Both instances run in mode 0, so dereverberation is the only setting that differs and the
  // power difference can be put down to it.
  Suppressor off(16000, 0, 0), on(16000, 0, 1);
  auto y_off = off.Run(in);
  auto y_on = on.Run(in);
  // Over this stretch the tail falls from about 4010 to about 127 and so stays above the floor of
  // 20. Measuring later would compare mostly the noise floor.
  const size_t from = end + 800 + 96, to = end + 4800 + 96;  // 50 ... 300 ms, plus the latency
  EXPECT_GE(PowerDb(y_off, from, to) - PowerDb(y_on, from, to), 3.0);
}
