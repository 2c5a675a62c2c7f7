/*
 * Wraps the gain control in a handle that callers drive with plain integers and text settings.
 * AGC_Init allocates and configures the state, AGC_Process then takes one frame at a time, and
 * AGC_Exit frees both allocations. The mode given with each call decides whether a frame is
 * measured before it is processed, and by which route. The two target values are global, so a
 * setting made through one handle also enters later settings of the others.
 */
#include "agc.h"

#include <cstdlib>
#include <cstring>

#include "ns3.h"

int agc_targetlevel = 4;
int agc_targetpower = 5;

AgcHandle* AGC_Init(int sample_rate, int frame_length, int mode, int* status) {
  int dummy = 0;
  if (status == nullptr) status = &dummy;
  if (!FrontendRateAndFrameValid(sample_rate, frame_length)) {
    *status = kFrontendBadArgument;
    return nullptr;
  }
  auto* h = static_cast<AgcHandle*>(std::calloc(1, sizeof(AgcHandle)));
  // Design: when memory cannot be had the status is "no handle" (2).
  if (h == nullptr) {
    *status = kFrontendNoHandle;
    return nullptr;
  }
  if (TAgc_Create(&h->agc) != 0) {
    std::free(h);
    *status = kFrontendNoHandle;
    return nullptr;
  }
  // mode + 1 has to lie from 0 to 3, so mode 2 passes as 3 and mode 3 is refused.
  if (TAgc_Init_org(h->agc, 0, 255, static_cast<int16_t>(mode + 1), static_cast<uint32_t>(sample_rate)) != 0) {
    TAgc_Free(h->agc);
    std::free(h);
    *status = kFrontendBadArgument;
    return nullptr;
  }
  // At 32000 and 48000 Hz the length counts low-band samples, 160 per 10 ms, whatever the caller
  // passed.
  h->frame_length = (sample_rate == 32000 || sample_rate == 48000) ? 160 : frame_length;
  *status = kFrontendOk;
  return h;
}

int AGC_Process(AgcHandle* h, int16_t* in_low, int16_t* in_high, int16_t* out_low,
                int16_t* out_high, int mode) {
  if (h == nullptr) return kFrontendNoHandle;
  TAgcState* st = h->agc;
  st->agc_mode = static_cast<int16_t>(mode + 1);
  const int16_t n = static_cast<int16_t>(h->frame_length);
  uint8_t sat = 0;
  int32_t level = 0;
  switch (mode) {
    case 0:
      TAgc_AddMic(st, in_low, in_high, n);
      TAgc_Process(st, in_low, in_high, n, out_low, out_high, 0, &level, 0, &sat);
      h->mic_level = level;
      break;
    case 1: {
      int32_t virtual_level = 0;
      // The level handed in is the last one stored by mode 0, or the 0 from calloc when that mode
      // has not run.
      TAgc_VirtualMic(st, in_low, in_high, n, h->mic_level, &virtual_level);
      TAgc_Process(st, in_low, in_high, n, out_low, out_high, virtual_level, &level, 0, &sat);
      break;
    }
    default:
      TAgc_Process(st, in_low, in_high, n, out_low, out_high, 0, &level, 0, &sat);
      break;
  }
  h->saturation_warning = sat;
  return kFrontendOk;
}

namespace {

int16_t Clamp16(int v) { return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

}  // namespace

int AGC_SetPara(AgcHandle* h, const char* name, const char* value) {
  if (h == nullptr) return kFrontendNoHandle;
  if (name == nullptr || value == nullptr) return kFrontendBadArgument;
  int v = 0;
  if (!FrontendParseInt(value, &v)) return kFrontendBadArgument;
  TAgcConfig cfg;
  cfg.limiter_enable = 1;
  if (std::strcmp(name, "AGC_Level") == 0) {
    agc_targetlevel = v;
    // The setting that is not named comes from its global: "AGC_Level" with 10, after the initial
    // values, gives target 10 and gain 5.
    cfg.target_level_dbfs = Clamp16(v);
    cfg.compression_gain_db = Clamp16(agc_targetpower);
  } else if (std::strcmp(name, "AGC_Power") == 0) {
    agc_targetpower = v;
    cfg.target_level_dbfs = Clamp16(agc_targetlevel);
    cfg.compression_gain_db = Clamp16(v);
  } else {
    return kFrontendBadArgument;
  }
  // A value outside int16 is refused rather than cut to another valid one.
  if (v < -32768 || v > 32767) return kFrontendBadArgument;
  return TAgc_set_config(h->agc, cfg) == 0 ? kFrontendOk : kFrontendBadArgument;
}

int AGC_Exit(AgcHandle* h) {
  if (h == nullptr) return kFrontendOk;
  TAgc_Free(h->agc);
  std::free(h);
  return kFrontendOk;
}
