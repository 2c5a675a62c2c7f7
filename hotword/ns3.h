// String-keyed wrapper around the fixed-point noise suppressor.
#ifndef HOTWORD_NS3_H_
#define HOTWORD_NS3_H_

#include <cstdint>

#include "noise_suppression_x.h"

// Results and status codes of the NS3_ and AGC_ wrappers.
constexpr int kFrontendOk = 1;
constexpr int kFrontendNoHandle = 2;
constexpr int kFrontendBadArgument = 4;

struct Ns3Handle {
  TNRxCoreState* ns;
  int32_t frame_length;
};

Ns3Handle* NS3_Init(int sample_rate, int frame_length, int* status);
int NS3_Process(Ns3Handle* h, int16_t* in_low, int16_t* in_high, int16_t* out_low,
                int16_t* out_high, int flags);
int NS3_SetPara(Ns3Handle* h, const char* name, const char* value);
int NS3_Exit(Ns3Handle* h);

// Shared by both wrappers: the rates and frame lengths they accept.
bool FrontendRateAndFrameValid(int sample_rate, int frame_length);
// Parses a base-10 integer the way both wrappers read their values; false
// when the text is not a number within the int range.
bool FrontendParseInt(const char* text, int* value);

#endif  // HOTWORD_NS3_H_
