// Sliding DTW cost per second of feature frames.
#include <benchmark/benchmark.h>

#include <random>

#include "dtw-lib.h"

namespace {

constexpr int kRows = 80;
constexpr int kDim = 40;
constexpr int kFramesPerSecond = 100;

harklo::Matrix Random(std::mt19937* gen, int rows) {
  std::normal_distribution<float> normal(0.0f, 1.0f);
  harklo::Matrix m(rows, kDim);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < kDim; ++c) m(r, c) = normal(*gen);
  return m;
}

// range(0): 1 keeps the cache between measurements, 0 recomputes every
// window; range(1): the early-stop threshold in thousandths (a low one
// stops at once on unrelated frames, a huge one never stops).
void BM_SlidingDtwSecond(benchmark::State& state) {
  std::mt19937 gen(1);
  const harklo::Matrix ref = Random(&gen, kRows);
  const harklo::Matrix stream = Random(&gen, kRows + kFramesPerSecond);
  const bool cached = state.range(0) != 0;
  const float threshold = state.range(1) / 1000.0f;
  for (auto _ : state) {
    harklo::SlidingDtw dtw;
    dtw.SetReference(&ref);
    dtw.SetEarlyStopThreshold(threshold);
    for (int end = 1; end <= stream.NumRows(); ++end) {
      const int first = end > kRows ? end - kRows : 0;
      const harklo::SubMatrix window = stream.RowRange(first, end - first);
      if (!cached) dtw.Reset();
      benchmark::DoNotOptimize(
          dtw.ComputeDtwDistance(cached ? 1 : window.NumRows(), window));
    }
  }
}
BENCHMARK(BM_SlidingDtwSecond)
    ->Args({1, 500})
    ->Args({1, 1000000000})
    ->Args({0, 1000000000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
