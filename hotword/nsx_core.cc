#include "nsx_core.h"

#include <cstring>

#include "frontend-lib.h"

// Analysis/synthesis windows: a sine rise over the overlap, flat in the
// middle, so that the squared windows of neighbouring frames sum to 1 (Q14).
const int16_t kBlocks80w128x[128] = {
    268, 804, 1339, 1872, 2404, 2933, 3459, 3981, 4499, 5012, 5520, 6021,
    6517, 7005, 7486, 7959, 8423, 8878, 9324, 9760, 10185, 10600, 11003, 11394,
    11773, 12140, 12493, 12833, 13160, 13472, 13770, 14053, 14321, 14574, 14811, 15032,
    15237, 15426, 15599, 15754, 15893, 16015, 16119, 16207, 16277, 16329, 16364, 16382,
    16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384,
    16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384,
    16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16382, 16364, 16329, 16277,
    16207, 16119, 16015, 15893, 15754, 15599, 15426, 15237, 15032, 14811, 14574, 14321,
    14053, 13770, 13472, 13160, 12833, 12493, 12140, 11773, 11394, 11003, 10600, 10185,
    9760, 9324, 8878, 8423, 7959, 7486, 7005, 6517, 6021, 5520, 5012, 4499,
    3981, 3459, 2933, 2404, 1872, 1339, 804, 268,
};

const int16_t kBlocks160w256x[256] = {
    134, 402, 670, 938, 1205, 1472, 1739, 2006, 2271, 2537, 2801, 3065,
    3328, 3590, 3851, 4111, 4370, 4628, 4884, 5139, 5393, 5646, 5897, 6146,
    6394, 6639, 6884, 7126, 7366, 7605, 7841, 8076, 8308, 8538, 8765, 8991,
    9214, 9434, 9652, 9867, 10080, 10290, 10497, 10702, 10903, 11102, 11297, 11490,
    11680, 11866, 12049, 12229, 12406, 12580, 12750, 12916, 13079, 13239, 13395, 13548,
    13697, 13842, 13984, 14121, 14256, 14386, 14512, 14635, 14753, 14868, 14978, 15085,
    15188, 15286, 15381, 15471, 15557, 15639, 15717, 15791, 15860, 15925, 15986, 16042,
    16095, 16143, 16186, 16226, 16261, 16291, 16318, 16340, 16357, 16370, 16379, 16383,
    16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384,
    16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384,
    16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384,
    16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384,
    16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384,
    16384, 16384, 16384, 16384, 16383, 16379, 16370, 16357, 16340, 16318, 16291, 16261,
    16226, 16186, 16143, 16095, 16042, 15986, 15925, 15860, 15791, 15717, 15639, 15557,
    15471, 15381, 15286, 15188, 15085, 14978, 14868, 14753, 14635, 14512, 14386, 14256,
    14121, 13984, 13842, 13697, 13548, 13395, 13239, 13079, 12916, 12750, 12580, 12406,
    12229, 12049, 11866, 11680, 11490, 11297, 11102, 10903, 10702, 10497, 10290, 10080,
    9867, 9652, 9434, 9214, 8991, 8765, 8538, 8308, 8076, 7841, 7605, 7366,
    7126, 6884, 6639, 6394, 6146, 5897, 5646, 5393, 5139, 4884, 4628, 4370,
    4111, 3851, 3590, 3328, 3065, 2801, 2537, 2271, 2006, 1739, 1472, 1205,
    938, 670, 402, 134,
};

// Energy compensation, Q13. Design: factor 1 (speech frames) boosts by up
// to 1.25 when the output keeps little of the input energy, falling linearly
// to 1.0 at ratio 255; the factor 2 tables (noise frames) lower the gain by
// 16, 24 or 32 per step below ratio 64.
const int16_t kFactor1Table[256] = {
    8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192,
    8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192,
    8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192,
    8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192,
    8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192,
    8192, 8192, 8192, 8192, 8192, 10240, 10229, 10218, 10208, 10197, 10186, 10175,
    10165, 10154, 10143, 10132, 10121, 10111, 10100, 10089, 10078, 10068, 10057, 10046,
    10035, 10024, 10014, 10003, 9992, 9981, 9971, 9960, 9949, 9938, 9927, 9917,
    9906, 9895, 9884, 9874, 9863, 9852, 9841, 9830, 9820, 9809, 9798, 9787,
    9777, 9766, 9755, 9744, 9733, 9723, 9712, 9701, 9690, 9679, 9669, 9658,
    9647, 9636, 9626, 9615, 9604, 9593, 9582, 9572, 9561, 9550, 9539, 9529,
    9518, 9507, 9496, 9485, 9475, 9464, 9453, 9442, 9432, 9421, 9410, 9399,
    9388, 9378, 9367, 9356, 9345, 9335, 9324, 9313, 9302, 9291, 9281, 9270,
    9259, 9248, 9238, 9227, 9216, 9205, 9194, 9184, 9173, 9162, 9151, 9141,
    9130, 9119, 9108, 9097, 9087, 9076, 9065, 9054, 9044, 9033, 9022, 9011,
    9000, 8990, 8979, 8968, 8957, 8947, 8936, 8925, 8914, 8903, 8893, 8882,
    8871, 8860, 8850, 8839, 8828, 8817, 8806, 8796, 8785, 8774, 8763, 8753,
    8742, 8731, 8720, 8709, 8699, 8688, 8677, 8666, 8655, 8645, 8634, 8623,
    8612, 8602, 8591, 8580, 8569, 8558, 8548, 8537, 8526, 8515, 8505, 8494,
    8483, 8472, 8461, 8451, 8440, 8429, 8418, 8408, 8397, 8386, 8375, 8364,
    8354, 8343, 8332, 8321, 8311, 8300, 8289, 8278, 8267, 8257, 8246, 8235,
    8224, 8214, 8203, 8192,
};

