#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "agc.h"
#include "ns3.h"

namespace {

constexpr int kRate = 16000;
constexpr int kBlock = 160;

std::vector<int16_t> SpeechLikeNoise(size_t n) {
  std::mt19937 gen(42);
  std::normal_distribution<double> noise(0.0, 300.0);
  std::vector<int16_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    double burst = ((i / 4000) % 2) ? 4000 * std::sin(2 * M_PI * 220 * i / kRate) : 0.0;
    v[i] = static_cast<int16_t>(std::lround(noise(gen) + burst));
  }
  return v;
}

// Creates and configures both engines the way the front-end stage does.
void CreateEngines(Ns3Handle** ns, AgcHandle** agc) {
  int status = 0;
  *ns = NS3_Init(kRate, kBlock, &status);
  NS3_SetPara(*ns, "NS_Power", "1");
  NS3_SetPara(*ns, "DR_Power", "1");
  *agc = AGC_Init(kRate, kBlock, 1, &status);
  AGC_SetPara(*agc, "AGC_Level", "2");
  AGC_SetPara(*agc, "AGC_Power", "12");
}

void BM_FrontendPerSecondOfAudio(benchmark::State& state) {
  const std::vector<int16_t> audio = SpeechLikeNoise(kRate);
  std::vector<int16_t> buf(kBlock);
  Ns3Handle* ns = nullptr;
  AgcHandle* agc = nullptr;
  CreateEngines(&ns, &agc);
  for (auto _ : state) {
    for (size_t b = 0; b + kBlock <= audio.size(); b += kBlock) {
      std::copy(audio.begin() + b, audio.begin() + b + kBlock, buf.begin());
      NS3_Process(ns, buf.data(), nullptr, buf.data(), nullptr, 1);
      AGC_Process(agc, buf.data(), nullptr, buf.data(), nullptr, 1);
      benchmark::DoNotOptimize(buf.data());
    }
  }
  // Real-time factor: seconds of audio per second of processing.
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  NS3_Exit(ns);
  AGC_Exit(agc);
}
BENCHMARK(BM_FrontendPerSecondOfAudio)->Unit(benchmark::kMillisecond);

void BM_FrontendCreateAndConfigure(benchmark::State& state) {
  for (auto _ : state) {
    Ns3Handle* ns = nullptr;
    AgcHandle* agc = nullptr;
    CreateEngines(&ns, &agc);
    benchmark::DoNotOptimize(ns);
    NS3_Exit(ns);
    AGC_Exit(agc);
  }
}
BENCHMARK(BM_FrontendCreateAndConfigure)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
