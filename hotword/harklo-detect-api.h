/*
 * Plain-function interface of the hotword engine.
 *
 * A detector lives behind an opaque handle from HarkloDetectConstructor to
 * HarkloDetectDestructor. Audio is 16 kHz, one channel, 16-bit signed.
 * The functions catch nothing: an engine error is thrown (as a C++
 * std::runtime_error) out of the call that raised it.
 */
#ifndef HARKLO_DETECT_API_H
#define HARKLO_DETECT_API_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque detector; only the engine knows its layout. */
typedef struct HarkloDetectHandle HarkloDetectHandle;

HarkloDetectHandle* HarkloDetectConstructor(const char* resource_filename, const char* model_str);
bool HarkloDetectReset(HarkloDetectHandle* detector);
/* -2 silence, -1 error, 0 voice without a hotword, k >= 1 hotword number k. */
int HarkloDetectRunDetection(HarkloDetectHandle* detector, const int16_t* data, int array_length,
                             bool is_end);
void HarkloDetectSetSensitivity(HarkloDetectHandle* detector, const char* sensitivity_str);
void HarkloDetectSetAudioGain(HarkloDetectHandle* detector, float audio_gain);
void HarkloDetectUpdateModel(HarkloDetectHandle* detector);
void HarkloDetectApplyFrontend(HarkloDetectHandle* detector, bool apply_frontend);
int HarkloDetectNumHotwords(HarkloDetectHandle* detector);
int HarkloDetectSampleRate(HarkloDetectHandle* detector);
int HarkloDetectNumChannels(HarkloDetectHandle* detector);
int HarkloDetectBitsPerSample(HarkloDetectHandle* detector);
void HarkloDetectDestructor(HarkloDetectHandle* detector);

#ifdef __cplusplus
}
#endif

#endif
