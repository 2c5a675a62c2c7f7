/*
 * Wraps the noise suppressor in a heap handle that is tuned by name and value strings. NS3_Init
 * returns a handle only once the suppressor inside it is initialised; frames and settings then
 * pass through it until NS3_Exit frees both.
 */
#include "ns3.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

// Rate and length are checked separately, so 8000 with 480 passes.
bool FrontendRateAndFrameValid(int sample_rate, int frame_length) {
  bool rate = sample_rate == 8000 || sample_rate == 16000 || sample_rate == 32000 || sample_rate == 48000;
  bool frame = frame_length == 80 || frame_length == 160 || frame_length == 320 || frame_length == 480;
  return rate && frame;
}

bool FrontendParseInt(const char* text, int* value) {
  if (text == nullptr) return false;
  errno = 0;
  // Without an end pointer trailing text is ignored: "12ab" gives 12.
  long v = std::strtol(text, nullptr, 10);
  // Like strtol, text without digits reads as 0; values outside int are refused.
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

Ns3Handle* NS3_Init(int sample_rate, int frame_length, int* status) {
  int dummy = 0;
  if (status == nullptr) status = &dummy;
  if (!FrontendRateAndFrameValid(sample_rate, frame_length)) {
    *status = kFrontendBadArgument;
    return nullptr;
  }
  auto* h = static_cast<Ns3Handle*>(std::calloc(1, sizeof(Ns3Handle)));
  // Design: when memory cannot be had the status is "no handle" (2).
  if (h == nullptr) {
    *status = kFrontendNoHandle;
    return nullptr;
  }
  // init_flag is tested too, since TNRx_Init can return 0 with the instance unusable. After a
  // failed create h->ns is null, which TNRx_Free accepts.
  if (TNRx_Create(&h->ns) != 0 || TNRx_Init(h->ns, sample_rate) != 0 || h->ns->init_flag != 1) {
    TNRx_Free(h->ns);
    std::free(h);
    *status = kFrontendNoHandle;
    return nullptr;
  }
  TNRx_set_policy(h->ns, 1);
  h->frame_length = frame_length;
  *status = kFrontendOk;
  return h;
}

int NS3_Process(Ns3Handle* h, int16_t* in_low, int16_t* in_high, int16_t* out_low,
                int16_t* out_high, int flags) {
  if (h == nullptr) return kFrontendNoHandle;
  TNRx_Process(h->ns, in_low, in_high, out_low, out_high, flags);
  return kFrontendOk;
}

int NS3_SetPara(Ns3Handle* h, const char* name, const char* value) {
  if (h == nullptr) return kFrontendNoHandle;
  if (name == nullptr || value == nullptr) return kFrontendBadArgument;
  int v = 0;
  bool parsed = FrontendParseInt(value, &v);
  if (std::strcmp(name, "NS_Power") == 0) {
    // Policy 1 goes in first, so a refused value falls back to it instead of keeping the old one:
    // "3" then "7" ends at policy 1.
    TNRx_set_policy(h->ns, 1);
    if (!parsed || TNRx_set_policy(h->ns, v) != 0) return kFrontendBadArgument;
    return kFrontendOk;
  }
  if (std::strcmp(name, "DR_Power") == 0) {
    // Same fallback, to off: "2" is refused and leaves dereverberation at 0.
    TNRx_set_dereverb(h->ns, 0);
    if (!parsed || TNRx_set_dereverb(h->ns, v) != 0) return kFrontendBadArgument;
    return kFrontendOk;
  }
  return kFrontendBadArgument;
}

int NS3_Exit(Ns3Handle* h) {
  if (h == nullptr) return kFrontendOk;
  TNRx_Free(h->ns);
  std::free(h);
  return kFrontendOk;
}
