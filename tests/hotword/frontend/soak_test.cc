/*
 * Checks that both engines survive repeated creation and a long run. A thousand create and exit
 * rounds leave one configured pair, which then processes a minute of noise in 10 ms blocks, noise
 * suppression first and gain control on its result. Every call must report 1.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "agc.h"
#include "ns3.h"

namespace {

// Creates and configures both engines with the front end's defaults.
void Create(Ns3Handle** ns, AgcHandle** agc) {
  int status = 0;
  *ns = NS3_Init(16000, 160, &status);
  ASSERT_EQ(status, 1);
  ASSERT_EQ(NS3_SetPara(*ns, "NS_Power", "1"), 1);
  ASSERT_EQ(NS3_SetPara(*ns, "DR_Power", "1"), 1);
  *agc = AGC_Init(16000, 160, 1, &status);
  ASSERT_EQ(status, 1);
  ASSERT_EQ(AGC_SetPara(*agc, "AGC_Level", "2"), 1);
  ASSERT_EQ(AGC_SetPara(*agc, "AGC_Power", "12"), 1);
}

}  // namespace

TEST(FrontendEnginesSoak, RecreateThousandTimesThenMinuteOfNoise) {
  Ns3Handle* ns = nullptr;
  AgcHandle* agc = nullptr;
  for (int i = 0; i < 1000; ++i) {
    // Each round releases the previous pair before Create overwrites the pointers; the first round
    // passes null.
    NS3_Exit(ns);
    AGC_Exit(agc);
    Create(&ns, &agc);
  }
  std::mt19937 gen(99);
  std::normal_distribution<double> noise(0.0, 3000.0);
  std::vector<int16_t> block(160);
  int64_t energy = 0;
  for (int b = 0; b < 6000; ++b) {  // 60 s
    for (auto& s : block) {
      double v = noise(gen);
      s = static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
    }
    // Input and output are the same buffer, so the gain control below receives the suppressed
    // block.
    ASSERT_EQ(NS3_Process(ns, block.data(), nullptr, block.data(), nullptr, 1), 1);
    ASSERT_EQ(AGC_Process(agc, block.data(), nullptr, block.data(), nullptr, 1), 1);
    // Summed in 64 bits, since two blocks at this noise level can already exceed int32_t.
    for (int16_t s : block) energy += static_cast<int64_t>(s) * s;
  }
  EXPECT_GT(energy, 0);
  EXPECT_EQ(NS3_Exit(ns), 1);
  EXPECT_EQ(AGC_Exit(agc), 1);
}
