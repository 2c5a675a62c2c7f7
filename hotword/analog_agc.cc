/*
 * Measures microphone frames, applies a digital gain and steers a microphone volume. After
 * TAgc_Create and TAgc_Init_org, TAgc_AddMic (or TAgc_VirtualMic, which calls it) stores a frame's
 * peaks and energies in a queue of two 10 ms slots and feeds the voice detector. TAgc_Process then
 * takes the frame in 10 ms sub-frames, runs the digital stage and, outside fixed digital mode,
 * lets TAgc_ProcessAnalog derive a new volume from slot 0 before the queue moves on.
 * TAgc_set_config rebuilds the limits and the gain table these stages work from.
 */
#include "analog_agc.h"

#include <cstdlib>
#include <cstring>

#include "frontend-lib.h"

namespace {

const int16_t kOffset1[8] = {25395, 23911, 22206, 20737, 19612, 18805, 17951, 17367};
const int16_t kSlope1[8] = {21793, 12517, 7189, 4129, 2372, 1362, 472, 78};
const int16_t kOffset2[8] = {18432, 18379, 18290, 18177, 18052, 17920, 17670, 17286};
const int16_t kSlope2[8] = {2063, 1731, 1452, 1218, 1021, 857, 597, 337};
const int16_t kExpThresholds[7] = {1311, 2621, 3932, 5243, 6554, 7864, 12124};

constexpr int16_t kTargetIndex = 11;
constexpr int32_t kAnalogTargetLevel = 106606420;
constexpr int32_t kStartUpperLimit = 134209540;
constexpr int32_t kStartLowerLimit = 84680490;
constexpr int32_t kUpperPrimaryLimit = 168959800;
constexpr int32_t kLowerPrimaryLimit = 67264110;
constexpr int32_t kUpperSecondaryLimit = 337119110;
constexpr int32_t kLowerSecondaryLimit = 33711910;
// Design: the level adapts only after 250 ms of active speech; every counter
// advances by 10 (ms) per 10 ms sub-frame.
constexpr int16_t kActiveSpeechBeforeAdapt = 250;

struct FrameShape {
  int subframe;  // low-band samples per 10 ms
  int blocks;    // one-millisecond blocks measured per call
  int block_len;
  bool needs_high;
  bool downsample;
};

// Frame shapes accepted by the measurement and the processing.
bool GetFrameShape(uint32_t fs, int samples, FrameShape* shape) {
  // A length that does not fit the rate returns false with the shape unset, so callers stop before
  // reading a sample. At 16000 Hz, 320 samples give 20 blocks of 16, which fill two 10 ms slots.
  switch (fs) {
    case 8000:
      if (samples != 80 && samples != 160) return false;
      *shape = {80, samples / 8, 8, false, false};
      return true;
    case 16000:
      if (samples != 160 && samples != 320) return false;
      *shape = {160, samples / 16, 16, false, true};
      return true;
    case 32000:
      if (samples != 160 && samples != 320) return false;
      *shape = {160, 10, 16, true, true};
      return true;
    case 48000:
      if (samples != 160 && samples != 320 && samples != 480) return false;
      *shape = {160, 10, 16, true, true};
      return true;
    default:
      // Other rates: 10 blocks of 16 samples, energies taken like 8000 Hz;
      // design: such a rate takes 160-sample frames only.
      if (samples != 160) return false;
      *shape = {160, 10, 16, false, false};
      return true;
  }
}

// Scales only the distance above min_level, so a volume within the range does not drop below that
// minimum. With a minimum of 0, volume 200 and factor 29591 (about 0.903) give 180. The product is
// 64 bits wide since levels may take 26 bits.
int32_t LowerVolume(const TAgcState* st, int32_t vol, int32_t factor_q15) {
  return st->min_level + static_cast<int32_t>((static_cast<int64_t>(vol - st->min_level) * factor_q15) >> 15);
}

// Maps the volume's place in the range to a scale where 16384 is the top, picks the curve segment
// and multiplies by a weight where 16384 means 1. With min_level 0 and max_init 318, volume 127
// becomes 6543 in segment 4; the second tables then give weight 18052 - 815 = 17237 and volume
// 133, the first tables 17718 and 137. An empty range counts as 16384, which avoids a division by
// zero.
int32_t RaiseVolume(TAgcState* st, int32_t vol, const int16_t* offset, const int16_t* slope) {
  int32_t range = st->max_init - st->min_level;
  int32_t norm = range == 0 ? 16384
                            : static_cast<int32_t>((static_cast<int64_t>(vol - st->min_level) * 16384) / range);
  int16_t norm16 = TSpl_SatW32ToW16(norm);
  int16_t idx = 0;
  TAgc_ExpCurve(norm16, &idx);
  int32_t weight = offset[idx] - ((slope[idx] * static_cast<int32_t>(norm16)) >> 13);
  return st->min_level + static_cast<int32_t>((static_cast<int64_t>(weight) * (vol - st->min_level)) >> 14);
}

}  // namespace

