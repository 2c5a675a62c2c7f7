/*
 * Measures the front-end stage on its own, both while streaming audio and while being created and
 * reset. The audio is prepared once as a list of chunks. In the streaming benchmark each chunk is
 * placed in an InterceptStream and then read through the connected stage before the next one is
 * set. That stage lives across all passes, so its state carries on from one second to the next,
 * whereas the other benchmark builds a new stage in every pass.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "frontend-stream.h"
#include "intercept-stream.h"

namespace {

using harklo::FrameInfo;
using harklo::FrontendStream;
using harklo::FrontendStreamOptions;
using harklo::InterceptStream;
using harklo::Matrix;

constexpr int kRate = 16000;
constexpr int kChunk = 512;  // one capture block

// One second of noise with a tone burst every other quarter second, in chunks.
std::vector<Matrix> SecondOfAudio() {
  std::mt19937 gen(42);
  std::normal_distribution<float> noise(0.0f, 300.0f);
  std::vector<Matrix> chunks;
  for (int start = 0; start < kRate; start += kChunk) {
    // 16000 samples make 31 full chunks of 512 and a last one of 128.
    int n = std::min(kChunk, kRate - start);
    Matrix m(1, n);
    for (int i = 0; i < n; ++i) {
      int t = start + i;
      // The integer division numbers the quarter seconds 0 to 3, and the 220 Hz tone sounds in 1
      // and 3. Sample 5000 falls in quarter 1 and gets the tone.
      float burst = ((t / 4000) % 2) ? 4000.0f * std::sin(2.0f * 3.14159265f * 220.0f * t / kRate) : 0.0f;
      m(0, i) = noise(gen) + burst;
    }
    chunks.push_back(m);
  }
  return chunks;
}

void BM_FrontendPerSecondOfAudio(benchmark::State& state) {
  const std::vector<Matrix> audio = SecondOfAudio();
  // One info is enough, because each chunk is a matrix of a single row.
  const std::vector<FrameInfo> info(1);
  InterceptStream head;
  FrontendStream stage{FrontendStreamOptions()};
  stage.Connect(&head);
  Matrix out;
  std::vector<FrameInfo> out_info;
  for (auto _ : state) {
    for (const Matrix& chunk : audio) {
      head.SetData(chunk, info, harklo::kSignalData);
      stage.Read(&out, &out_info);
      benchmark::DoNotOptimize(out.Data());
    }
  }
  // Seconds of audio handled per second: the real-time factor.
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrontendPerSecondOfAudio)->Unit(benchmark::kMillisecond);

// Creation and configuration, which every pipeline Init and Reset pays.
void BM_FrontendCreateAndReset(benchmark::State& state) {
  for (auto _ : state) {
    FrontendStream stage{FrontendStreamOptions()};
    stage.Reset();
    benchmark::DoNotOptimize(&stage);
  }
}
BENCHMARK(BM_FrontendCreateAndReset)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
