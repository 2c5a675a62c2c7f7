/*
 * Stands in for the hotword engine behind its C interface, so tests can trigger a detection with
 * marker samples and failures through an environment variable. Each handle keeps its own marker
 * run, while the counters are shared by all handles and guarded by one mutex. Callers read them as
 * a copy through GetStats.
 */
#include "hotword_double.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

#include "harklo-detect-api.h"

struct HarkloDetectHandle {
    int run = 0;  // marker samples seen in a row
    float gain = 1.0f;
    std::string sensitivity;
};

namespace hotword_double {
namespace {

std::mutex stats_mutex;
Stats stats{};

// The variable is read on every call, so a test can switch a failure on or off while a detector
// exists.
bool FailSelected(const char* what) {
    const char* value = getenv(kFailVariable);
    return value != nullptr && strcmp(value, what) == 0;
}

}  // namespace

Stats GetStats() {
    std::lock_guard<std::mutex> lock(stats_mutex);
    return stats;
}

}  // namespace hotword_double

using hotword_double::stats;
using hotword_double::stats_mutex;

extern "C" {

HarkloDetectHandle* HarkloDetectConstructor(const char* resource_filename, const char* model_str) {
    if (resource_filename == nullptr || model_str == nullptr) throw std::runtime_error("null file name");
    if (hotword_double::FailSelected("construct"))
        throw std::runtime_error(std::string("Cannot open model file ") + model_str);
    // Reached only after both throwing checks, so a failed construction is not counted.
    std::lock_guard<std::mutex> lock(stats_mutex);
    ++stats.constructed;
    return new HarkloDetectHandle();
}

bool HarkloDetectReset(HarkloDetectHandle* detector) {
    detector->run = 0;
    return true;
}

int HarkloDetectRunDetection(HarkloDetectHandle* detector, const int16_t* data, int array_length,
                             bool) {
    if (detector == nullptr || data == nullptr) abort();
    {
        // The inner scope releases the mutex before the scan. The detection branch locks it again,
        // and std::mutex is not recursive, so holding it until then would deadlock.
        std::lock_guard<std::mutex> lock(stats_mutex);
        ++stats.blocks;
        if (array_length == 0) ++stats.empty_blocks;
        stats.samples += array_length;
    }
    // Thrown after counting, so a failing call still shows up in the block and sample totals.
    if (hotword_double::FailSelected("detect")) throw std::logic_error("detection failed");
    for (int i = 0; i < array_length; ++i) {
        // The run lives in the handle and survives between calls: 40 markers at the end of one
        // block and 24 at the start of the next make 64 and report a hotword. One other sample
        // sets it back to 0.
        detector->run = data[i] == hotword_double::kMarkerSample ? detector->run + 1 : 0;
        if (detector->run >= hotword_double::kMarkerRun) {
            detector->run = 0;
            std::lock_guard<std::mutex> lock(stats_mutex);
            ++stats.detections;
            // Returns at the first hit, so the rest of this block is not scanned and does not add
            // to the next run.
            return 1;
        }
    }
    return 0;
}

void HarkloDetectSetSensitivity(HarkloDetectHandle* detector, const char* sensitivity_str) {
    detector->sensitivity = sensitivity_str;
}

void HarkloDetectSetAudioGain(HarkloDetectHandle* detector, float audio_gain) {
    detector->gain = audio_gain;
}

void HarkloDetectUpdateModel(HarkloDetectHandle*) {}
void HarkloDetectApplyFrontend(HarkloDetectHandle*, bool) {}
int HarkloDetectNumHotwords(HarkloDetectHandle*) { return 1; }
int HarkloDetectSampleRate(HarkloDetectHandle*) { return 16000; }
int HarkloDetectNumChannels(HarkloDetectHandle*) { return 1; }
int HarkloDetectBitsPerSample(HarkloDetectHandle*) { return 16; }

void HarkloDetectDestructor(HarkloDetectHandle* detector) {
    {
        std::lock_guard<std::mutex> lock(stats_mutex);
        ++stats.destroyed;
        // These are the totals of the process so far, not those of this handle.
        fprintf(stderr, "hotword double: %ld blocks, %ld empty, %d detections\n", stats.blocks,
                stats.empty_blocks, stats.detections);
    }
    delete detector;
}

}  // extern "C"