int TAgc_Create(TAgcState** out) {
  if (out == nullptr) return -1;
  auto* st = static_cast<TAgcState*>(std::calloc(1, sizeof(TAgcState)));
  *out = st;
  return st == nullptr ? -1 : 0;
}

int TAgc_Free(TAgcState* st) {
  std::free(st);
  return 0;
}

int TAgc_Version(char* text, int16_t length) {
  static const char kVersion[] = "AGC 1.7.0";
  if (text == nullptr || length < static_cast<int16_t>(sizeof(kVersion))) return -1;
  std::memcpy(text, kVersion, sizeof(kVersion));
  return 0;
}

int16_t TAgc_ExpCurve(int16_t volume, int16_t* index) {
  int16_t idx = 0;
  for (int16_t t : kExpThresholds)
    if (volume > t) ++idx;
  if (index != nullptr) *index = idx;
  return idx;
}

// Design: recomputes the analog target and the adaptation limits from the
// configuration; the limits restart at their start values.
void TAgc_UpdateAgcThresholds(TAgcState* st) {
  st->target_idx = kTargetIndex;
  if (st->agc_mode == kAgcModeFixedDigital) {
    st->analog_target = st->config.compression_gain_db;
  } else {
    // Grows by 2.5 per unit of gain and never falls below 4: gain 5 gives 4 + 26 / 2 = 17, gain
    // -10 stays at 4.
    int32_t t = 4 + (5 * static_cast<int32_t>(st->config.compression_gain_db) + 1) / 2;
    st->analog_target = TSpl_SatW32ToW16(t > 4 ? t : 4);
  }
  st->analog_target_level = kAnalogTargetLevel;
  st->start_upper_limit = kStartUpperLimit;
  st->start_lower_limit = kStartLowerLimit;
  st->upper_primary_limit = kUpperPrimaryLimit;
  st->lower_primary_limit = kLowerPrimaryLimit;
  st->upper_secondary_limit = kUpperSecondaryLimit;
  st->lower_secondary_limit = kLowerSecondaryLimit;
  st->upper_limit = kStartUpperLimit;
  st->lower_limit = kStartLowerLimit;
}

int TAgc_set_config(TAgcState* st, TAgcConfig config) {
  if (st == nullptr) return -1;
  if (st->init_flag != kAgcInitMark) {
    st->last_error = kAgcUninitializedError;
    return -1;
  }
  if (config.limiter_enable > 1 || config.target_level_dbfs < 0 || config.target_level_dbfs > 31) {
    st->last_error = kAgcBadParameterError;
    return -1;
  }
  // Everything is checked and computed before any of it is stored.
  TAgcState trial = *st;
  trial.config.limiter_enable = config.limiter_enable;
  trial.config.target_level_dbfs = config.target_level_dbfs;
  int32_t gain = config.compression_gain_db;
  // In fixed digital mode the target is added to the gain, so gain 9 with target 3 is stored as
  // 12, while last_config keeps the caller's 9.
  if (st->agc_mode == kAgcModeFixedDigital) gain += config.target_level_dbfs;
  trial.config.compression_gain_db = TSpl_SatW32ToW16(gain);
  TAgc_UpdateAgcThresholds(&trial);
  int32_t table[32];
  if (TAgc_CalculateGainTable(table, trial.config.compression_gain_db, config.target_level_dbfs,
                              config.limiter_enable, trial.analog_target) != 0) {
    st->last_error = kAgcBadParameterError;
    return -1;
  }
  st->config = trial.config;
  TAgc_UpdateAgcThresholds(st);
  std::memcpy(st->digital.gain_table, table, sizeof(table));
  st->last_config = config;
  return 0;
}

