// Controls and counters of the hotword engine double (tests only).
#pragma once

#include <cstdint>

namespace hotword_double {

// A hotword is reported once the stream has carried kMarkerRun consecutive
// samples equal to kMarkerSample (the run may span blocks).
constexpr int16_t kMarkerSample = 12345;
constexpr int kMarkerRun = 64;

// HOTWORD_DOUBLE_FAIL selects a failure: "construct" makes the constructor
// throw std::runtime_error, "detect" makes detection throw std::logic_error.
constexpr const char* kFailVariable = "HOTWORD_DOUBLE_FAIL";

struct Stats {
    int constructed;
    int destroyed;
    long blocks;        // detection calls
    long empty_blocks;  // detection calls with no samples
    long samples;
    int detections;
};

Stats GetStats();

}  // namespace hotword_double
