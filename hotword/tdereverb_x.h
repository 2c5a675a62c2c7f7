// Late-reverberation suppressor: a per-bin gain from an exponentially decayed
// history of the power spectrum, applied by the noise suppressor.
#ifndef HOTWORD_TDEREVERB_X_H_
#define HOTWORD_TDEREVERB_X_H_

#include <cstdint>

struct TDereverbXState {
  int32_t state_flag;     // 2 before the first frame, 1 afterwards
  int32_t bins;
  int32_t frame_counter;
  int16_t frame_length;
  int16_t history_depth;  // D
  int16_t decay_param;
  int32_t frame_decay;    // Q16
  int16_t decay_multiplier;
  int16_t alpha;          // Q15 time-smoothing weight
  int16_t gain_floor;     // Q15
  int16_t win_half;
  int16_t window[9];      // Q15
  int32_t* power;         // current power
  int32_t* decayed;       // decayed previous power
  int32_t* fill;          // fill-phase decayed power
  int32_t* oldest;        // oldest history entry
  int32_t* late;          // late-reverberation power
  int32_t* previous;      // previous power
  int32_t* copy;          // power copy
  int32_t* history;       // (D - 1) x bins
  int32_t history_pos;
  int16_t* raw_gain;
  int16_t* gain;          // smoothed gains, the output
  int16_t* prev_gain;
  int16_t* history_q;     // D - 1 entries
  int16_t prev_q;
};

int Init_TDereverb_x_Params(TDereverbXState* st, int bins, int sample_rate);
void Reset_TDereverb_x_Params(TDereverbXState* st);
void Delete_TDereverb_x_Params(TDereverbXState* st);
void De_Late_reverb_x(const int16_t* magnitudes, TDereverbXState* st, int q);
void win_smooth_x(const uint16_t* in, int16_t* out, const int16_t* window, int n, int length);

#endif  // HOTWORD_TDEREVERB_X_H_
