// Fixed-point noise suppressor core: quantile noise tracking, a speech/noise
// model on three features, a Wiener-type suppression filter per bin, and the
// optional late-reverberation gain.
#ifndef HOTWORD_NSX_CORE_H_
#define HOTWORD_NSX_CORE_H_

#include <cstdint>

#include "tdereverb_x.h"

constexpr int kNsxMaxAnaLen = 256;
constexpr int kNsxMaxMagnLen = 129;
constexpr int kNsxSimult = 3;
constexpr int kNsxHistSize = 100;

struct TNRxCoreState {
  uint32_t fs;
  int block_len;   // 80 or 160
  int ana_len;     // 128 or 256
  int stages;      // 7 or 8
  int ana_len2;    // half length
  int magn_len;    // 65 or 129
  const int16_t* window;  // Q14
  int16_t analysis_buffer[kNsxMaxAnaLen];
  int16_t synthesis_buffer[kNsxMaxAnaLen];
  int16_t hb_delay[2][kNsxMaxAnaLen];  // upper-band delay lines

  // Quantile noise tracker (log2 magnitudes in Q8).
  int16_t log_quantile[kNsxSimult * kNsxMaxMagnLen];
  int16_t density[kNsxSimult * kNsxMaxMagnLen];
  int16_t quant_counter[kNsxSimult];
  int16_t noise_log[kNsxMaxMagnLen];  // noise estimate used this frame, log2 Q8
  int quantile_started;

  // Parametric start-up model.
  int32_t pink_num_sum;  // intercept and slope sums of the pink fit, Q8
  int32_t pink_slope_sum;

  // Suppression filter and decision-directed memory.
  int16_t filter[kNsxMaxMagnLen];       // Q14
  uint16_t prev_magn[kNsxMaxMagnLen];   // Q(prev_q)
  int prev_q;
  int32_t log_lrt_avg[kNsxMaxMagnLen];  // per-bin log likelihood ratio, Q10
  int16_t speech_prob[kNsxMaxMagnLen];  // Q14

  // Speech/noise model.
  int32_t prior_nonspeech;  // Q14
  int32_t feature_lrt;      // Q10
  int32_t feature_flat;     // Q10
  int32_t feature_diff;     // Q10
  int32_t thr_lrt, thr_flat, thr_diff;      // Q10
  int32_t weight_lrt, weight_flat, weight_diff;  // Q14
  int16_t hist_lrt[kNsxHistSize];
  int16_t hist_flat[kNsxHistSize];
  int16_t hist_diff[kNsxHistSize];
  int hist_count;

  // Aggressiveness.
  int aggr_mode;
  int16_t denoise_bound;   // Q14
  int16_t overdrive;       // Q8
  int gain_map;            // energy compensation on
  const int16_t* factor2_table;

  int16_t frame_norm;  // normalisation shift of the current frame
  int32_t block_index;
  int64_t energy_in;
  int64_t energy_out;
  int zero_input;
  int init_flag;

  int dereverb_on;
  TDereverbXState dereverb;
};

int TNRx_InitCore(TNRxCoreState* inst, uint32_t sample_rate);
int TNRx_set_policy_core(TNRxCoreState* inst, int mode);
int TNRx_set_dereverb_core(TNRxCoreState* inst, int on);
int TNRx_ProcessCore(TNRxCoreState* inst, const int16_t* in_low, const int16_t* in_high,
                     int16_t* out_low, int16_t* out_high, int flags);

// Sub-steps, exposed for tests.
void TNRx_DataAnalysis(TNRxCoreState* inst, const int16_t* block, int16_t* real, int16_t* imag,
                       uint16_t* magn, int* q);
void TNRx_NoiseEstimation(TNRxCoreState* inst, const int16_t* log_magn);
void TNRx_UpdateNoiseEstimate(TNRxCoreState* inst, int offset);
void TNRx_CalcParametricNoiseEstimate(TNRxCoreState* inst, const int16_t* log_values,
                                      int16_t* parametric);
int32_t TNRx_ComputeSpectralFlatness(const TNRxCoreState* inst, const int16_t* log_magn,
                                     const uint16_t* magn);
int32_t TNRx_ComputeSpectralDifference(const TNRxCoreState* inst, const uint16_t* magn,
                                       const uint32_t* noise);
void TNRx_FeatureParameterExtraction(TNRxCoreState* inst, int flag);
void TNRx_SpeechNoiseProb(TNRxCoreState* inst, const int32_t* post_snr, const int32_t* prior_snr);
void TNRx_DataSynthesis(TNRxCoreState* inst, const int16_t* real, const int16_t* imag,
                        int16_t* out);

int16_t TNRx_Log2Q8(uint32_t x);
uint32_t TNRx_Pow2Q8(int32_t log2_q8);

extern const int16_t kBlocks80w128x[128];
extern const int16_t kBlocks160w256x[256];
extern const int16_t kFactor1Table[256];
extern const int16_t kFactor2Aggressiveness1[64];
extern const int16_t kFactor2Aggressiveness2[64];
extern const int16_t kFactor2Aggressiveness3[64];

#endif  // HOTWORD_NSX_CORE_H_
