// Opus coding cost of one 40 ms block at 16 kHz, mono (microseconds).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "AudioProcess.h"

namespace {

// 640 samples are 40 ms at 16,000 per second. The three tones together peak at no more than 4000 +
// 2000 + 800 = 6800, well inside int16_t, so the cast cannot overflow, and every benchmark codes
// the same block.
std::vector<int16_t> SpeechLikeBlock() {
  std::vector<int16_t> pcm(640);
  for (size_t i = 0; i < pcm.size(); ++i) {
    const double t = static_cast<double>(i) / 16000.0;
    pcm[i] = static_cast<int16_t>(4000 * std::sin(2 * M_PI * 220 * t) +
                                  2000 * std::sin(2 * M_PI * 1250 * t) +
                                  800 * std::sin(2 * M_PI * 3100 * t));
  }
  return pcm;
}

void BM_EncodeDecode40ms(benchmark::State& state) {
  AudioProcess audio(16000, 1, 40);
  const std::vector<int16_t> pcm = SpeechLikeBlock();
  std::vector<int16_t> out;
  uint8_t packet[1536];
  for (auto _ : state) {
    // len goes in as the buffer's capacity and comes back as the packet's size, which decode
    // needs; without this reset, the next pass would offer encode only the last packet's length.
    unsigned len = sizeof packet;
    if (!audio.encode(pcm, packet, len) || !audio.decode(packet, len, out)) {
      state.SkipWithError("Opus coding failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_EncodeDecode40ms)->Unit(benchmark::kMicrosecond);

void BM_Encode40ms(benchmark::State& state) {
  AudioProcess audio(16000, 1, 40);
  const std::vector<int16_t> pcm = SpeechLikeBlock();
  uint8_t packet[1536];
  for (auto _ : state) {
    unsigned len = sizeof packet;
    benchmark::DoNotOptimize(audio.encode(pcm, packet, len));
  }
}
BENCHMARK(BM_Encode40ms)->Unit(benchmark::kMicrosecond);

void BM_Decode40ms(benchmark::State& state) {
  AudioProcess audio(16000, 1, 40);
  const std::vector<int16_t> pcm = SpeechLikeBlock();
  uint8_t packet[1536];
  unsigned len = sizeof packet;
  // Encoded once, outside the timed loop, so that only decoding is measured; every pass decodes
  // this same packet.
  audio.encode(pcm, packet, len);
  std::vector<int16_t> out;
  for (auto _ : state) benchmark::DoNotOptimize(audio.decode(packet, len, out));
}
BENCHMARK(BM_Decode40ms)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
