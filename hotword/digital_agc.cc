#include "digital_agc.h"

#include <cstring>

#include "frontend-lib.h"

// 256 * log2(1 + e^i) for i = 0 ... 127.
const uint16_t kGenFuncTable[128] = {
    256, 485, 786, 1126, 1484, 1849, 2217, 2586, 2955, 3324,
    3693, 4063, 4432, 4801, 5171, 5540, 5909, 6279, 6648, 7017,
    7387, 7756, 8125, 8495, 8864, 9233, 9603, 9972, 10341, 10711,
    11080, 11449, 11819, 12188, 12557, 12927, 13296, 13665, 14035, 14404,
    14773, 15143, 15512, 15881, 16251, 16620, 16989, 17359, 17728, 18097,
    18466, 18836, 19205, 19574, 19944, 20313, 20682, 21052, 21421, 21790,
    22160, 22529, 22898, 23268, 23637, 24006, 24376, 24745, 25114, 25484,
    25853, 26222, 26592, 26961, 27330, 27700, 28069, 28438, 28808, 29177,
    29546, 29916, 30285, 30654, 31024, 31393, 31762, 32132, 32501, 32870,
    33240, 33609, 33978, 34348, 34717, 35086, 35456, 35825, 36194, 36564,
    36933, 37302, 37672, 38041, 38410, 38780, 39149, 39518, 39888, 40257,
    40626, 40996, 41365, 41734, 42104, 42473, 42842, 43212, 43581, 43950,
    44320, 44689, 45058, 45428, 45797, 46166, 46536, 46905,
};