int TAgc_Init_org(TAgcState* st, int32_t min_level, int32_t max_level, int16_t mode,
                  uint32_t sample_rate) {
  if (st == nullptr) return -1;
  // The arguments are checked before anything is stored.
  if (mode < 0 || mode > 3) {
    st->last_error = kAgcBadParameterError;
    return -1;
  }
  if (min_level >= max_level || (static_cast<uint32_t>(max_level) & 0xFC000000u) != 0) {
    st->last_error = kAgcBadParameterError;
    return -1;
  }
  st->init_flag = 0;
  if (TAgc_InitDigital(&st->digital, mode) != 0) {
    st->last_error = kAgcUninitializedError;
    return -1;
  }
  st->agc_mode = mode;
  st->fs = sample_rate;
  TAgc_InitVad(&st->vad_mic);
  st->scale = 0;
  if (mode == kAgcModeAdaptiveDigital) {
    // These are the values the other branch gives for a range of 0 to 255: 255 + 63 = 318, and
    // 3180 >> 8 = 12. The caller's levels are checked but not used in this mode.
    st->min_level = 0;
    st->max_analog = 255;
    st->max_level = 318;
    st->min_output = 12;
  } else {
    st->min_level = min_level;
    st->max_analog = max_level;
    st->max_level = max_level + ((max_level - min_level) >> 2);
    st->min_output = min_level + (((st->max_level - min_level) * 10) >> 8);
  }
  st->max_init = st->max_level;
  st->mic_vol = st->max_analog;
  st->mic_ref = st->max_analog;
  st->mic_gain_idx = 255;
  st->zero_ctrl_max = st->max_analog;
  st->last_in_mic_level = st->mic_vol;
  st->ms_too_low = st->ms_too_high = st->change_to_slow_mode = 0;
  st->first_call = 0;
  st->ms_zero = st->mute_guard_ms = st->active_speech = 0;
  st->ms_inner_change = 520;
  st->ms_outer_change = 340;
  st->vad_threshold = 400;
  for (int i = 0; i < 10; ++i) st->ring_energy[i] = 1000;
  st->ring_pos = 0;
  st->energy_sum10 = 1250;
  st->energy_lp_short = 16284;
  st->energy_max_first_speech = 0;
  std::memset(st->env, 0, sizeof(st->env));
  std::memset(st->energy, 0, sizeof(st->energy));
  std::memset(st->filter_state, 0, sizeof(st->filter_state));
  st->in_queue = 0;
  st->env_sum = 0;
  // Has to be set before TAgc_set_config, which refuses an unmarked state; a failure there clears
  // it again.
  st->init_flag = kAgcInitMark;
  st->default_config = {5, 5, 1};
  if (TAgc_set_config(st, st->default_config) != 0) {
    st->init_flag = 0;
    st->last_error = kAgcUnspecifiedError;
    return -1;
  }
  // Set after the configuration, which fills analog_target_level. The average thus starts between
  // the lower and the upper start limit and asks for no volume change at first.
  st->energy_lp_long = st->analog_target_level;
  st->low_level_signal = 0;
  return 0;
}