const int16_t kFactor2Aggressiveness1[64] = {
    7168, 7184, 7200, 7216, 7232, 7248, 7264, 7280, 7296, 7312, 7328, 7344,
    7360, 7376, 7392, 7408, 7424, 7440, 7456, 7472, 7488, 7504, 7520, 7536,
    7552, 7568, 7584, 7600, 7616, 7632, 7648, 7664, 7680, 7696, 7712, 7728,
    7744, 7760, 7776, 7792, 7808, 7824, 7840, 7856, 7872, 7888, 7904, 7920,
    7936, 7952, 7968, 7984, 8000, 8016, 8032, 8048, 8064, 8080, 8096, 8112,
    8128, 8144, 8160, 8176,
};

const int16_t kFactor2Aggressiveness2[64] = {
    6656, 6680, 6704, 6728, 6752, 6776, 6800, 6824, 6848, 6872, 6896, 6920,
    6944, 6968, 6992, 7016, 7040, 7064, 7088, 7112, 7136, 7160, 7184, 7208,
    7232, 7256, 7280, 7304, 7328, 7352, 7376, 7400, 7424, 7448, 7472, 7496,
    7520, 7544, 7568, 7592, 7616, 7640, 7664, 7688, 7712, 7736, 7760, 7784,
    7808, 7832, 7856, 7880, 7904, 7928, 7952, 7976, 8000, 8024, 8048, 8072,
    8096, 8120, 8144, 8168,
};

const int16_t kFactor2Aggressiveness3[64] = {
    6144, 6176, 6208, 6240, 6272, 6304, 6336, 6368, 6400, 6432, 6464, 6496,
    6528, 6560, 6592, 6624, 6656, 6688, 6720, 6752, 6784, 6816, 6848, 6880,
    6912, 6944, 6976, 7008, 7040, 7072, 7104, 7136, 7168, 7200, 7232, 7264,
    7296, 7328, 7360, 7392, 7424, 7456, 7488, 7520, 7552, 7584, 7616, 7648,
    7680, 7712, 7744, 7776, 7808, 7840, 7872, 7904, 7936, 7968, 8000, 8032,
    8064, 8096, 8128, 8160,
};


namespace {

constexpr int kQuantilePeriod = 200;   // frames per quantile tracker cycle
constexpr int kStartupBlocks = 50;     // blocks of the parametric start-up blend
constexpr int kThresholdUpdate = 500;  // frames per feature threshold update
constexpr int kStartBand = 5;          // first bin of the pink-noise fit
// Design: the trackers follow the 25% quantile of the log magnitude; for
// Gaussian noise the mean magnitude lies log2(1.2533 / 0.7585) = 0.7245 above
// it (185 in Q8), and the mean of the log magnitude 0.2422 below (62 in Q8).
constexpr int kQuantileBias = 185;
constexpr int kLogMeanBias = 62;
constexpr int kModelMargin = 512;  // 2 log2 units, 12 dB

int32_t Clamp32(int64_t v, int32_t lo, int32_t hi) {
  return v < lo ? lo : (v > hi ? hi : static_cast<int32_t>(v));
}

// Design: a soft step 0.5 + 0.5 y / (1 + |y|) in Q14 for y in Q10.
int32_t SoftStep(int32_t y_q10) {
  int64_t ay = y_q10 < 0 ? -static_cast<int64_t>(y_q10) : y_q10;
  int64_t frac = (static_cast<int64_t>(y_q10) * 8192) / (1024 + ay);
  return static_cast<int32_t>(8192 + frac);
}

// Shifts a value by s bits (left for s > 0) in 64 bits.
int64_t ShiftBy(int64_t v, int s) {
  if (s >= 0) return s > 40 ? (v > 0 ? INT64_MAX / 2 : 0) : v * (int64_t{1} << s);
  s = -s;
  return s > 62 ? 0 : v >> s;
}

}  // namespace

int16_t TNRx_Log2Q8(uint32_t x) {
  if (x == 0) return 0;
  int b = TSpl_GetSizeInBits(x) - 1;
  int32_t f = static_cast<int32_t>(((static_cast<uint64_t>(x) << (31 - b)) >> 23) & 255);
  // Design: log2(1 + f) ~ f + 0.3465 f (1 - f), within 0.01.
  return static_cast<int16_t>(b * 256 + f + ((f * (256 - f) * 89) >> 16));
}

