// Entry points of the fixed-point noise suppressor.
#ifndef HOTWORD_NOISE_SUPPRESSION_X_H_
#define HOTWORD_NOISE_SUPPRESSION_X_H_

#include <cstdint>

#include "nsx_core.h"

int TNRx_Create(TNRxCoreState** out);
int TNRx_Free(TNRxCoreState* inst);
int TNRx_Init(TNRxCoreState* inst, int sample_rate);
int TNRx_set_policy(TNRxCoreState* inst, int mode);
int TNRx_set_dereverb(TNRxCoreState* inst, int on);
// A frame is 80 samples at 8000 Hz, otherwise 160 per band. At 48000 Hz in_high and out_high each
// interleave two upper bands, sample by sample.
int TNRx_Process(TNRxCoreState* inst, const int16_t* in_low, const int16_t* in_high,
                 int16_t* out_low, int16_t* out_high, int flags);

#endif  // HOTWORD_NOISE_SUPPRESSION_X_H_