int TAgc_AddMic(TAgcState* st, int16_t* in_low, int16_t* in_high, int16_t samples) {
  if (st == nullptr || in_low == nullptr) return -1;
  FrameShape sh;
  if (!GetFrameShape(st->fs, samples, &sh)) return -1;
  if (sh.needs_high && in_high == nullptr) return -1;
  // No supplementary analog gain: the signal is measured as it is.
  const int first_slot = (sh.blocks == 10 && st->in_queue > 0) ? 1 : 0;
  // Keeps the largest squared sample of each block, at most 2^30; TAgc_SaturationCtrl and
  // TAgc_ZeroCtrl read ten of them at a time. A 10 ms frame goes to slot 1 while slot 0 is still
  // waiting; a 20 ms frame fills both slots.
  for (int b = 0; b < sh.blocks; ++b) {
    int32_t peak = 0;
    for (int i = 0; i < sh.block_len; ++i) {
      int32_t s = in_low[b * sh.block_len + i];
      if (s * s > peak) peak = s * s;
    }
    st->env[first_slot + b / 10][b % 10] = peak;
  }
  for (int p = 0; p < sh.blocks / 2; ++p) {
    int16_t buf[16];
    const int16_t* src = in_low + p * 2 * sh.block_len;
    if (sh.downsample) {
      TSpl_DownsampleBy2(src, 32, buf, st->filter_state);
    } else {
      std::memcpy(buf, src, sizeof(buf));
    }
    int32_t e = 0;
    for (int i = 0; i < 16; ++i) e += (static_cast<int32_t>(buf[i]) * buf[i]) >> 4;
    st->energy[first_slot + p / 5][p % 5] = e;
  }
  // A single 10 ms frame counts as 1, a second one before any processing as 2, and a 20 ms frame
  // as 2 at once. A third waiting 10 ms frame replaces the contents of slot 1.
  st->in_queue = (st->in_queue == 0 && sh.blocks == 10) ? 1 : 2;
  for (int s = 0; s + sh.subframe <= samples; s += sh.subframe)
    TAgc_ProcessVad(&st->vad_mic, in_low + s, static_cast<int16_t>(sh.subframe));
  return 0;
}

int TAgc_VirtualMic(TAgcState* st, int16_t* in_low, int16_t* in_high, int16_t samples,
                    int32_t level_in, int32_t* level_out) {
  if (st == nullptr || in_low == nullptr) return -1;
  FrameShape sh;
  if (!GetFrameShape(st->fs, samples, &sh)) return -1;  // checked before any sample is read
  const int32_t limit = st->fs == 8000 ? 5500 : 11000;
  int64_t energy = static_cast<int32_t>(in_low[0]) * in_low[0];
  int zero_cross = 0;
  // Design: a sign change is a change of the sign bit (0 counts as positive).
  for (int i = 1; i < samples; ++i) {
    if (energy < limit) energy += static_cast<int32_t>(in_low[i]) * in_low[i];
    if ((in_low[i] < 0) != (in_low[i - 1] < 0)) ++zero_cross;
  }
  // A frame counts as a usable signal with an energy of at least 500 and 6 to 15 sign changes, or
  // with 16 to 19 changes and an energy above limit. Others are marked low level, and in adaptive
  // digital mode TAgc_Process then leaves the volume alone.
  if (energy < 500 || zero_cross <= 5)
    st->low_level_signal = 1;
  else if (zero_cross <= 15)
    st->low_level_signal = 0;
  else if (energy <= limit)
    st->low_level_signal = 1;
  else if (zero_cross >= 20)
    st->low_level_signal = 1;
  else
    st->low_level_signal = 0;

  int32_t level = level_in * (1 << st->scale);
  // A level that differs from the last one restarts the virtual volume at 210; otherwise mic_vol
  // carries on from the previous frame. With mic_ref at 255 after initialisation, a first level of
  // 0 already takes this branch.
  if (level != st->mic_ref) {
    st->mic_ref = level;
    st->mic_vol = 210;
    if (level_out) *level_out = 127;
  }
  st->mic_gain_idx = 127;
  if (level_out) *level_out = 127 >> st->scale;
  return TAgc_AddMic(st, in_low, in_high, samples) == -1 ? -1 : 0;
}