uint32_t TNRx_Pow2Q8(int32_t l) {
  int32_t i = l >> 8;
  int32_t f = l & 255;
  if (i > 31) return 0xFFFFFFFFu;
  if (i < -8) return 0;
  // 2^f ~ 1 + f - 0.3465 f (1 - f), the inverse of the log approximation.
  uint64_t mant = static_cast<uint64_t>(256 + f - ((f * (256 - f) * 89) >> 16));
  uint64_t v = i >= 8 ? mant << (i - 8) : mant >> (8 - i);
  return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

int TNRx_InitCore(TNRxCoreState* inst, uint32_t fs) {
  if (inst == nullptr) return -1;
  if (fs != 8000 && fs != 16000 && fs != 32000 && fs != 48000) return -1;
  inst->init_flag = 0;
  inst->fs = fs;
  if (fs == 8000) {
    inst->block_len = 80;
    inst->ana_len = 128;
    inst->stages = 7;
    inst->window = kBlocks80w128x;
  } else {
    inst->block_len = 160;
    inst->ana_len = 256;
    inst->stages = 8;
    inst->window = kBlocks160w256x;
  }
  inst->ana_len2 = inst->ana_len / 2;
  inst->magn_len = inst->ana_len2 + 1;
  std::memset(inst->analysis_buffer, 0, sizeof(inst->analysis_buffer));
  std::memset(inst->synthesis_buffer, 0, sizeof(inst->synthesis_buffer));
  std::memset(inst->hb_delay, 0, sizeof(inst->hb_delay));
  std::memset(inst->log_quantile, 0, sizeof(inst->log_quantile));
  for (int i = 0; i < kNsxSimult * kNsxMaxMagnLen; ++i) inst->density[i] = 8192;
  // Design: the three trackers are staggered by a third of the cycle.
  for (int j = 0; j < kNsxSimult; ++j)
    inst->quant_counter[j] = static_cast<int16_t>(kQuantilePeriod * j / kNsxSimult);
  std::memset(inst->noise_log, 0, sizeof(inst->noise_log));
  inst->quantile_started = 0;
  inst->pink_num_sum = 0;
  inst->pink_slope_sum = 0;
  for (int k = 0; k < kNsxMaxMagnLen; ++k) inst->filter[k] = 16384;
  std::memset(inst->prev_magn, 0, sizeof(inst->prev_magn));
  inst->prev_q = 0;
  std::memset(inst->log_lrt_avg, 0, sizeof(inst->log_lrt_avg));
  std::memset(inst->speech_prob, 0, sizeof(inst->speech_prob));
  inst->prior_nonspeech = 8192;
  inst->feature_lrt = 0;
  inst->feature_flat = 1024;
  inst->feature_diff = 0;
  // Design: starting thresholds 0.5 (LRT), 0.6 (flatness), 0.5 (difference)
  // and weights 1/2, 1/4, 1/4.
  inst->thr_lrt = 512;
  inst->thr_flat = 614;
  inst->thr_diff = 512;
  inst->weight_lrt = 8192;
  inst->weight_flat = 4096;
  inst->weight_diff = 4096;
  std::memset(inst->hist_lrt, 0, sizeof(inst->hist_lrt));
  std::memset(inst->hist_flat, 0, sizeof(inst->hist_flat));
  std::memset(inst->hist_diff, 0, sizeof(inst->hist_diff));
  inst->hist_count = 0;
  inst->factor2_table = kFactor2Aggressiveness1;
  TNRx_set_policy_core(inst, 0);
  inst->frame_norm = 0;
  inst->block_index = 0;
  inst->energy_in = 0;
  inst->energy_out = 0;
  inst->zero_input = 0;
  inst->dereverb_on = 0;
  if (Init_TDereverb_x_Params(&inst->dereverb, inst->magn_len, static_cast<int>(fs)) != 1) {
    return 0;  // stays not initialised: every frame is refused
  }
  inst->init_flag = 1;
  return 0;
}

int TNRx_set_policy_core(TNRxCoreState* inst, int mode) {
  if (inst == nullptr || mode < 0 || mode > 3) return -1;
  inst->aggr_mode = mode;
  switch (mode) {
    case 0:
      inst->denoise_bound = 8192;
      inst->overdrive = 256;
      inst->gain_map = 0;
      break;
    case 1:
      inst->denoise_bound = 4096;
      inst->overdrive = 256;
      inst->gain_map = 1;
      inst->factor2_table = kFactor2Aggressiveness1;
      break;
    case 2:
      inst->denoise_bound = 2048;
      inst->overdrive = 282;
      inst->gain_map = 1;
      inst->factor2_table = kFactor2Aggressiveness2;
      break;
    default:
      inst->denoise_bound = 1475;
      inst->overdrive = 320;
      inst->gain_map = 1;
      inst->factor2_table = kFactor2Aggressiveness3;
      break;
  }
  return 0;
}

int TNRx_set_dereverb_core(TNRxCoreState* inst, int on) {
  if (inst == nullptr || (on != 0 && on != 1)) return -1;
  inst->dereverb_on = on;
  return 0;
}

void TNRx_DataAnalysis(TNRxCoreState* inst, const int16_t* block, int16_t* real, int16_t* imag,
                       uint16_t* magn, int* q) {
  const int n = inst->ana_len;
  const int keep = n - inst->block_len;
  std::memmove(inst->analysis_buffer, inst->analysis_buffer + inst->block_len,
               sizeof(int16_t) * keep);
  std::memcpy(inst->analysis_buffer + keep, block, sizeof(int16_t) * inst->block_len);
  int16_t frame[kNsxMaxAnaLen] = {0};
  int64_t energy = 0;
  for (int i = 0; i < n; ++i) {
    frame[i] = TSpl_SatW32ToW16((inst->window[i] * inst->analysis_buffer[i] + 8192) >> 14);
    energy += static_cast<int32_t>(frame[i]) * frame[i];
  }
  inst->energy_in = energy;
  int16_t peak = TSpl_MaxAbsValueW16(frame, n);
  inst->zero_input = peak == 0;
  if (inst->zero_input) {
    *q = 0;
    return;
  }
  int16_t norm = TSpl_NormW16(peak);
  inst->frame_norm = norm;
  int16_t z[2 * kNsxMaxAnaLen];
  for (int i = 0; i < n; ++i) {
    z[2 * i] = static_cast<int16_t>(frame[i] * (1 << norm));
    z[2 * i + 1] = 0;
  }
  TSpl_ComplexBitReverse(z, inst->stages);
  TSpl_ComplexFFT(z, inst->stages, 1);
  // Design: the frame is normalised to the full 16 bits before the transform
  // (which divides by N), and each magnitude is the rounded root of
  // re^2 + im^2, limited to 32767.
  for (int k = 0; k < inst->magn_len; ++k) {
    real[k] = z[2 * k];
    imag[k] = z[2 * k + 1];
    int32_t p = static_cast<int32_t>(real[k]) * real[k] + static_cast<int32_t>(imag[k]) * imag[k];
    int32_t m = TSpl_Sqrt(p < 0 ? INT32_MAX : p);
    magn[k] = static_cast<uint16_t>(m > 32767 ? 32767 : m);
  }
  *q = norm - inst->stages;
}

void TNRx_UpdateNoiseEstimate(TNRxCoreState* inst, int offset) {
  for (int k = 0; k < inst->magn_len; ++k)
    inst->noise_log[k] = TSpl_SatW32ToW16(inst->log_quantile[offset + k] + kQuantileBias);
}

namespace {

// log2 of every bin number in Q8, bins below kStartBand taken at kStartBand.
const int16_t* BinLog2() {
  static const struct Table {
    int16_t v[kNsxMaxMagnLen];
    Table() {
      for (int k = 0; k < kNsxMaxMagnLen; ++k)
        v[k] = TNRx_Log2Q8(static_cast<uint32_t>(k < kStartBand ? kStartBand : k));
    }
  } table;
  return table.v;
}

// Least-squares line of log values (Q8) over log2(bin) from kStartBand on:
// slope and intercept in Q8.
void FitLogLine(const TNRxCoreState* inst, const int16_t* log_values, int64_t* slope,
                int64_t* icpt, int64_t* mean) {
  const int n = inst->magn_len;
  int64_t sx = 0, sy = 0, sxx = 0, sxy = 0;
  int cnt = 0;
  const int16_t* lx = BinLog2();
  for (int k = kStartBand; k < n; ++k) {
    int64_t x = lx[k];
    sx += x;
    sy += log_values[k];
    sxx += x * x;
    sxy += x * log_values[k];
    ++cnt;
  }
  int64_t den = cnt * sxx - sx * sx;
  *slope = den != 0 ? ((cnt * sxy - sx * sy) * 256) / den : 0;
  *icpt = (sy * 256 - *slope * sx) / (cnt * 256);
  *mean = sy / cnt;
}

// The line of FitLogLine at every bin, with the slope limited to -1 ... 0
// (a rising fit is taken as white at the mean level).
void LineValues(const TNRxCoreState* inst, int32_t slope, int32_t icpt, int32_t mean,
                int16_t* out) {
  if (slope > 0) {
    icpt = mean;
    slope = 0;
  }
  if (slope < -256) slope = -256;
  const int16_t* lx = BinLog2();
  for (int k = 0; k < inst->magn_len; ++k) out[k] = TSpl_SatW32ToW16(icpt + ((slope * lx[k]) >> 8));
}

}  // namespace

void TNRx_CalcParametricNoiseEstimate(TNRxCoreState* inst, const int16_t* log_values,
                                      int16_t* parametric) {
  // Design: a least-squares line of log values over log2(bin) from
  // kStartBand on; during the start-up blocks the fit of the log magnitudes
  // is averaged over the blocks seen, later the current noise estimate is
  // fitted as it is. The slope is limited to 0 (white) ... -1 (pink, 6 dB
  // per octave) in log2 units.
  int64_t slope, icpt, mean;
  FitLogLine(inst, log_values, &slope, &icpt, &mean);
  int32_t avg_slope, avg_icpt;
  if (inst->block_index < kStartupBlocks) {
    inst->pink_slope_sum += static_cast<int32_t>(slope);
    inst->pink_num_sum += static_cast<int32_t>(icpt);
    int blocks = inst->block_index + 1;
    avg_slope = inst->pink_slope_sum / blocks;
    avg_icpt = inst->pink_num_sum / blocks;
  } else {
    avg_slope = static_cast<int32_t>(slope);
    avg_icpt = static_cast<int32_t>(icpt);
  }
  LineValues(inst, avg_slope, avg_icpt, Clamp32(mean, INT16_MIN, INT16_MAX), parametric);
}

void TNRx_NoiseEstimation(TNRxCoreState* inst, const int16_t* log_magn) {
  const int n = inst->magn_len;
  // The smooth line of this frame: bins that stand out above it are
  // narrow-band peaks.
  int64_t slope, icpt, mean;
  FitLogLine(inst, log_magn, &slope, &icpt, &mean);
  int16_t line[kNsxMaxMagnLen];
  LineValues(inst, static_cast<int32_t>(slope), static_cast<int32_t>(icpt),
             Clamp32(mean, INT16_MIN, INT16_MAX), line);
  if (!inst->quantile_started) {
    // Design: the trackers start at the smooth line of the first frame,
    // moved from the mean log magnitude to the 25% quantile, so a strong
    // narrow-band component present from the start is not taken for noise.
    for (int j = 0; j < kNsxSimult; ++j)
      for (int k = 0; k < n; ++k)
        inst->log_quantile[j * kNsxMaxMagnLen + k] =
            TSpl_SatW32ToW16(line[k] + kLogMeanBias - kQuantileBias);
    inst->quantile_started = 1;
  }
  int best = 0;
  for (int j = 0; j < kNsxSimult; ++j) {
    int16_t* lq = inst->log_quantile + j * kNsxMaxMagnLen;
    int16_t* dens = inst->density + j * kNsxMaxMagnLen;
    int c = inst->quant_counter[j];
    // Design: step 2/(c+1) + 1/32 log2 units, scaled by 0.5/density (limited
    // to 0.5 ... 2); up moves take 1/4 of it and down moves 3/4, which
    // settles at the 25% quantile.
    int32_t base = 512 / (c + 1) + 8;
    for (int k = 0; k < n; ++k) {
      int32_t diff = log_magn[k] - lq[k];
      int32_t near = (diff > -256 && diff < 256) ? 16384 : 0;
      dens[k] = static_cast<int16_t>(dens[k] + ((near - dens[k]) >> 5));
      int32_t d = dens[k] < 4096 ? 4096 : dens[k];
      int32_t step = (base * 8192) / d;
      if (step > 2 * base) step = 2 * base;
      // Design: a bin more than kModelMargin above the frame's smooth line (a
      // narrow-band peak such as a tone or a harmonic) moves its trackers at
      // 1/8 of the step; broadband changes are followed at the full step.
      if (log_magn[k] > line[k] + kModelMargin) step >>= 3;
      if (diff > 0)
        lq[k] = TSpl_SatW32ToW16(lq[k] + (step >> 2));
      else
        lq[k] = TSpl_SatW32ToW16(lq[k] - ((3 * step) >> 2));
    }
    c += 1;
    if (c > kQuantilePeriod) c = 0;
    inst->quant_counter[j] = static_cast<int16_t>(c);
    if (inst->quant_counter[j] > inst->quant_counter[best]) best = j;
  }
  TNRx_UpdateNoiseEstimate(inst, best * kNsxMaxMagnLen);
  int16_t param[kNsxMaxMagnLen];
  if (inst->block_index < kStartupBlocks) {
    // Start-up: blend the smooth model of the log magnitudes into the young
    // quantile estimate.
    TNRx_CalcParametricNoiseEstimate(inst, log_magn, param);
    const int b = inst->block_index;
    for (int k = 0; k < n; ++k)
      inst->noise_log[k] = static_cast<int16_t>(
          (static_cast<int32_t>(inst->noise_log[k]) * b + (param[k] + kLogMeanBias) * (kStartupBlocks - b)) /
          kStartupBlocks);
  } else {
    // Design: afterwards the smooth model of the estimate itself, raised by
    // kModelMargin, bounds it, so a stationary narrow-band component (a tone)
    // is not taken for noise.
    TNRx_CalcParametricNoiseEstimate(inst, inst->noise_log, param);
    for (int k = 0; k < n; ++k) {
      int32_t cap = param[k] + kModelMargin;
      if (inst->noise_log[k] > cap) inst->noise_log[k] = TSpl_SatW32ToW16(cap);
    }
  }
}

int32_t TNRx_ComputeSpectralFlatness(const TNRxCoreState* inst, const int16_t* log_magn,
                                     const uint16_t* magn) {
  // Geometric over arithmetic mean of bins 1 ... n-1, in Q10.
  const int n = inst->magn_len;
  int64_t sum_log = 0, sum_mag = 0;
  for (int k = 1; k < n; ++k) {
    sum_log += log_magn[k];
    sum_mag += magn[k];
  }
  // log_magn and magn are in the same Q domain.
  int32_t avg_log = static_cast<int32_t>(sum_log / (n - 1));
  uint32_t avg_mag = static_cast<uint32_t>(sum_mag / (n - 1));
  if (avg_mag == 0) return 0;
  int32_t log_arith = TNRx_Log2Q8(avg_mag);
  int32_t d = avg_log - log_arith;
  if (d > 0) d = 0;
  uint32_t f = TNRx_Pow2Q8(d + 10 * 256);
  return f > 1024 ? 1024 : static_cast<int32_t>(f);
}

int32_t TNRx_ComputeSpectralDifference(const TNRxCoreState* inst, const uint16_t* magn,
                                       const uint32_t* noise) {
  // Design: the squared distance of the spectrum from the noise estimate,
  // relative to the spectrum's energy, in Q10 (at most 1.0).
  int64_t num = 0, den = 0;
  for (int k = 0; k < inst->magn_len; ++k) {
    int64_t d = static_cast<int64_t>(magn[k]) - static_cast<int64_t>(noise[k]);
    num += d * d;
    den += static_cast<int64_t>(magn[k]) * magn[k];
  }
  if (den == 0) return 0;
  int64_t v = (num * 1024) / den;
  return v > 1024 ? 1024 : static_cast<int32_t>(v);
}

void TNRx_FeatureParameterExtraction(TNRxCoreState* inst, int flag) {
  // Design: flag 0 adds the current features to 100-bin histograms (LRT in
  // steps of 0.1, flatness and difference in steps of 0.01); flag 1 sets the
  // thresholds from the histogram peaks and clears the histograms.
  if (flag == 0) {
    int bl = inst->feature_lrt / 102;
    int bf = inst->feature_flat / 10;
    int bd = inst->feature_diff / 10;
    auto bump = [](int16_t* h, int b) {
      if (b < 0) b = 0;
      if (b >= kNsxHistSize) b = kNsxHistSize - 1;
      if (h[b] < 32767) ++h[b];
    };
    bump(inst->hist_lrt, bl);
    bump(inst->hist_flat, bf);
    bump(inst->hist_diff, bd);
    ++inst->hist_count;
    return;
  }
  auto peak = [](const int16_t* h) {
    int best = 0;
    for (int i = 1; i < kNsxHistSize; ++i)
      if (h[i] > h[best]) best = i;
    return best;
  };
  // Noise-dominated frames form the peak: speech lies above it for the LRT
  // and the difference, below it for the flatness.
  int32_t pl = (peak(inst->hist_lrt) * 102 + 51);
  int32_t pf = (peak(inst->hist_flat) * 10 + 5);
  int32_t pd = (peak(inst->hist_diff) * 10 + 5);
  inst->thr_lrt = Clamp32((pl * 6) / 5, 205, 1024);
  inst->thr_flat = Clamp32((pf * 9) / 10, 102, 973);
  inst->thr_diff = Clamp32((pd * 6) / 5, 164, 1024);
  std::memset(inst->hist_lrt, 0, sizeof(inst->hist_lrt));
  std::memset(inst->hist_flat, 0, sizeof(inst->hist_flat));
  std::memset(inst->hist_diff, 0, sizeof(inst->hist_diff));
  inst->hist_count = 0;
}

void TNRx_SpeechNoiseProb(TNRxCoreState* inst, const int32_t* post_snr, const int32_t* prior_snr) {
  const int n = inst->magn_len;
  int64_t lrt_sum = 0;
  for (int k = 0; k < n; ++k) {
    // Design: log likelihood ratio of a Gaussian speech model against noise,
    // post * prior / (1 + prior) - ln(1 + prior) (Q8, then Q10), averaged
    // over time with weight 1/2; the LRT feature is its mean over the bins.
    int64_t post = post_snr[k] > 25600 ? 25600 : post_snr[k];
    int64_t prior = prior_snr[k];
    int64_t t1 = (post * prior) / (256 + prior);
    int64_t lg = TNRx_Log2Q8(static_cast<uint32_t>(Clamp32(256 + prior, 256, INT32_MAX))) - 8 * 256;
    int64_t ln = (lg * 177) >> 8;  // ln 2 = 177/256
    int64_t llr = (t1 - ln) * 4;
    int32_t& avg = inst->log_lrt_avg[k];
    avg = Clamp32(avg + ((llr - avg) >> 1), -20480, 20480);
    lrt_sum += avg;
  }
  inst->feature_lrt = static_cast<int32_t>(lrt_sum / n);
  // Indicators (Q14) by a soft step around each threshold (design: widths 6,
  // 10 and 8 per unit of the feature).
  int32_t ind_lrt = SoftStep(Clamp32((static_cast<int64_t>(inst->feature_lrt) - inst->thr_lrt) * 6, -(1 << 20), 1 << 20));
  int32_t ind_flat = SoftStep(Clamp32((static_cast<int64_t>(inst->thr_flat) - inst->feature_flat) * 10, -(1 << 20), 1 << 20));
  int32_t ind_diff = SoftStep(Clamp32((static_cast<int64_t>(inst->feature_diff) - inst->thr_diff) * 8, -(1 << 20), 1 << 20));
  int32_t combined = static_cast<int32_t>(
      (static_cast<int64_t>(inst->weight_lrt) * ind_lrt + static_cast<int64_t>(inst->weight_flat) * ind_flat +
       static_cast<int64_t>(inst->weight_diff) * ind_diff) >> 14);
  int32_t ps = 16384 - inst->prior_nonspeech;
  ps += (combined - ps) / 10;
  inst->prior_nonspeech = Clamp32(16384 - ps, 164, 16384);
  ps = 16384 - inst->prior_nonspeech;
  // Design: prior speech probability follows the combined indicator by 1/10
  // per frame (non-speech kept within 0.01 ... 1); per bin
  // 1 / (1 + (1 - P) / P * exp(-llr)).
  int64_t odds = ps > 0 ? (static_cast<int64_t>(inst->prior_nonspeech) << 14) / ps : (int64_t{1} << 40);
  for (int k = 0; k < n; ++k) {
    int32_t arg = Clamp32(-static_cast<int64_t>(inst->log_lrt_avg[k]) * 2, -20480, 20480);
    int64_t e = spx_exp(static_cast<int16_t>(arg));  // Q16
    int64_t term = (odds * e) >> 16;                // Q14
    inst->speech_prob[k] = static_cast<int16_t>((int64_t{16384} << 14) / (16384 + term));
  }
}

void TNRx_DataSynthesis(TNRxCoreState* inst, const int16_t* real, const int16_t* imag,
                        int16_t* out) {
  const int n = inst->ana_len;
  const int half = inst->ana_len2;
  int16_t z[2 * kNsxMaxAnaLen];
  for (int k = 0; k <= half; ++k) {
    // Design: each bin takes the largest filter of itself and its two
    // neighbours, so the skirts of a strong spectral line are kept with it.
    int64_t g = inst->filter[k];  // Q14
    if (k > 0 && inst->filter[k - 1] > g) g = inst->filter[k - 1];
    if (k < half && inst->filter[k + 1] > g) g = inst->filter[k + 1];
    if (inst->dereverb_on) g = (g * inst->dereverb.gain[k]) >> 15;
    z[2 * k] = TSpl_SatW64ToW16((real[k] * g) >> 14);
    z[2 * k + 1] = TSpl_SatW64ToW16((imag[k] * g) >> 14);
  }
  for (int k = half + 1; k < n; ++k) {
    z[2 * k] = z[2 * (n - k)];
    z[2 * k + 1] = TSpl_SatW32ToW16(-static_cast<int32_t>(z[2 * (n - k) + 1]));
  }
  TSpl_ComplexBitReverse(z, inst->stages);
  int scale = TSpl_ComplexIFFT(z, inst->stages, 1);
  int shift = scale - inst->frame_norm;
  int32_t frame[kNsxMaxAnaLen];
  int64_t energy = 0;
  for (int i = 0; i < n; ++i) {
    int64_t v = shift >= 0 ? static_cast<int64_t>(z[2 * i]) * (1 << shift)
                           : (static_cast<int64_t>(z[2 * i]) + (int64_t{1} << (-shift - 1))) >> -shift;
    frame[i] = Clamp32(v, -(1 << 20), 1 << 20);
    energy += static_cast<int64_t>(frame[i]) * frame[i];
  }
  inst->energy_out = energy;
  // Design: the compensation ratio compares the energies of the windowed
  // analysis frame and of the filtered frame before the synthesis window.
  int32_t gain = 8192;  // Q13
  if (inst->gain_map && inst->block_index > 200 && inst->energy_in > 0) {
    int64_t ratio = ((inst->energy_out + inst->energy_in / 2) * 256) / inst->energy_in;
    int32_t f1 = (ratio <= 64 || ratio > 255) ? 8192 : kFactor1Table[ratio];
    int32_t f2 = ratio < 64 ? inst->factor2_table[ratio] : 8192;
    int32_t pns = inst->prior_nonspeech;
    gain = (f1 * (16384 - pns) + f2 * pns) >> 14;
  }
  for (int i = 0; i < n; ++i) {
    int64_t v = (static_cast<int64_t>(frame[i]) * inst->window[i] + 8192) >> 14;
    v = (v * gain + 4096) >> 13;
    inst->synthesis_buffer[i] = TSpl_SatW64ToW16(inst->synthesis_buffer[i] + v);
  }
  std::memcpy(out, inst->synthesis_buffer, sizeof(int16_t) * inst->block_len);
  std::memmove(inst->synthesis_buffer, inst->synthesis_buffer + inst->block_len,
               sizeof(int16_t) * (n - inst->block_len));
  std::memset(inst->synthesis_buffer + n - inst->block_len, 0, sizeof(int16_t) * inst->block_len);
}

namespace {

// Delays one upper band by the low band's latency and scales it (Q14).
void ProcessHighBand(TNRxCoreState* inst, int16_t* delay, const int16_t* in, int stride,
                     int16_t* out, int32_t gain) {
  const int len = inst->block_len;
  const int lag = inst->ana_len - inst->block_len;
  int16_t line[kNsxMaxAnaLen];
  std::memcpy(line, delay, sizeof(int16_t) * lag);
  for (int i = 0; i < len; ++i) line[lag + i] = in[i * stride];
  for (int i = 0; i < len; ++i)
    out[i * stride] = TSpl_SatW32ToW16((line[i] * gain + 8192) >> 14);
  std::memcpy(delay, line + len, sizeof(int16_t) * lag);
}

}  // namespace

int TNRx_ProcessCore(TNRxCoreState* inst, const int16_t* in_low, const int16_t* in_high,
                     int16_t* out_low, int16_t* out_high, int flags) {
  (void)flags;
  if (inst == nullptr || inst->init_flag != 1) return -1;
  const bool upper = inst->fs == 32000 || inst->fs == 48000;
  if (in_low == nullptr || out_low == nullptr) return -1;
  if (upper && (in_high == nullptr || out_high == nullptr)) return -1;
  const int n = inst->magn_len;
  int16_t block[kNsxMaxAnaLen];
  std::memcpy(block, in_low, sizeof(int16_t) * inst->block_len);
  int16_t real[kNsxMaxMagnLen], imag[kNsxMaxMagnLen];
  uint16_t magn[kNsxMaxMagnLen];
  int q = 0;
  TNRx_DataAnalysis(inst, block, real, imag, magn, &q);
  int32_t hb_gain = 16384;
  if (inst->zero_input) {
    // A silent frame passes the synthesis buffer on unchanged; design: the
    // upper bands then pass with gain 1.
    std::memcpy(out_low, inst->synthesis_buffer, sizeof(int16_t) * inst->block_len);
    std::memmove(inst->synthesis_buffer, inst->synthesis_buffer + inst->block_len,
                 sizeof(int16_t) * (inst->ana_len - inst->block_len));
    std::memset(inst->synthesis_buffer + inst->ana_len - inst->block_len, 0,
                sizeof(int16_t) * inst->block_len);
  } else {
    int16_t log_magn[kNsxMaxMagnLen];
    for (int k = 0; k < n; ++k)
      log_magn[k] = TSpl_SatW32ToW16(TNRx_Log2Q8(magn[k] ? magn[k] : 1) - 256 * q);
    TNRx_NoiseEstimation(inst, log_magn);
    uint32_t noise[kNsxMaxMagnLen];
    for (int k = 0; k < n; ++k) {
      uint32_t v = TNRx_Pow2Q8(inst->noise_log[k] + 256 * q);
      noise[k] = v == 0 ? 1 : v;
    }
    int32_t post[kNsxMaxMagnLen], prior[kNsxMaxMagnLen];
    const int dq = q - inst->prev_q;
    for (int k = 0; k < n; ++k) {
      int64_t nk = noise[k];
      int64_t n2 = nk * nk;
      int64_t m = magn[k];
      int64_t ps = (m * m * 256) / n2;  // power ratio, Q8
      post[k] = Clamp32(ps, 0, 256 * 10000);
      // Design: power-ratio SNRs in Q8; decision-directed prior 0.98 previous
    // clean power + 0.02 (post - 1).
      int64_t prev = ShiftBy(static_cast<int64_t>(inst->prev_magn[k]), dq);
      int64_t clean = (prev * inst->filter[k]) >> 14;
      int64_t pr = clean > 3037000499LL ? INT64_MAX / 512 : (clean * clean * 256) / n2;
      int64_t pm1 = ps > 256 ? ps - 256 : 0;
      prior[k] = Clamp32((251 * (pr > (int64_t{1} << 40) ? (int64_t{1} << 40) : pr) + 5 * pm1) >> 8, 0,
                         256 * 10000);
    }
    // Features: flatness over absolute log magnitudes (shift back to Q(q)).
    int16_t log_q[kNsxMaxMagnLen];
    for (int k = 0; k < n; ++k) log_q[k] = TSpl_SatW32ToW16(log_magn[k] + 256 * q);
    int32_t flat = TNRx_ComputeSpectralFlatness(inst, log_q, magn);
    // Design: flatness and difference are smoothed with weight 0.3.
    inst->feature_flat += (3 * (flat - inst->feature_flat)) / 10;
    int32_t diff = TNRx_ComputeSpectralDifference(inst, magn, noise);
    inst->feature_diff += (3 * (diff - inst->feature_diff)) / 10;
    TNRx_SpeechNoiseProb(inst, post, prior);
    if (inst->block_index >= kStartupBlocks) {
      TNRx_FeatureParameterExtraction(inst, 0);
      if (inst->hist_count >= kThresholdUpdate) TNRx_FeatureParameterExtraction(inst, 1);
    }
    // Design: Wiener-type filter prior / (overdrive + prior), bounded below by
    // the denoise bound and above by 1.
    for (int k = 0; k < n; ++k) {
      int64_t g = (static_cast<int64_t>(prior[k]) << 14) / (prior[k] + inst->overdrive);
      if (g < inst->denoise_bound) g = inst->denoise_bound;
      if (g > 16384) g = 16384;
      inst->filter[k] = static_cast<int16_t>(g);
      inst->prev_magn[k] = magn[k];
    }
    inst->prev_q = q;
    if (inst->dereverb_on) De_Late_reverb_x(reinterpret_cast<const int16_t*>(magn), &inst->dereverb, q);
    TNRx_DataSynthesis(inst, real, imag, out_low);
    if (upper) {
      // Design: upper-band gain = mean speech probability x mean filter +
      // (1 - mean probability) x denoise bound, over the top quarter of the
      // bins; the bands are delayed by the low band's latency.
      int from = (3 * (n - 1)) / 4;
      int64_t sp = 0, sf = 0;
      for (int k = from; k < n; ++k) {
        sp += inst->speech_prob[k];
        sf += inst->filter[k];
      }
      int cnt = n - from;
      int64_t ap = sp / cnt, af = sf / cnt;
      int64_t g = (ap * af + (16384 - ap) * inst->denoise_bound) >> 14;
      hb_gain = Clamp32(g, inst->denoise_bound, 16384);
    }
  }
  if (upper) {
    int bands = inst->fs == 48000 ? 2 : 1;
    for (int b = 0; b < bands; ++b)
      ProcessHighBand(inst, inst->hb_delay[b], in_high + b, bands, out_high + b, hb_gain);
  }
  inst->block_index += 1;
  return 0;
}
