// Digital half of the fixed-point automatic gain control: a level-tracking
// compressor and limiter driven by a 32-entry gain table, and the level VAD.
#ifndef HOTWORD_DIGITAL_AGC_H_
#define HOTWORD_DIGITAL_AGC_H_

#include <cstdint>

struct TAgcVadState {
  int32_t downsample_state[8];
  int16_t hp_state;
  int16_t counter;
  int16_t mean_long_term;    // Q10
  int32_t var_long_term;     // Q8
  int16_t std_long_term;     // Q10
  int16_t mean_short_term;   // Q10
  int32_t var_short_term;    // Q8
  int16_t std_short_term;    // Q10
  int16_t log_ratio;         // Q10
};

struct TAgcDigitalState {
  int32_t capacitor_slow;
  int32_t capacitor_fast;
  int32_t gain;              // Q16
  int32_t gain_table[32];    // Q16
  int16_t gate_previous;
  int16_t agc_mode;
  TAgcVadState vad_nearend;
  TAgcVadState vad_farend;
};

extern const uint16_t kGenFuncTable[128];

int32_t TAgc_CalculateGainTable(int32_t* table, int16_t compression_gain, int16_t target_level,
                                uint8_t limiter, int16_t analog_target);
int32_t TAgc_InitDigital(TAgcDigitalState* st, int16_t mode);
void TAgc_InitVad(TAgcVadState* st);
int16_t TAgc_ProcessVad(TAgcVadState* st, const int16_t* signal, int16_t samples);
int32_t TAgc_AddFarendToDigital(TAgcDigitalState* st, const int16_t* far, int16_t samples);
int32_t TAgc_ProcessDigital(TAgcDigitalState* st, const int16_t* in_low, const int16_t* in_high,
                            int16_t* out_low, int16_t* out_high, uint32_t sample_rate,
                            int16_t low_level);

// The table index of the loudest entry the limiter covers for an analog target.
int TAgc_LimiterEntries(int16_t analog_target);

#endif  // HOTWORD_DIGITAL_AGC_H_