// Adds up near-clipping peaks: a shifted peak passes 875 from an amplitude of about 30300 on, and
// sample value 32767 gives 1023. The sum decays by about 1 % per call, so starting from 0 with
// that input throughout, the warning comes at the 25th block and the sum restarts. What is stored
// stays at or below 25000 and fits int16.
void TAgc_SaturationCtrl(TAgcState* st, uint8_t* saturated, const int32_t* env) {
  int32_t sum = st->env_sum;
  for (int i = 0; i < 10; ++i) {
    int32_t tmp = env[i] >> 20;
    if (tmp > 875) sum += tmp;
    if (sum > 25000) {
      *saturated = 1;
      sum = 0;
    }
  }
  st->env_sum = static_cast<int16_t>((sum * 32440) >> 15);
}

// Raises the volume when the microphone delivers almost nothing; the 51st quiet sub-frame in a row
// passes the 500 ms. With levels 0 to 318 a volume below 159 goes up by about a tenth, 100 to 109,
// while 5 becomes 6 through the one-step minimum. The sum is 64 bits wide because ten peaks of
// 2^30 exceed int32.
void TAgc_ZeroCtrl(TAgcState* st, int32_t* mic_vol, const int32_t* env) {
  int64_t sum = 0;
  for (int i = 0; i < 10; ++i) sum += env[i];
  if (sum < 500)
    st->ms_zero = TSpl_AddSatW16(st->ms_zero, 10);
  else
    st->ms_zero = 0;
  if (st->mute_guard_ms > 0) st->mute_guard_ms = static_cast<int16_t>(st->mute_guard_ms - 10);
  if (st->ms_zero > 500) {
    st->ms_zero = 0;
    // Design: the middle of the range is halfway between the minimum and the
    // maximum level; a raise is at least one step, at most the zero-control
    // maximum, and the mute guard then blocks every raise for 8000 ms.
    int32_t mid = (st->max_level + st->min_level) / 2;
    if (*mic_vol < mid && st->mute_guard_ms <= 0) {
      int32_t raised = (1126 * *mic_vol) >> 10;
      if (raised <= *mic_vol) raised = *mic_vol + 1;
      if (raised > st->zero_ctrl_max) raised = st->zero_ctrl_max;
      *mic_vol = raised;
      st->mute_guard_ms = 8000;
    }
  }
}

// Sets how high the detector's log ratio must be before TAgc_ProcessAnalog counts speech. A
// long-term spread below 2500 demands 1500 at once; from 2500 to 4500 the target falls from 1400
// to 400, and the threshold moves by 1/32 of the difference. With spread 3500 and threshold 1500
// the target is 900 and one call gives 1481.
void TAgc_SpeakerInactiveCtrl(TAgcState* st) {
  const int32_t dev = st->vad_mic.std_long_term;
  if (dev < 2500) {
    st->vad_threshold = 1500;
    return;
  }
  int32_t target = dev < 4500 ? 400 + ((4500 - dev) >> 1) : 400;
  st->vad_threshold = static_cast<int16_t>(st->vad_threshold + ((target - st->vad_threshold) >> 5));
}

