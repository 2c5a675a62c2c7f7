// The whole detection pipeline with the robot's hotword files: time per
// second of audio with the front end off and on, and the heap a detector
// holds. Targets on the development machine: 1000 times faster than real
// time with the front end off (the robot's setting), 150 times with it on,
// under 4 MiB of heap.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <cblas.h>

#include "harklo-detect-api.h"

namespace {

// Bytes the process holds on the heap (every allocation path, aligned
// blocks included).
long long HeapBytes() { return static_cast<long long>(mallinfo2().uordblks); }

const char kResource[] = HOTWORD_RUNTIME "/third_party/harklo/resources/common.res";
const char kModel[] = HOTWORD_RUNTIME "/third_party/harklo/resources/models/tovi.pmdl";

// Speech-like bursts over a quiet floor: the voice-activity stages open and
// close segments, so every stage of both branches does its work.
std::vector<int16_t> TestAudio(int seconds) {
  std::vector<int16_t> pcm(static_cast<size_t>(seconds) * 16000);
  uint32_t seed = 12345;
  for (size_t i = 0; i < pcm.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 200.0;
    const double t = static_cast<double>(i) / 16000.0;
    const bool burst = std::fmod(t, 1.5) < 0.5;
    const double voice = burst ? 6000.0 * std::sin(2 * M_PI * 220 * t) *
                                     (0.6 + 0.4 * std::sin(2 * M_PI * 5 * t))
                               : 0.0;
    pcm[i] = static_cast<int16_t>(noise + voice);
  }
  return pcm;
}

void RunPipeline(benchmark::State& state, bool frontend) {
  const std::vector<int16_t> pcm = TestAudio(10);
  HarkloDetectHandle* h = HarkloDetectConstructor(kResource, kModel);
  HarkloDetectSetSensitivity(h, "0.5");
  HarkloDetectSetAudioGain(h, 1.0f);
  HarkloDetectApplyFrontend(h, frontend);
  for (auto _ : state) {
    for (size_t at = 0; at < pcm.size(); at += 640) {
      benchmark::DoNotOptimize(
          HarkloDetectRunDetection(h, pcm.data() + at, 640, false));
    }
  }
  HarkloDetectDestructor(h);
  // Seconds of audio per second of work: the real-time factor.
  state.counters["x_realtime"] = benchmark::Counter(
      10.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PipelineFrontendOff(benchmark::State& state) { RunPipeline(state, false); }
void BM_PipelineFrontendOn(benchmark::State& state) { RunPipeline(state, true); }

// Heap held by one detector after construction and after ten seconds of
// audio with the front end on.
void BM_DetectorHeap(benchmark::State& state) {
  const std::vector<int16_t> pcm = TestAudio(10);
  long long built = 0;
  long long running = 0;
  for (auto _ : state) {
    const long long before = HeapBytes();
    HarkloDetectHandle* h = HarkloDetectConstructor(kResource, kModel);
    built = HeapBytes() - before;
    HarkloDetectSetSensitivity(h, "0.5");
    HarkloDetectApplyFrontend(h, true);
    for (size_t at = 0; at < pcm.size(); at += 640) {
      HarkloDetectRunDetection(h, pcm.data() + at, 640, false);
      running = std::max(running, HeapBytes() - before);
    }
    HarkloDetectDestructor(h);
  }
  state.counters["heap_built_KiB"] = static_cast<double>(built) / 1024.0;
  state.counters["heap_peak_KiB"] = static_cast<double>(running) / 1024.0;
}

BENCHMARK(BM_PipelineFrontendOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipelineFrontendOn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectorHeap)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  // The engine computes one small chunk at a time: BLAS threads only add
  // hand-overs (the robot runs the engine on one core's worth of work).
  openblas_set_num_threads(1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
