/*
 * Exercises the gain control at two levels. Direct tests call the TAgc_ functions, which return 0
 * on success and -1 on refusal, and read or preset the state's fields to reach a situation in a
 * few frames. Signal tests go through the AGC_ wrapper, whose set-up calls report success as 1,
 * and judge the processed samples. In the tests that measure and then process a signal,
 * TAgc_AddMic comes before TAgc_Process for each frame, and samples are processed in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "agc.h"
#include "analog_agc.h"
#include "ns_signals.h"

namespace {

// Owns one state for the length of a scope, initialised with microphone levels 0 to 255. Tests
// reach through st to inspect or overwrite fields, so the state must not be freed by hand.
struct Agc {
  Agc(int16_t mode = kAgcModeAdaptiveDigital, uint32_t rate = 16000) {
    // The ASSERT_ macros return from the enclosing function and cannot be used in a constructor,
    // so a failure here is recorded and the test body still runs.
    EXPECT_EQ(TAgc_Create(&st), 0);
    EXPECT_EQ(TAgc_Init_org(st, 0, 255, mode, rate), 0);
  }
  ~Agc() { TAgc_Free(st); }
  TAgcState* st = nullptr;
};

// Runs a signal through a fresh front-end configured AGC (16 kHz, 160-sample
// frames, adaptive digital, level 2, power 12).
std::vector<int16_t> RunFrontendAgc(const std::vector<int16_t>& in) {
  int status = 0;
  AgcHandle* h = AGC_Init(16000, 160, 1, &status);
  EXPECT_EQ(status, 1);
  // The wrapper remembers the last level and power outside the handle, and setting one pairs it
  // with the remembered other. Setting both fixes the pair at 2 and 12 whatever an earlier test
  // left behind.
  EXPECT_EQ(AGC_SetPara(h, "AGC_Level", "2"), 1);
  EXPECT_EQ(AGC_SetPara(h, "AGC_Power", "12"), 1);
  std::vector<int16_t> out = in;
  // Only whole frames are processed; a tail shorter than 160 samples would stay in the result as
  // plain input.
  for (size_t b = 0; b + 160 <= out.size(); b += 160)
    AGC_Process(h, &out[b], nullptr, &out[b], nullptr, 1);
  AGC_Exit(h);
  return out;
}

// Peak level in dB relative to 32767, from sample `from` on, so a caller can leave out the time
// the gain needs to settle. The peak starts at 1 to keep the logarithm finite: silence gives about
// -90.3 dB.
double PeakDbfs(const std::vector<int16_t>& v, size_t from) {
  int peak = 1;
  for (size_t i = from; i < v.size(); ++i) peak = std::max(peak, std::abs(static_cast<int>(v[i])));
  return 20 * std::log10(peak / 32767.0);
}

}  // namespace

TEST(Agc, VersionText) {
  char text[16];
  // The fill leaves no zero byte in the buffer, so the string comparison also proves that the call
  // wrote the terminator. The text has 9 characters and needs 10 bytes, which makes 10 the
  // smallest accepted size and 9 a refusal.
  std::memset(text, 'x', sizeof(text));
  EXPECT_EQ(TAgc_Version(text, 10), 0);
  EXPECT_STREQ(text, "AGC 1.7.0");
  EXPECT_EQ(TAgc_Version(text, 9), -1);
  EXPECT_EQ(TAgc_Version(nullptr, 16), -1);
}

TEST(Agc, CreateAndInitialisationFailures) {
  EXPECT_EQ(TAgc_Create(nullptr), -1);
  TAgcState* st = nullptr;
  ASSERT_EQ(TAgc_Create(&st), 0);
  EXPECT_EQ(st->init_flag, 0);
  EXPECT_EQ(st->last_error, 0);
  // These values are accepted after initialisation in other tests, so the refusal can only come
  // from the missing initialisation.
  TAgcConfig cfg{3, 9, 1};
  EXPECT_EQ(TAgc_set_config(st, cfg), -1);
  EXPECT_EQ(st->last_error, kAgcUninitializedError);
  // Each row breaks one rule: minimum equal to maximum, minimum above maximum, a maximum of 2^26,
  // and a mode on either side of the valid range. The same state then initialises properly, so a
  // failed attempt does not spoil it.
  struct Case {
    int32_t min, max;
    int16_t mode;
  } bad[] = {{10, 10, 1}, {20, 10, 2}, {0, 0x04000000, 1}, {0, 255, 4}, {0, 255, -1}};
  for (const auto& c : bad) {
    EXPECT_EQ(TAgc_Init_org(st, c.min, c.max, c.mode, 16000), -1);
    EXPECT_NE(st->init_flag, kAgcInitMark);  // a failed initialisation is not marked done
  }
  EXPECT_EQ(TAgc_Init_org(st, 0, 255, 2, 16000), 0);
  EXPECT_EQ(st->init_flag, kAgcInitMark);
  TAgc_Free(st);
}

TEST(Agc, InitialisationDefaults) {
  Agc a;
  const TAgcState* st = a.st;
  EXPECT_EQ(st->config.target_level_dbfs, 5);
  EXPECT_EQ(st->config.compression_gain_db, 5);
  EXPECT_EQ(st->config.limiter_enable, 1);
  EXPECT_EQ(st->target_idx, 11);
  EXPECT_EQ(st->analog_target, 4 + 26 / 2);
  EXPECT_EQ(st->analog_target_level, 106606420);
  EXPECT_EQ(st->upper_limit, 134209540);
  EXPECT_EQ(st->lower_limit, 84680490);
  EXPECT_EQ(st->upper_secondary_limit, 337119110);
  EXPECT_EQ(st->lower_secondary_limit, 33711910);
  EXPECT_EQ(st->energy_lp_long, 106606420);
  EXPECT_EQ(st->mic_vol, 255);
  EXPECT_EQ(st->mic_ref, 255);
  EXPECT_EQ(st->mic_gain_idx, 255);
  // A quarter is added on top of the given maximum: 255 + (255 >> 2) = 255 + 63 = 318. The minimum
  // output follows from that sum: 3180 >> 8 = 12.
  EXPECT_EQ(st->max_level, 318);
  EXPECT_EQ(st->min_output, 12);
  EXPECT_EQ(st->ms_inner_change, 520);
  EXPECT_EQ(st->ms_outer_change, 340);
  EXPECT_EQ(st->vad_threshold, 400);
  EXPECT_EQ(st->energy_sum10, 1250);
  EXPECT_EQ(st->energy_lp_short, 16284);
  // Gains are fixed point with 16 fractional bits, so 65536 is a gain of 1.0.
  EXPECT_EQ(st->digital.gain, 65536);
  EXPECT_EQ(st->digital.capacitor_slow, 0);
  EXPECT_EQ(st->digital.capacitor_fast, 0);
  Agc analog(kAgcModeAdaptiveAnalog);
  EXPECT_EQ(analog.st->max_level, 255 + (255 >> 2));
  EXPECT_EQ(analog.st->min_output, ((318 * 10) >> 8));
}

TEST(Agc, FrontendSettingsGiveAnalogTarget34AndLimiterEntries) {
  Agc a;
  ASSERT_EQ(TAgc_set_config(a.st, TAgcConfig{2, 12, 1}), 0);
  EXPECT_EQ(a.st->analog_target, 34);
  EXPECT_EQ(TAgc_LimiterEntries(34), 13);
  // The same curve computed with the limiter off. Comparing against it isolates the limiter, which
  // may only lower the first 13 entries and must leave the other 19 untouched.
  int32_t open[32];
  ASSERT_EQ(TAgc_CalculateGainTable(open, 12, 2, 0, 34), 0);
  for (int i = 13; i < 32; ++i) EXPECT_EQ(a.st->digital.gain_table[i], open[i]) << i;
  for (int i = 0; i < 13; ++i) EXPECT_LE(a.st->digital.gain_table[i], open[i]) << i;
  // The table falls from the largest gain (quiet input) to below 1.0 (loud input).
  for (int i = 1; i < 32; ++i) EXPECT_GE(a.st->digital.gain_table[i], a.st->digital.gain_table[i - 1]);
  EXPECT_LT(a.st->digital.gain_table[0], 65536);
  // 34 dB is a factor of about 50, so the last entry lies near 3.28 million.
  EXPECT_NEAR(20 * std::log10(a.st->digital.gain_table[31] / 65536.0), 34.0, 0.5);
}

TEST(Agc, BadConfigurationKeepsThePreviousOne) {
  Agc a;
  ASSERT_EQ(TAgc_set_config(a.st, TAgcConfig{3, 9, 1}), 0);
  int32_t table[32];
  std::memcpy(table, a.st->digital.gain_table, sizeof(table));
  // Each row changes one value of the accepted 3, 9, 1. Target 32 and compression 192 are one
  // above the largest values, 31 and 191, which are accepted at the end of the test.
  struct Case {
    TAgcConfig cfg;
    int16_t error;
  } cases[] = {{{32, 9, 1}, kAgcBadParameterError},
               {{-1, 9, 1}, kAgcBadParameterError},
               {{3, 9, 2}, kAgcBadParameterError},
               {{3, 192, 1}, kAgcBadParameterError},
               {{3, -2, 1}, kAgcBadParameterError}};
  for (const auto& c : cases) {
    // Cleared before each call, so an error left by the previous row cannot satisfy the check.
    a.st->last_error = 0;
    EXPECT_EQ(TAgc_set_config(a.st, c.cfg), -1);
    EXPECT_EQ(a.st->last_error, c.error);
    EXPECT_EQ(a.st->config.target_level_dbfs, 3);
    EXPECT_EQ(a.st->config.compression_gain_db, 9);
    EXPECT_EQ(0, std::memcmp(table, a.st->digital.gain_table, sizeof(table)));
  }
  EXPECT_EQ(TAgc_set_config(a.st, TAgcConfig{31, 191, 0}), 0);  // table index 127
  EXPECT_EQ(TAgc_set_config(nullptr, TAgcConfig{3, 9, 1}), -1);
}

TEST(Agc, FixedDigitalModeRaisesGainByTarget) {
  Agc a(kAgcModeFixedDigital);
  ASSERT_EQ(TAgc_set_config(a.st, TAgcConfig{3, 9, 1}), 0);
  // The target is added to the requested compression, 9 + 3 = 12, and the stored configuration
  // holds the sum, not the 9 passed in.
  EXPECT_EQ(a.st->config.compression_gain_db, 12);
  EXPECT_EQ(a.st->analog_target, 12);
}

TEST(Agc, RefusesUnsupportedFrameShapes) {
  Agc a;
  std::vector<int16_t> buf(480, 0), high(960, 0);
  int32_t level = 0;
  uint8_t sat = 0;
  EXPECT_EQ(TAgc_AddMic(a.st, buf.data(), nullptr, 161), -1);
  EXPECT_EQ(TAgc_Process(a.st, buf.data(), nullptr, 161, buf.data(), nullptr, 0, &level, 0, &sat), -1);
  EXPECT_EQ(TAgc_AddMic(a.st, nullptr, nullptr, 160), -1);
  EXPECT_EQ(TAgc_AddMic(a.st, buf.data(), nullptr, 320), 0);
  // The accepted length depends on the rate: 160 samples fit 16 kHz but are refused at 48 kHz,
  // where 480 samples with a high band pass.
  Agc wide(kAgcModeAdaptiveDigital, 48000);
  EXPECT_EQ(TAgc_AddMic(wide.st, buf.data(), nullptr, 160), -1);
  EXPECT_EQ(TAgc_Process(wide.st, buf.data(), nullptr, 160, buf.data(), nullptr, 0, &level, 0, &sat), -1);
  EXPECT_EQ(TAgc_AddMic(wide.st, buf.data(), high.data(), 480), 0);
  EXPECT_EQ(TAgc_Process(wide.st, buf.data(), high.data(), 480, buf.data(), high.data(), 0, &level, 0, &sat), 0);
  TAgcDigitalState d;
  TAgc_InitDigital(&d, 2);
  EXPECT_EQ(TAgc_ProcessDigital(&d, buf.data(), nullptr, buf.data(), nullptr, 22050, 0), -1);
}

TEST(Agc, VirtualMicLeavesSamplesAndReports127) {
  Agc a;
  // 160 samples at 16 kHz are 10 ms, or four periods of 400 Hz: eight half waves with seven
  // crossings between them. That is enough for the frame not to count as low level, unlike the
  // silence below.
  auto tone = fe_test::ToInt16(fe_test::Tone(160, 3000, 400));  // 7 sign changes
  auto copy = tone;
  int32_t out = -1;
  EXPECT_EQ(TAgc_VirtualMic(a.st, tone.data(), nullptr, 160, 0, &out), 0);
  EXPECT_EQ(out, 127);
  EXPECT_EQ(tone, copy);
  EXPECT_EQ(a.st->mic_vol, 210);
  EXPECT_EQ(a.st->mic_ref, 0);
  EXPECT_EQ(a.st->mic_gain_idx, 127);
  EXPECT_EQ(a.st->low_level_signal, 0);
  std::vector<int16_t> silence(160, 0);
  EXPECT_EQ(TAgc_VirtualMic(a.st, silence.data(), nullptr, 160, 0, &out), 0);
  EXPECT_EQ(a.st->low_level_signal, 1);
  EXPECT_EQ(TAgc_VirtualMic(a.st, silence.data(), nullptr, 161, 0, &out), -1);
}

TEST(Agc, ZeroInputRaisesAnalogVolumeOnceThenGuards) {
  Agc a(kAgcModeAdaptiveAnalog);
  // Both stored levels match the level passed with the first frame, so the run starts from a
  // steady volume of 100.
  a.st->mic_vol = 100;
  a.st->last_in_mic_level = 100;
  a.st->first_call = 1;
  std::vector<int16_t> zeros(160, 0);
  int32_t level = 100;
  std::vector<int32_t> history;
  for (int f = 0; f < 1000; ++f) {  // 10 s
    ASSERT_EQ(TAgc_AddMic(a.st, zeros.data(), nullptr, 160), 0);
    uint8_t sat = 0;
    int32_t out = 0;
    ASSERT_EQ(TAgc_Process(a.st, zeros.data(), nullptr, 160, zeros.data(), nullptr, level, &out, 0, &sat), 0);
    // The returned level becomes the next frame's input, as if the device had applied the
    // requested volume.
    level = out;
    history.push_back(out);
  }
  EXPECT_EQ(history[49], 100);    // 500 ms of silence
  // Index 50 is the 51st frame, at 510 ms. The product is 109.96 and is cut to 109, not rounded.
  EXPECT_EQ(history[50], 109);    // passed 500 ms: 100 * 1126 / 1024
  EXPECT_EQ(history[50 + 799], 109);  // guarded for 8000 ms
  // About 1.5 s remain after the guard, long enough for a further raise.
  EXPECT_GT(history.back(), 109);
}

TEST(Agc, SilenceInAdaptiveDigitalModeSkipsTheAnalogStep) {
  int status = 0;
  AgcHandle* h = AGC_Init(16000, 160, 1, &status);
  ASSERT_NE(h, nullptr);
  std::vector<int16_t> zeros(160, 0);
  // One second of silence is twice the 500 ms after which adaptive-analog mode raises the volume,
  // so a counter that ran at all would show here.
  for (int f = 0; f < 100; ++f) AGC_Process(h, zeros.data(), nullptr, zeros.data(), nullptr, 1);
  EXPECT_EQ(h->agc->low_level_signal, 1);
  EXPECT_EQ(h->agc->ms_zero, 0);  // the zero-input counter never ran
  EXPECT_EQ(h->agc->ring_energy[0], 1000);
  for (int16_t v : zeros) EXPECT_EQ(v, 0);
  EXPECT_EQ(h->mic_level, 0);
  AGC_Exit(h);
}

TEST(Agc, TonesAreBroughtCloserTogetherWithoutWrapOrClip) {
  double lo = 0, hi = 0;
  for (double dbfs : {-50.0, -35.0, -20.0, -3.0}) {
    double amp = 32767 * std::pow(10, dbfs / 20);
    auto in = fe_test::ToInt16(fe_test::Tone(16000 * 2, amp, 1000));
    auto out = RunFrontendAgc(in);
    double level = PeakDbfs(out, 16000);
    if (dbfs == -50.0) lo = level;
    if (dbfs == -3.0) hi = level;
    int full = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      if (std::abs(static_cast<int>(out[i])) >= 32767) ++full;
      // Small samples are left out, as their sign says little about wrapping. The quietest tone
      // has an amplitude of about 104, so only its crests are compared.
      if (std::abs(in[i]) > 100) {
        EXPECT_GE(in[i] * static_cast<int>(out[i]), 0) << i;  // no wrap-around
      }
    }
    EXPECT_EQ(full, 0) << dbfs;
  }
  // The inputs span 47 dB, from -50 to -3. The outputs may span at most half of that, 23.5 dB, yet
  // the louder tone must stay the louder one.
  EXPECT_LE(hi - lo, 47.0 / 2);
  EXPECT_GT(hi - lo, 0.0);
}

TEST(Agc, LevelStepLeavesNoFullScaleRun) {
  const size_t n = 16000 * 2;
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) {
    // The level jumps by 44 dB halfway, from an amplitude of about 184 to about 29200, while the
    // gain is still set for the quiet part. The sine's phase runs on, so the jump is in amplitude
    // alone.
    double amp = i < n / 2 ? 32767 * std::pow(10, -45 / 20.0) : 32767 * std::pow(10, -1 / 20.0);
    x[i] = amp * std::sin(2 * M_PI * 440 * i / 16000.0);
  }
  auto out = RunFrontendAgc(fe_test::ToInt16(x));
  int run = 0, longest = 0;
  for (int16_t v : out) {
    // Counts neighbouring samples at either rail. A single one is tolerated; two in a row fail the
    // test.
    run = (v >= 32767 || v <= -32768) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_LE(longest, 1);
}

TEST(Agc, InstancesInterleavedMatchEachAlone) {
  auto a = fe_test::ToInt16(fe_test::WhiteNoise(16000, 2000, 5));
  auto b = fe_test::ToInt16(fe_test::Tone(16000, 500, 300));
  int status = 0;
  AgcHandle* ha = AGC_Init(16000, 160, 1, &status);
  AgcHandle* hb = AGC_Init(16000, 160, 1, &status);
  // The settings must equal those of RunFrontendAgc, which produces the reference outputs below.
  // Alternating the two handles frame by frame would reveal signal state shared between them.
  AGC_SetPara(ha, "AGC_Level", "2");
  AGC_SetPara(ha, "AGC_Power", "12");
  AGC_SetPara(hb, "AGC_Level", "2");
  AGC_SetPara(hb, "AGC_Power", "12");
  auto oa = a, ob = b;
  for (size_t i = 0; i < a.size(); i += 160) {
    AGC_Process(ha, &oa[i], nullptr, &oa[i], nullptr, 1);
    AGC_Process(hb, &ob[i], nullptr, &ob[i], nullptr, 1);
  }
  AGC_Exit(ha);
  AGC_Exit(hb);
  EXPECT_EQ(RunFrontendAgc(a), oa);
  EXPECT_EQ(RunFrontendAgc(b), ob);
}

namespace {

// An adaptive-analog instance (levels 0 ... 255, so the maximum level and
// its initial value are 318) 260 ms into speech, a frame whose millisecond
// peaks are far from silence and from saturation, at `volume`.
void SpeakingAt(Agc& a, int32_t volume) {
  TAgcState* st = a.st;
  // The stored levels must equal the volume later passed to AnalogStep, so that the step does not
  // start from a changed volume.
  st->mic_vol = st->last_in_mic_level = volume;
  st->first_call = 1;
  st->active_speech = 260;
  for (int32_t& e : st->env[0]) e = 1000;
}

// Runs a single analog step and returns the level it asks for. The output starts at -1 to expose a
// call that never writes it. EXPECT_ is needed because ASSERT_ does not compile in a function that
// returns a value.
int32_t AnalogStep(Agc& a, int32_t volume) {
  int32_t out = -1;
  uint8_t sat = 0;
  EXPECT_EQ(TAgc_ProcessAnalog(a.st, volume, &out, 2048, 0, &sat), 0);
  EXPECT_EQ(sat, 0);
  return out;
}

}  // namespace

TEST(Agc, QuietSpeechRaisesTheLevelAlongTheVolumeCurve) {
  // The long-term energy below the secondary lower limit (outer period,
  // kOffset1/kSlope1) or only below the lower limit (inner period,
  // kOffset2/kSlope2), on the frame its period runs out. The normalised
  // volume v * 16384 / 318 picks the curve's segment: 20 -> 0, 40 -> 1,
  // 100 -> 3, 250 -> 7.
  struct Case {
    int32_t volume;
    bool outer;
    // Level expected after the raise. 263 exceeds the 255 given at initialisation, which is
    // allowed because the maximum level is 318.
    int32_t raised;
  } cases[] = {
      {20, true, 27},  {40, true, 50},  {100, true, 110},  {250, true, 263},
      {20, false, 22}, {40, false, 43}, {100, false, 106}, {250, false, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.volume) + (c.outer ? " outer" : " inner"));
    // The frame on which the period runs out raises the level; one frame
    // earlier it stays.
    for (int16_t before : {0, 10}) {
      // A fresh instance per pass, since a step changes the counters and the level.
      Agc a(kAgcModeAdaptiveAnalog);
      ASSERT_EQ(a.st->max_init, 318);
      SpeakingAt(a, c.volume);
      // With the limits listed in the defaults test, 10000000 lies under the secondary lower limit
      // 33711910, while 70000000 lies between that and the lower limit 84680490.
      a.st->energy_lp_long = c.outer ? 10000000 : 70000000;
      // The period must be exceeded, not just reached. For the outer case the counter starts at
      // 340 and one 10 ms frame takes it past the period; starting at 330 it only reaches 340 and
      // the level stays.
      a.st->ms_too_low = static_cast<int16_t>((c.outer ? a.st->ms_outer_change : a.st->ms_inner_change) - before);
      EXPECT_EQ(AnalogStep(a, c.volume), before == 0 ? c.raised : c.volume) << before;
    }
  }
}

TEST(Agc, FourSecondsInsideTheLimitsTurnTheSlowMode) {
  Agc a(kAgcModeAdaptiveAnalog);
  SpeakingAt(a, 150);
  // Every frame's energy keeps the long-term energy at the analog target,
  // between the start limits.
  for (int32_t& e : a.st->energy[0]) e = 2132128;
  // Five energies of 2132128 sum to 10660640, about a tenth of the target level 106606420. Each
  // ring slot holds such a sum shifted right by 4, here 666290. TAgc_AddMic is not called, so no
  // new measurement replaces these values.
  for (int32_t& e : a.st->ring_energy) e = (5 * 2132128) >> 4;
  // Frame 400 completes exactly 4000 ms and must still use the start settings; frame 401 is the
  // first past it.
  for (int f = 1; f <= 401; ++f) {
    ASSERT_EQ(AnalogStep(a, 150), 150) << f;
    ASSERT_GT(a.st->energy_lp_long, a.st->start_lower_limit) << f;
    ASSERT_LT(a.st->energy_lp_long, a.st->start_upper_limit) << f;
    const bool slow = f > 400;  // more than 4000 ms
    ASSERT_EQ(a.st->ms_inner_change, slow ? 1000 : 520) << f;
    ASSERT_EQ(a.st->ms_outer_change, slow ? 500 : 340) << f;
    ASSERT_EQ(a.st->upper_limit, slow ? a.st->upper_primary_limit : a.st->start_upper_limit) << f;
    ASSERT_EQ(a.st->lower_limit, slow ? a.st->lower_primary_limit : a.st->start_lower_limit) << f;
  }
}

TEST(Agc, EightKilohertzMeasuresMillisecondsOfEightSamplesWithoutDownsampling) {
  // Millisecond b holds the value 100 (b + 1): its peak is that squared,
  // and each 2 ms energy the sum of the 16 squares >> 4.
  std::vector<int16_t> steps(160);
  // Samples 0 to 7 are 100, the next eight 200, and so on up to 2000 in the twentieth millisecond.
  for (size_t i = 0; i < steps.size(); ++i) steps[i] = static_cast<int16_t>(100 * (i / 8 + 1));
  auto peak = [](int b) { return (100 * (b + 1)) * (100 * (b + 1)); };
  // Each square is shifted before it is added. For p = 0 this gives 8 * 625 + 8 * 2500 = 25000.
  auto energy = [&](int p) { return 8 * (peak(2 * p) >> 4) + 8 * (peak(2 * p + 1) >> 4); };
  for (int samples : {80, 160}) {
    SCOPED_TRACE(samples);
    Agc a(kAgcModeAdaptiveDigital, 8000);
    ASSERT_EQ(TAgc_AddMic(a.st, steps.data(), nullptr, static_cast<int16_t>(samples)), 0);
    // The first index is the 10 ms sub-frame and the second the millisecond within it, so 160
    // samples fill both rows. The energies have five 2 ms entries per row.
    for (int b = 0; b < samples / 8; ++b) EXPECT_EQ(a.st->env[b / 10][b % 10], peak(b)) << b;
    for (int p = 0; p < samples / 16; ++p) EXPECT_EQ(a.st->energy[p / 5][p % 5], energy(p)) << p;
    EXPECT_EQ(a.st->in_queue, samples == 80 ? 1 : 2);
  }
  // A 160-sample frame is processed as two 10 ms sub-frames: the same
  // samples as two 80-sample frames.
  auto noise = fe_test::ToInt16(fe_test::WhiteNoise(1600, 3000, 4));
  Agc whole(kAgcModeAdaptiveDigital, 8000), halves(kAgcModeAdaptiveDigital, 8000);
  std::vector<int16_t> a = noise, b = noise;
  int32_t level = 0;
  uint8_t sat = 0;
  for (size_t i = 0; i < noise.size(); i += 160) {
    ASSERT_EQ(TAgc_Process(whole.st, &a[i], nullptr, 160, &a[i], nullptr, 0, &level, 0, &sat), 0);
    // Both halves must be processed in order, because the gain state carries over from one
    // sub-frame to the next.
    for (size_t h : {i, i + 80})
      ASSERT_EQ(TAgc_Process(halves.st, &b[h], nullptr, 80, &b[h], nullptr, 0, &level, 0, &sat), 0);
  }
  EXPECT_EQ(a, b);
  EXPECT_NE(a, noise);  // the digital gain was applied
}

TEST(Agc, ThirtyTwoKilohertzMeasuresTheLowBandAndGainsBothBandsAlike) {
  auto low = fe_test::ToInt16(fe_test::WhiteNoise(1600, 2000, 6));
  Agc wide(kAgcModeAdaptiveDigital, 32000), narrow(kAgcModeAdaptiveDigital, 16000);
  EXPECT_EQ(TAgc_AddMic(wide.st, low.data(), nullptr, 160), -1);  // the high band is needed
  // The high band starts as a copy of the low band, so equal outputs mean that equal gains were
  // applied sample by sample.
  std::vector<int16_t> wide_low = low, high = low, narrow_low = low;
  int32_t level = 0;
  uint8_t sat = 0;
  for (size_t i = 0; i < low.size(); i += 320) {
    // 20 ms at once for the wide band, two 10 ms frames for the narrow one.
    ASSERT_EQ(TAgc_AddMic(wide.st, &wide_low[i], &high[i], 320), 0);
    ASSERT_EQ(TAgc_Process(wide.st, &wide_low[i], &high[i], 320, &wide_low[i], &high[i], 0, &level, 0, &sat), 0);
    // Each band of the 32 kHz signal carries 160 samples per 10 ms, the same as a 16 kHz signal,
    // so two narrow frames cover one wide call.
    for (size_t h : {i, i + 160}) {
      ASSERT_EQ(TAgc_AddMic(narrow.st, &narrow_low[h], nullptr, 160), 0);
      ASSERT_EQ(TAgc_Process(narrow.st, &narrow_low[h], nullptr, 160, &narrow_low[h], nullptr, 0, &level, 0, &sat),
                0);
    }
  }
  EXPECT_EQ(wide_low, narrow_low);
  EXPECT_EQ(high, wide_low);  // each low-band sample's gain also scales the high band
  EXPECT_NE(high, low);
  // The measurement of a 10 ms low band is the 16 kHz one: 10 blocks of
  // 16 samples, energies down-sampled.
  Agc w(kAgcModeAdaptiveDigital, 32000), n(kAgcModeAdaptiveDigital, 16000);
  ASSERT_EQ(TAgc_AddMic(w.st, low.data(), high.data(), 160), 0);
  ASSERT_EQ(TAgc_AddMic(n.st, low.data(), nullptr, 160), 0);
  // The whole arrays are compared, including the second sub-frame's row that one 10 ms frame does
  // not fill, so both instances must also agree there.
  EXPECT_EQ(0, std::memcmp(w.st->env, n.st->env, sizeof(w.st->env)));
  EXPECT_EQ(0, std::memcmp(w.st->energy, n.st->energy, sizeof(w.st->energy)));
  EXPECT_EQ(w.st->vad_mic.log_ratio, n.st->vad_mic.log_ratio);
}