namespace {

constexpr int64_t kLog2_10 = 54426;     // log2(10), Q14
constexpr int64_t kTenLog10_2 = 49321;  // 10 log10(2), Q14
constexpr int64_t kLog2_e = 23637;      // log2(e), Q14
constexpr int64_t kFracPow = 22817;     // slope at 0 of the 2^f approximation, Q15
constexpr int kCompRatio = 3;
constexpr int64_t kLimiterMarginQ14 = 16384;  // 1 dB

// ln(1 + e^-a) in dB units (Q14) for a >= 0, from kGenFuncTable with linear
// interpolation: log2(1 + e^-a) = log2(1 + e^a) - a log2(e); negligible
// beyond a = 8.
int64_t SoftPlusTail(int64_t a) {
  if (a >= (int64_t{8} << 14)) return 0;
  int64_t idx = a >> 14;
  int64_t frac = a & 16383;
  int64_t lo = kGenFuncTable[idx], hi = kGenFuncTable[idx + 1];
  int64_t f = lo * 64 + (((hi - lo) * frac) >> 8);  // Q8 -> Q14
  int64_t tail = f - ((a * kLog2_e) >> 14);
  if (tail < 0) tail = 0;
  return (tail * 16384) / kLog2_e;
}

// Soft maximum of u and 0 in dB (Q14): ln(1 + e^u) = max(u, 0) + ln(1 + e^-|u|).
int64_t SoftPlusDb(int64_t u_q14) {
  int64_t a = u_q14 < 0 ? -u_q14 : u_q14;
  return (u_q14 > 0 ? u_q14 : 0) + SoftPlusTail(a);
}

// 10^(g/20) in Q16 for a gain g in dB (Q14).
int32_t DbToLinearQ16(int64_t g_q14) {
  int64_t l2 = (g_q14 * kLog2_10) / (20 * 16384);  // log2 of the gain, Q14
  int64_t ip = l2 >> 14;
  int64_t f = l2 & 16383;  // Q14
  // Design: 2^f ~ 1 + f (0.6963 + 0.3037 f), exact at both ends of [0, 1).
  int64_t mant = 16384 + ((f * (kFracPow + (((32768 - kFracPow) * f) >> 14))) >> 15);  // Q14
  int64_t shift = ip + 2;  // Q14 -> Q16
  int64_t v = shift >= 0 ? (shift > 40 ? INT64_MAX : mant << shift) : (mant >> -shift);
  return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// log2 of a positive value in Q10 (leading bit plus linear fraction).
int32_t Log2Q10(uint32_t x) {
  if (x == 0) return 0;
  int b = TSpl_GetSizeInBits(x) - 1;
  uint32_t frac = static_cast<uint32_t>((static_cast<uint64_t>(x) << (31 - b)) >> 21) & 1023;
  return b * 1024 + static_cast<int32_t>(frac);
}

int16_t Sat16(int64_t v) { return TSpl_SatW64ToW16(v); }

}  // namespace

int TAgc_LimiterEntries(int16_t analog_target) {
  return 2 + (static_cast<int32_t>(analog_target) * 8192) / 24660;
}

int32_t TAgc_CalculateGainTable(int32_t* table, int16_t compression_gain, int16_t target_level,
                                uint8_t limiter, int16_t analog_target) {
  if (table == nullptr) return -1;
  int32_t idx = (2 * static_cast<int32_t>(compression_gain) + 1) / 3;
  if (idx < 0 || idx > 127) return -1;
  // Design: entry i holds the gain for a millisecond peak power of 2^(31 - i),
  // an input level x_i = (1 - i) * 10 log10(2) dB. The curve compresses 3:1
  // towards the target (full scale comes out at -target), and its gain is
  // softly capped at the analog target, the largest gain the adaptive modes
  // aim for since the virtual microphone adds none. With the limiter on, the
  // loudest entries also keep the output at least the 1 dB margin below the
  // target.
  const int64_t target = static_cast<int64_t>(target_level) * 16384;
  const int64_t gmax = static_cast<int64_t>(analog_target) * 16384;
  const int lim_entries = TAgc_LimiterEntries(analog_target);
  for (int i = 0; i < 32; ++i) {
    int64_t x = (1 - i) * kTenLog10_2;                       // input level, dB Q14
    int64_t comp = -target - (x * (kCompRatio - 1)) / kCompRatio;  // gain of the 3:1 line
    int64_t g = gmax - SoftPlusDb(gmax - comp);
    if (limiter && i < lim_entries) {
      int64_t lim = -target - kLimiterMarginQ14 - x;
      if (g > lim) g = lim;
    }
    table[i] = DbToLinearQ16(g);
    // Rounding of the interpolated curve must not make a quieter entry's
    // gain smaller than a louder one's.
    if (i > 0 && table[i] < table[i - 1]) table[i] = table[i - 1];
  }
  return 0;
}

void TAgc_InitVad(TAgcVadState* st) {
  std::memset(st, 0, sizeof(*st));
  // Design: the statistics start at a level of 2^15 (log2 15 in Q10) with a
  // deviation of one unit, and the long-term mean needs 3 frames of history.
  st->counter = 3;
  st->mean_long_term = 15 * 1024;
  st->mean_short_term = 15 * 1024;
  int32_t sq = (15 * 1024) * (15 * 1024) >> 12;  // Q8
  st->var_long_term = sq + 256;
  st->var_short_term = sq + 256;
  st->std_long_term = 1024;
  st->std_short_term = 1024;
}

int16_t TAgc_ProcessVad(TAgcVadState* st, const int16_t* in, int16_t samples) {
  // Design: 10 ms at 8 kHz (80 samples) or 16 kHz (160 samples; a pairwise
  // mean first) is brought to 4 kHz with the all-pass decimator, high-passed
  // by subtracting a leaky DC estimate (state * 600 / 1024 + x * 424 / 1024),
  // and its energy taken as log2 in Q10 (one unit ~ 3 dB, so the int16 means
  // hold every level). The log ratio is the short-term mean's distance from
  // the long-term mean in long-term deviations.
  if (st == nullptr || in == nullptr || samples <= 0) return st == nullptr ? 0 : st->log_ratio;
  int16_t buf8[160];
  int n8;
  if (samples >= 160) {
    n8 = samples / 2 > 160 ? 160 : samples / 2;
    for (int i = 0; i < n8; ++i) buf8[i] = static_cast<int16_t>((in[2 * i] + in[2 * i + 1]) >> 1);
  } else {
    n8 = samples;
    std::memcpy(buf8, in, sizeof(int16_t) * n8);
  }
  int16_t buf4[80];
  TSpl_DownsampleBy2(buf8, n8, buf4, st->downsample_state);
  int n4 = n8 / 2;
  int64_t energy = 0;
  for (int i = 0; i < n4; ++i) {
    int32_t x = buf4[i];
    int32_t y = x - st->hp_state;
    st->hp_state = Sat16((static_cast<int32_t>(st->hp_state) * 600 + x * 424) >> 10);
    energy += static_cast<int64_t>(y) * y;
  }
  uint32_t e32 = energy > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(energy);
  int32_t nrg = Log2Q10(e32 == 0 ? 1 : e32);  // Q10, 0 ... 32767
  if (st->counter < 250) ++st->counter;
  // Long-term statistics with weight 1 / counter.
  int64_t sq = (static_cast<int64_t>(nrg) * nrg) >> 12;  // Q8
  st->mean_long_term = Sat16(st->mean_long_term + (nrg - st->mean_long_term) / st->counter);
  st->var_long_term = TSpl_SatW64ToW32(st->var_long_term + (sq - st->var_long_term) / st->counter);
  int64_t vl = (static_cast<int64_t>(st->var_long_term) << 12) -
               static_cast<int64_t>(st->mean_long_term) * st->mean_long_term;  // Q20
  st->std_long_term = Sat16(TSpl_Sqrt(TSpl_SatW64ToW32(vl > 0 ? vl : 0)));
  // Short-term statistics with weight 1/4.
  st->mean_short_term = Sat16(st->mean_short_term + ((nrg - st->mean_short_term) >> 2));
  st->var_short_term = TSpl_SatW64ToW32(st->var_short_term + ((sq - st->var_short_term) >> 2));
  int64_t vs = (static_cast<int64_t>(st->var_short_term) << 12) -
               static_cast<int64_t>(st->mean_short_term) * st->mean_short_term;
  st->std_short_term = Sat16(TSpl_Sqrt(TSpl_SatW64ToW32(vs > 0 ? vs : 0)));
  int32_t dev = st->std_long_term < 64 ? 64 : st->std_long_term;
  int64_t ratio = (static_cast<int64_t>(st->mean_short_term - st->mean_long_term) * 1024) / dev;
  if (ratio > 2048) ratio = 2048;
  if (ratio < -2048) ratio = -2048;
  st->log_ratio = static_cast<int16_t>(ratio);
  return st->log_ratio;
}

int32_t TAgc_InitDigital(TAgcDigitalState* st, int16_t mode) {
  st->capacitor_slow = 0;
  st->capacitor_fast = 0;
  st->gain = 65536;
  st->gate_previous = 0;
  st->agc_mode = mode;
  TAgc_InitVad(&st->vad_nearend);
  TAgc_InitVad(&st->vad_farend);
  return 0;
}

int32_t TAgc_AddFarendToDigital(TAgcDigitalState* st, const int16_t* far, int16_t samples) {
  TAgc_ProcessVad(&st->vad_farend, far, samples);
  return 0;
}

int32_t TAgc_ProcessDigital(TAgcDigitalState* st, const int16_t* in_low, const int16_t* in_high,
                            int16_t* out_low, int16_t* out_high, uint32_t fs, int16_t low_level) {
  int L;  // samples per millisecond in the low band
  if (fs == 8000)
    L = 8;
  else if (fs == 16000 || fs == 32000 || fs == 48000)
    L = 16;
  else
    return -1;
  const int bands = fs == 48000 ? 2 : (fs == 32000 ? 1 : 0);
  const int n = 10 * L;
  if (in_low != out_low) std::memmove(out_low, in_low, sizeof(int16_t) * n);
  if (bands > 0 && in_high != nullptr && out_high != nullptr && in_high != out_high)
    std::memmove(out_high, in_high, sizeof(int16_t) * n * bands);

  int16_t log_ratio = TAgc_ProcessVad(&st->vad_nearend, out_low, static_cast<int16_t>(n));
  // Design: an active far end (more than 10 frames seen) lowers the
  // near-end ratio by a quarter of the far-end ratio.
  if (st->vad_farend.counter > 10) log_ratio = Sat16(log_ratio - (st->vad_farend.log_ratio >> 2));

  int32_t decay;
  if (log_ratio > 1024)
    decay = -65;
  else if (log_ratio < 0)
    decay = 0;
  else
    decay = -((static_cast<int32_t>(log_ratio) * 65) >> 10);
  const int16_t dev = st->vad_nearend.std_long_term;
  if (low_level != 0 || dev < 4000)
    decay = 0;
  else if (dev < 8096)
    decay = (decay * (dev - 4000)) >> 12;

  int32_t env[10];
  for (int k = 0; k < 10; ++k) {
    int32_t peak = 0;
    for (int i = 0; i < L; ++i) {
      int32_t s = out_low[k * L + i];
      int32_t p = s * s;
      if (p > peak) peak = p;
    }
    env[k] = peak;
  }

  int32_t gains[11];
  gains[0] = st->gain;
  for (int k = 0; k < 10; ++k) {
    // Capacitors: the fast one follows rises at once and decays by
    // 1000/65536 per ms; the slow one rises by 500/65536 of the gap per ms and
    // decays with the VAD-driven rate.
    int64_t fast = st->capacitor_fast;
    fast = env[k] > fast ? env[k] : fast - ((fast * 1000) >> 16);
    int64_t slow = st->capacitor_slow;
    if (env[k] > slow)
      slow += ((env[k] - slow) * 500) >> 16;
    else
      slow += (slow * decay) >> 16;
    st->capacitor_fast = TSpl_SatW64ToW32(fast);
    st->capacitor_slow = TSpl_SatW64ToW32(slow < 0 ? 0 : slow);
    int64_t level = st->capacitor_fast > st->capacitor_slow ? st->capacitor_fast : st->capacitor_slow;

    // Table position: leading zeros of the level with a linear fraction.
    uint32_t lv = static_cast<uint32_t>(level);
    int z = TSpl_NormU32(lv);
    int64_t g;
    if (lv == 0 || z >= 31) {
      g = st->gain_table[31];
    } else if (z == 0) {
      g = st->gain_table[0];
    } else {
      int64_t frac = ((static_cast<uint64_t>(lv) << z) >> 19) & 4095;  // Q12
      g = st->gain_table[z] + (((st->gain_table[z - 1] - static_cast<int64_t>(st->gain_table[z])) * frac) >> 12);
    }

    // Gate: 1000 + fast level - current level - short-term deviation (log2,
    // Q10), smoothed 7/8, limited to 0 ... 2500.
    int32_t gate = 1000 + Log2Q10(static_cast<uint32_t>(st->capacitor_fast)) - Log2Q10(lv) -
                   st->vad_nearend.std_short_term;
    gate = (7 * st->gate_previous + gate) >> 3;
    if (gate < 0) gate = 0;
    if (gate > 2500) gate = 2500;
    st->gate_previous = static_cast<int16_t>(gate);
    int64_t keep = 178 + ((2500 - gate) >> 5);  // share of the table gain kept, /256
    g = st->gain_table[0] + (((g - st->gain_table[0]) * keep) >> 8);

    // Limiter: the millisecond peak times the gain must fit 16 bits.
    int64_t peak = TSpl_Sqrt(env[k]);
    while (g > 0 && ((peak * g) >> 16) > 32767) g = (g * 253) >> 8;
    gains[k + 1] = TSpl_SatW64ToW32(g);
  }
  // A decrease takes effect one millisecond earlier than an increase.
  for (int k = 0; k < 10; ++k)
    if (gains[k + 1] < gains[k]) gains[k] = gains[k + 1];

  for (int k = 0; k < 10; ++k) {
    int64_t g0 = gains[k], g1 = gains[k + 1];
    for (int i = 0; i < L; ++i) {
      int64_t g = g0 + ((g1 - g0) * i) / L;
      int idx = k * L + i;
      // Every product saturates (the first millisecond can exceed 16 bits
      // because its start gain was limited against the previous peak).
      out_low[idx] = Sat16((out_low[idx] * g) >> 16);
      if (bands > 0 && out_high != nullptr)
        for (int b = 0; b < bands; ++b)
          out_high[idx * bands + b] = Sat16((out_high[idx * bands + b] * g) >> 16);
    }
  }
  st->gain = gains[10];
  return 0;
}
