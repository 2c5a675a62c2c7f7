// String-keyed wrapper around the fixed-point automatic gain control.
#ifndef HOTWORD_AGC_H_
#define HOTWORD_AGC_H_

#include <cstdint>

#include "analog_agc.h"

struct AgcHandle {
  TAgcState* agc;
  int32_t frame_length;
  int32_t mic_level;
  int32_t saturation_warning;
};

// Last values set through "AGC_Level" and "AGC_Power", shared by every handle.
extern int agc_targetlevel;
extern int agc_targetpower;

AgcHandle* AGC_Init(int sample_rate, int frame_length, int mode, int* status);
int AGC_Process(AgcHandle* h, int16_t* in_low, int16_t* in_high, int16_t* out_low,
                int16_t* out_high, int mode);
int AGC_SetPara(AgcHandle* h, const char* name, const char* value);
int AGC_Exit(AgcHandle* h);

#endif  // HOTWORD_AGC_H_