// Computes the next volume for one 10 ms sub-frame from slot 0. Saturation lowers it, long silence
// raises it, and after enough active speech the long-term energy is compared with the limits. The
// volume starts from mic_vol, not from level_in, unless adaptive analog mode sees a manual change.
// The starting volume is kept in last, against which the minimum steps are measured.
int TAgc_ProcessAnalog(TAgcState* st, int32_t level_in, int32_t* level_out, int16_t vad_log_ratio,
                       int16_t far_end, uint8_t* saturation_warning) {
  if (st == nullptr || st->init_flag != kAgcInitMark) return -1;
  int32_t in_mic = level_in * (1 << st->scale);
  if (in_mic > st->max_level) in_mic = st->max_level;
  if (in_mic < st->min_level) in_mic = st->min_level;
  if (st->agc_mode == kAgcModeAdaptiveAnalog) {
    // Design: a level that differs from the one handed out last is a manual
    // change, which the adaptation takes over and restarts from.
    if (st->first_call != 0 && in_mic != st->last_in_mic_level) {
      st->mic_vol = in_mic;
      st->ms_too_high = st->ms_too_low = st->change_to_slow_mode = 0;
      st->active_speech = 0;
    }
  }
  st->first_call = 1;
  const int32_t last = st->mic_vol;
  int32_t vol = st->mic_vol;

  uint8_t sat = 0;
  TAgc_SaturationCtrl(st, &sat, st->env[0]);
  // Design: saturation also restarts the too-high/too-low timers and the
  // active-speech time.
  if (sat) {
    vol = LowerVolume(st, vol, 29591);
    if (vol > last - 2) vol = last - 2;
    st->ms_too_high = st->ms_too_low = st->change_to_slow_mode = 0;
    st->active_speech = 0;
  }
  if (saturation_warning) *saturation_warning = sat;

  TAgc_ZeroCtrl(st, &vol, st->env[0]);
  TAgc_SpeakerInactiveCtrl(st);

  // Energy bookkeeping: the frame's energy (Q(-4)) enters a 10-frame ring.
  int64_t frame = 0;
  for (int i = 0; i < 5; ++i) frame += st->energy[0][i];
  frame >>= 4;
  st->ring_energy[st->ring_pos] = TSpl_SatW64ToW32(frame);
  st->ring_pos = static_cast<int16_t>((st->ring_pos + 1) % 10);
  int64_t ring = 0;
  for (int i = 0; i < 10; ++i) ring += st->ring_energy[i];
  st->energy_sum10 = TSpl_SatW64ToW32(ring >> 3);
  st->energy_lp_short = TSpl_SatW64ToW32(st->energy_lp_short + ((frame - st->energy_lp_short) >> 3));

  // Sub-frames without speech add nothing but do not clear the counter either, so the 250 ms may
  // be gathered across pauses. Adaptation begins with the 26th counted sub-frame, at 260.
  if (!sat && vad_log_ratio > st->vad_threshold && far_end == 0) {
    st->active_speech = TSpl_AddSatW16(st->active_speech, 10);
    if (st->energy_lp_short > st->energy_max_first_speech && st->active_speech <= kActiveSpeechBeforeAdapt)
      st->energy_max_first_speech = st->energy_lp_short;
    if (st->active_speech > kActiveSpeechBeforeAdapt) {
      // Design: the long-term energy follows the 10-frame sum (back in Q0)
      // with weight 1/8 and is compared with the limits.
      int64_t sum_q0 = static_cast<int64_t>(st->energy_sum10) * 128;
      if (sum_q0 > INT32_MAX) sum_q0 = INT32_MAX;
      int64_t lp = st->energy_lp_long + ((sum_q0 - st->energy_lp_long) >> 3);
      st->energy_lp_long = TSpl_SatW64ToW32(lp);
      const int32_t e = st->energy_lp_long;
      if (e > st->upper_secondary_limit || e > st->upper_limit) {
        bool secondary = e > st->upper_secondary_limit;
        st->ms_too_high = TSpl_AddSatW16(st->ms_too_high, 10);
        st->ms_too_low = 0;
        st->change_to_slow_mode = 0;
        // A larger excess is answered sooner and harder: at first, 350 ms above the secondary
        // limit lower volume 200 to 190, while the nearer limit takes 530 ms and gives 192 (with a
        // minimum of 0).
        if (st->ms_too_high > (secondary ? st->ms_outer_change : st->ms_inner_change)) {
          // Design: both lowering steps go down at least one step and pull the
          // maximum level towards the volume.
          st->ms_too_high = 0;
          vol = LowerVolume(st, vol, secondary ? 31130 : 31621);
          if (vol > last - 1) vol = last - 1;
          // The ceiling moves one sixteenth of the way, from 318 to 310 for a volume of 190, and
          // stops at max_analog.
          int32_t max_level = (15 * st->max_level + vol) >> 4;
          st->max_level = max_level < st->max_analog ? st->max_analog : max_level;
        }
      } else if (e < st->lower_secondary_limit || e < st->lower_limit) {
        bool secondary = e < st->lower_secondary_limit;
        st->ms_too_low = TSpl_AddSatW16(st->ms_too_low, 10);
        st->ms_too_high = 0;
        st->change_to_slow_mode = 0;
        if (st->ms_too_low > (secondary ? st->ms_outer_change : st->ms_inner_change)) {
          st->ms_too_low = 0;
          // Lifts the average by about 5 %, before any louder input has arrived; this happens even
          // when the mute guard holds the raise back.
          st->energy_lp_long = TSpl_SatW64ToW32((static_cast<int64_t>(st->energy_lp_long) * 67) >> 6);
          if (st->mute_guard_ms <= 0) {
            vol = secondary ? RaiseVolume(st, vol, kOffset1, kSlope1) : RaiseVolume(st, vol, kOffset2, kSlope2);
            int32_t at_least = last + (secondary ? 2 : 1);
            if (vol < at_least) vol = at_least;
          }
        }
      } else {
        st->ms_too_high = st->ms_too_low = 0;
        st->change_to_slow_mode = TSpl_AddSatW16(st->change_to_slow_mode, 10);
        // More than 4000 ms within the limits count as settled: reactions then wait longer and the
        // wider primary band applies. Crossing a limit clears the counter, but the slower settings
        // remain.
        if (st->change_to_slow_mode > 4000) {
          st->ms_inner_change = 1000;
          st->ms_outer_change = 500;
          st->upper_limit = st->upper_primary_limit;
          st->lower_limit = st->lower_primary_limit;
        }
      }
    }
  }
  // The minimum steps above can leave the range, as when 1 lowered by 2 gives -1, so both ends are
  // applied here.
  if (vol > st->max_level) vol = st->max_level;
  if (vol < st->min_level) vol = st->min_level;
  st->mic_vol = vol;
  st->last_in_mic_level = vol;
  if (level_out) *level_out = vol >> st->scale;
  return 0;
}

