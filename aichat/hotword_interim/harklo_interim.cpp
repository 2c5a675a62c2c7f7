// The hotword engine is not part of this build: construction reports an
// engine error, as a missing model file would, and no handle ever exists.
#include <stdexcept>

#include "harklo-detect-api.h"

namespace {
[[noreturn]] void NoEngine() {
    throw std::runtime_error("HarkloDetect: hotword engine not available in this build.");
}
}  // namespace

extern "C" {

HarkloDetectHandle* HarkloDetectConstructor(const char*, const char*) { NoEngine(); }
bool HarkloDetectReset(HarkloDetectHandle*) { NoEngine(); }
int HarkloDetectRunDetection(HarkloDetectHandle*, const int16_t*, int, bool) { NoEngine(); }
void HarkloDetectSetSensitivity(HarkloDetectHandle*, const char*) { NoEngine(); }
void HarkloDetectSetAudioGain(HarkloDetectHandle*, float) { NoEngine(); }
void HarkloDetectUpdateModel(HarkloDetectHandle*) { NoEngine(); }
void HarkloDetectApplyFrontend(HarkloDetectHandle*, bool) { NoEngine(); }
int HarkloDetectNumHotwords(HarkloDetectHandle*) { NoEngine(); }
int HarkloDetectSampleRate(HarkloDetectHandle*) { NoEngine(); }
int HarkloDetectNumChannels(HarkloDetectHandle*) { NoEngine(); }
int HarkloDetectBitsPerSample(HarkloDetectHandle*) { NoEngine(); }
void HarkloDetectDestructor(HarkloDetectHandle*) { NoEngine(); }

}  // extern "C"
