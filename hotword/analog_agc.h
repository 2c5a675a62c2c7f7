// Fixed-point automatic gain control: configuration, level measurement, the
// analog (microphone level) adaptation and the frame entry points.
#ifndef HOTWORD_ANALOG_AGC_H_
#define HOTWORD_ANALOG_AGC_H_

#include <cstdint>

#include "digital_agc.h"

// The codes fit int16_t, the type of the state's last_error.
constexpr int16_t kAgcUnspecifiedError = 18000;
constexpr int16_t kAgcUninitializedError = 18002;
constexpr int16_t kAgcBadParameterError = 18004;
constexpr int16_t kAgcInitMark = 42;

enum {
  kAgcModeUnchanged = 0,
  kAgcModeAdaptiveAnalog = 1,
  kAgcModeAdaptiveDigital = 2,
  kAgcModeFixedDigital = 3
};

struct TAgcConfig {
  int16_t target_level_dbfs;    // dB below full scale, 0 ... 31
  // TAgc_CalculateGainTable accepts a compression gain only if (2 * gain + 1) / 3 lies in 0 ...
  // 127: 191 gives 127 and passes, 192 gives 128 and returns -1.
  int16_t compression_gain_db;
  uint8_t limiter_enable;
};

// The scalar members have no initialisers, so a newly declared state holds indeterminate values
// until they are set. The VAD and digital parts are held by value and share its lifetime.
struct TAgcState {
  // Configuration.
  uint32_t fs;
  int16_t agc_mode;
  TAgcConfig config;
  TAgcConfig default_config;
  TAgcConfig last_config;
  int16_t last_error;
  int16_t init_flag;

  // Analog targets.
  int32_t analog_target_level;
  int32_t start_upper_limit, start_lower_limit;
  int32_t upper_primary_limit, lower_primary_limit;
  int32_t upper_secondary_limit, lower_secondary_limit;
  int32_t upper_limit, lower_limit;
  int16_t target_idx;
  // TAgc_LimiterEntries takes a target in this unit and adds about one table entry per 3 dB: 9
  // gives 2 + 73728 / 24660 = 4.
  int16_t analog_target;  // dB

  // Measurements.
  int32_t env[2][10];
  int32_t energy[2][5];
  int16_t in_queue;
  int32_t ring_energy[10];
  int16_t ring_pos;
  // Holds the sum divided by 128; a left shift by 3 brings it to the Q(-4) scale of
  // energy_lp_short.
  int32_t energy_sum10;     // Q(-7)
  int32_t energy_lp_short;  // Q(-4)
  int32_t energy_lp_long;   // same domain as the limits
  int32_t energy_max_first_speech;
  int16_t env_sum;

  // Levels.
  int32_t mic_vol;
  int32_t mic_ref;
  int32_t mic_gain_idx;
  int32_t min_level;
  int32_t max_level;
  int32_t max_init;
  int32_t max_analog;
  int32_t min_output;
  int32_t zero_ctrl_max;
  int32_t last_in_mic_level;

  // Counters.
  int16_t ms_too_low;
  int16_t ms_too_high;
  int16_t change_to_slow_mode;
  int16_t first_call;
  int16_t ms_zero;
  int16_t mute_guard_ms;
  int16_t active_speech;
  int16_t ms_inner_change;
  int16_t ms_outer_change;
  int16_t vad_threshold;
  int16_t low_level_signal;
  int16_t scale;

  int32_t filter_state[8];
  // Separate from the two detectors inside digital, because TAgc_ProcessVad updates running means
  // and filter memory that must follow a single signal.
  TAgcVadState vad_mic;
  // Gain and capacitors carry over between calls of TAgc_ProcessDigital, so its 10 ms frames must
  // arrive in order.
  TAgcDigitalState digital;
};

int TAgc_Create(TAgcState** out);
int TAgc_Free(TAgcState* st);
int TAgc_Init_org(TAgcState* st, int32_t min_level, int32_t max_level, int16_t mode,
                  uint32_t sample_rate);
int TAgc_set_config(TAgcState* st, TAgcConfig config);
// The buffers are not const, unlike the inputs of TAgc_Process, so callers must not rely on their
// samples staying unchanged.
int TAgc_AddMic(TAgcState* st, int16_t* in_low, int16_t* in_high, int16_t samples);
int TAgc_VirtualMic(TAgcState* st, int16_t* in_low, int16_t* in_high, int16_t samples,
                    int32_t level_in, int32_t* level_out);
int TAgc_Process(TAgcState* st, const int16_t* in_low, const int16_t* in_high, int16_t samples,
                 int16_t* out_low, int16_t* out_high, int32_t level_in, int32_t* level_out,
                 int16_t far_end, uint8_t* saturation_warning);
// TAgc_ProcessVad produces log ratios in Q10, clamped to -2048 ... 2048, or two deviations either
// way.
int TAgc_ProcessAnalog(TAgcState* st, int32_t level_in, int32_t* level_out, int16_t vad_log_ratio,
                       int16_t far_end, uint8_t* saturation_warning);
int TAgc_Version(char* text, int16_t length);

// Sub-steps of the analog adaptation.
void TAgc_UpdateAgcThresholds(TAgcState* st);
void TAgc_SaturationCtrl(TAgcState* st, uint8_t* saturated, const int32_t* env);
void TAgc_ZeroCtrl(TAgcState* st, int32_t* mic_vol, const int32_t* env);
void TAgc_SpeakerInactiveCtrl(TAgcState* st);
int16_t TAgc_ExpCurve(int16_t volume, int16_t* index);

#endif  // HOTWORD_ANALOG_AGC_H_