int TAgc_Process(TAgcState* st, const int16_t* in_low, const int16_t* in_high, int16_t samples,
                 int16_t* out_low, int16_t* out_high, int32_t level_in, int32_t* level_out,
                 int16_t far_end, uint8_t* saturation_warning) {
  if (st == nullptr || in_low == nullptr || out_low == nullptr) return -1;
  FrameShape sh;
  if (!GetFrameShape(st->fs, samples, &sh)) return -1;
  if (sh.needs_high && (in_high == nullptr || out_high == nullptr)) return -1;
  const int bands = st->fs == 48000 ? 2 : (st->fs == 32000 ? 1 : 0);
  if (saturation_warning) *saturation_warning = 0;
  if (level_out) *level_out = level_in;
  // The input is copied to the output first and the digital stage works there in place. At 48000
  // Hz the high buffer holds two bands, hence twice the samples.
  if (in_low != out_low) std::memmove(out_low, in_low, sizeof(int16_t) * samples);
  if (bands > 0 && in_high != out_high) std::memmove(out_high, in_high, sizeof(int16_t) * samples * bands);
  uint8_t any_sat = 0;
  int32_t level = level_in;
  for (int s = 0; s + sh.subframe <= samples; s += sh.subframe) {
    int16_t* lo = out_low + s;
    int16_t* hi = bands > 0 ? out_high + s * bands : nullptr;
    if (TAgc_ProcessDigital(&st->digital, lo, hi, lo, hi, st->fs, st->low_level_signal) == -1) return -1;
    if (st->agc_mode < kAgcModeFixedDigital &&
        (st->low_level_signal == 0 || st->agc_mode != kAgcModeAdaptiveDigital)) {
      uint8_t sat = 0;
      int32_t out_level = level;
      if (TAgc_ProcessAnalog(st, level, &out_level, st->vad_mic.log_ratio, far_end, &sat) == -1) return -1;
      any_sat |= sat;
      level = out_level;
      if (level_out) *level_out = out_level;
    }
    // Slot 1 moves to slot 0 only after this sub-frame has been evaluated, so the second half of a
    // 20 ms frame is judged by its own peaks and energies.
    if (st->in_queue > 1) {
      std::memcpy(st->env[0], st->env[1], sizeof(st->env[0]));
      std::memcpy(st->energy[0], st->energy[1], sizeof(st->energy[0]));
    }
    if (st->in_queue > 0) --st->in_queue;
  }
  if (saturation_warning) *saturation_warning = any_sat;
  return 0;
}
