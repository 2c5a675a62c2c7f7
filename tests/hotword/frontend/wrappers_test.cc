/*
 * Checks the status codes and stored settings of the two engine wrappers: 1 for success, 2 for a
 * null handle and 4 for a refused argument. Tests create a handle, change it through the
 * string-keyed setters and look into the engine's own fields to see what took effect. The gain
 * wrapper also keeps its last level and power in globals shared by all handles, so the order of
 * calls within that test matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "agc.h"
#include "ns3.h"

// Accepted pairs are 10 ms frames, such as 160 samples at 16000. Every other row must give status
// 4 and a null handle.
TEST(Ns3Wrapper, InitChecksRateAndFrameLength) {
  struct Case {
    int rate, frame, status;
  } cases[] = {{16000, 160, 1}, {8000, 80, 1}, {48000, 480, 1}, {32000, 320, 1},
               {22050, 160, 4}, {16000, 100, 4}, {0, 0, 4}};
  for (const auto& c : cases) {
    int status = 0;
    Ns3Handle* h = NS3_Init(c.rate, c.frame, &status);
    EXPECT_EQ(status, c.status) << c.rate << " " << c.frame;
    EXPECT_EQ(h == nullptr, c.status != 1);
    if (h) {
      EXPECT_EQ(h->ns->aggr_mode, 1);
      EXPECT_EQ(h->frame_length, c.frame);
    }
    NS3_Exit(h);
  }
}

TEST(Ns3Wrapper, SetParaCodes) {
  int status = 0;
  Ns3Handle* h = NS3_Init(16000, 160, &status);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(NS3_SetPara(nullptr, "NS_Power", "1"), 2);
  EXPECT_EQ(NS3_SetPara(h, "NS_Power", "3"), 1);
  EXPECT_EQ(h->ns->aggr_mode, 3);
  EXPECT_EQ(NS3_SetPara(h, "NS_Power", "7"), 4);
  // A refused value does not leave the old setting alone: mode 3 drops back to 1, the value set at
  // creation.
  EXPECT_EQ(h->ns->aggr_mode, 1);
  // Too large even for a 64-bit integer, yet refused like any other bad number.
  EXPECT_EQ(NS3_SetPara(h, "NS_Power", "99999999999999999999"), 4);
  EXPECT_EQ(h->ns->aggr_mode, 1);
  EXPECT_EQ(NS3_SetPara(h, "DR_Power", "1"), 1);
  EXPECT_EQ(h->ns->dereverb_on, 1);
  EXPECT_EQ(NS3_SetPara(h, "DR_Power", "2"), 4);
  // Here too a refusal resets the setting, switching off what the previous call switched on.
  EXPECT_EQ(h->ns->dereverb_on, 0);
  EXPECT_EQ(NS3_SetPara(h, "Other", "1"), 4);
  EXPECT_EQ(NS3_SetPara(h, "NS_Power", nullptr), 4);
  // The handle must remain usable after the refused settings.
  std::vector<int16_t> buf(160, 100);
  EXPECT_EQ(NS3_Process(h, buf.data(), nullptr, buf.data(), nullptr, 1), 1);
  EXPECT_EQ(NS3_Exit(h), 1);
}

// The stored length can differ from the one passed: 320 at 32000 and 480 at 48000 are both kept as
// 160, the samples in 10 ms at 16000. At 16000 itself a 20 ms frame is kept as 320.
TEST(AgcWrapper, InitChecksRateAndFrameLength) {
  struct Case {
    int rate, frame, status, stored;
  } cases[] = {{16000, 160, 1, 160}, {16000, 320, 1, 320}, {32000, 320, 1, 160},
               {48000, 480, 1, 160}, {8000, 80, 1, 80},    {44100, 160, 4, 0},
               {16000, 161, 4, 0}};
  for (const auto& c : cases) {
    int status = 0;
    AgcHandle* h = AGC_Init(c.rate, c.frame, 1, &status);
    EXPECT_EQ(status, c.status) << c.rate << " " << c.frame;
    if (h) {
      EXPECT_EQ(h->frame_length, c.stored);
      // The engine numbers its modes one higher than the wrapper's argument, so 1 is stored as 2.
      EXPECT_EQ(h->agc->agc_mode, 2);
      EXPECT_EQ(h->mic_level, 0);
      EXPECT_EQ(h->saturation_warning, 0);
    } else {
      EXPECT_NE(c.status, 1);
    }
    AGC_Exit(h);
  }
  int status = 0;
  // Rate and frame are valid here, so the refusal comes from mode 7 alone.
  EXPECT_EQ(AGC_Init(16000, 160, 7, &status), nullptr);
  EXPECT_EQ(status, 4);
}

TEST(AgcWrapper, SetParaCodesAndSharedRememberedValues) {
  int status = 0;
  AgcHandle* a = AGC_Init(16000, 160, 1, &status);
  AgcHandle* b = AGC_Init(16000, 160, 1, &status);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(AGC_SetPara(nullptr, "AGC_Level", "2"), 2);
  EXPECT_EQ(AGC_SetPara(a, "AGC_Level", "2"), 1);
  EXPECT_EQ(agc_targetlevel, 2);
  EXPECT_EQ(AGC_SetPara(a, "AGC_Power", "12"), 1);
  EXPECT_EQ(agc_targetpower, 12);
  EXPECT_EQ(a->agc->config.compression_gain_db, 12);
  EXPECT_EQ(a->agc->analog_target, 34);
  // The power set on one handle pairs with a later level on the other.
  EXPECT_EQ(AGC_SetPara(b, "AGC_Level", "6"), 1);
  EXPECT_EQ(b->agc->config.compression_gain_db, 12);
  EXPECT_EQ(b->agc->config.target_level_dbfs, 6);
  EXPECT_EQ(b->agc->config.limiter_enable, 1);
  EXPECT_EQ(AGC_SetPara(a, "AGC_Level", "40"), 4);
  EXPECT_EQ(agc_targetlevel, 40);  // remembered although refused
  // The refused 40 reaches the global only; the engine goes on with level 2.
  EXPECT_EQ(a->agc->config.target_level_dbfs, 2);
  EXPECT_EQ(AGC_SetPara(a, "AGC_Power", "192"), 4);
  EXPECT_EQ(AGC_SetPara(a, "AGC_Level", "2"), 4);  // pairs with the refused power 192
  // Accepted because the refused call before it still left level 2 remembered, replacing the 40.
  // The pair is now 2 and 12.
  EXPECT_EQ(AGC_SetPara(a, "AGC_Power", "12"), 1);
  EXPECT_EQ(AGC_SetPara(a, "Gain", "1"), 4);
  EXPECT_EQ(AGC_SetPara(a, "AGC_Level", "99999999999"), 4);
  // A valid level works again at once, since the remembered power is still 12.
  EXPECT_EQ(AGC_SetPara(a, "AGC_Level", "2"), 1);
  EXPECT_EQ(AGC_Exit(a), 1);
  EXPECT_EQ(AGC_Exit(b), 1);
}

TEST(AgcWrapper, ProcessModes) {
  int status = 0;
  AgcHandle* h = AGC_Init(16000, 160, 0, &status);
  ASSERT_NE(h, nullptr);
  std::vector<int16_t> buf(160, 0);
  // The mode given with each call replaces the one from creation. Even 5 is taken and stored as 6.
  for (int mode : {0, 1, 2, 5}) {
    EXPECT_EQ(AGC_Process(h, buf.data(), nullptr, buf.data(), nullptr, mode), 1);
    EXPECT_EQ(h->agc->agc_mode, mode + 1);
  }
  EXPECT_EQ(AGC_Process(nullptr, buf.data(), nullptr, buf.data(), nullptr, 1), 2);
  AGC_Exit(h);
}
