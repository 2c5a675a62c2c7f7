/*
 * Tests the late reverberation step on flat spectra, where all bins have the same magnitude and
 * the results can be worked out by hand. The fixture sets up a state for 129 bins at 16 kHz and
 * releases it after each test, and Frame feeds it one spectrum with its Q value. The state keeps
 * past powers and gains, so a result depends on the frames before it and on any reset. The last
 * two tests run the smoothing window on its own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tdereverb_x.h"

namespace {

class Dereverb : public ::testing::Test {
 protected:
  void SetUp() override {
    st_ = TDereverbXState{};
    ASSERT_EQ(Init_TDereverb_x_Params(&st_, kBins, 16000), 1);
  }
  void TearDown() override { Delete_TDereverb_x_Params(&st_); }
  void Frame(int16_t level, int q = 0) {
    std::vector<int16_t> m(kBins, level);
    De_Late_reverb_x(m.data(), &st_, q);
  }
  static constexpr int kBins = 129;
  TDereverbXState st_;
};

}  // namespace

TEST_F(Dereverb, InitialisationSetsStatedParameters) {
  EXPECT_EQ(st_.state_flag, 2);
  EXPECT_EQ(st_.frame_length, 160);
  EXPECT_EQ(st_.decay_param, 9);
  EXPECT_EQ(st_.frame_decay, 60004);
  EXPECT_EQ(st_.history_depth, 5);
  // In Q15, 3277 is 0.1 and 16384 is 0.5, the weight used when a gain is smoothed over time.
  EXPECT_EQ(st_.gain_floor, 3277);
  EXPECT_EQ(st_.alpha, 16384);
  for (int k = 0; k < kBins; ++k) EXPECT_EQ(st_.prev_gain[k], 32767);
  TDereverbXState low{};
  ASSERT_EQ(Init_TDereverb_x_Params(&low, 65, 8000), 1);
  EXPECT_EQ(low.frame_length, 80);
  EXPECT_EQ(low.decay_param, 19);
  EXPECT_EQ(low.frame_decay, 59720);
  Delete_TDereverb_x_Params(&low);
}

TEST_F(Dereverb, FirstFrameGivesFloorSmoothedWithUnitGains) {
  Frame(1000);
  EXPECT_EQ(st_.state_flag, 1);
  EXPECT_EQ(st_.frame_counter, 1);
  for (int k = 0; k < kBins; ++k) {
    EXPECT_EQ(st_.late[k], 1000000);
    // Half the floor, 3277 / 2 = 1638, plus half the unit gain, 32767 / 2 = 16383, each rounded
    // down, gives 18021.
    EXPECT_EQ(st_.raw_gain[k], 18021) << k;
  }
  // Interior: nine Q15 products of 18021, each rounded down.
  int expect = 0;
  for (int16_t w : {626, 2264, 4289, 5928, 6553, 5928, 4289, 2264, 626}) expect += (w * 18021) >> 15;
  EXPECT_EQ(st_.gain[64], expect);
}

TEST_F(Dereverb, StationaryInputSettlesNearOneMinusRootOfLateShare) {
  for (int i = 0; i < 40; ++i) Frame(2000);
  EXPECT_EQ(st_.frame_counter, 40);
  // late = P * 58/64 * 44/64 ~ 0.623 P; 1 - sqrt(0.623) ~ 0.21.
  double late_share = static_cast<double>(st_.late[50]) / st_.copy[50];
  EXPECT_NEAR(late_share, 0.623, 0.01);
  // 1 - sqrt(0.62305) is 0.2107, or about 6900 in Q15.
  EXPECT_GE(st_.raw_gain[50], 6600);
  EXPECT_LE(st_.raw_gain[50], 7000);
}

TEST_F(Dereverb, OnsetRaisesGainsAndDecayGivesTheFloor) {
  for (int i = 0; i < 20; ++i) Frame(300);
  int16_t stationary = st_.raw_gain[60];
  Frame(9000);
  // One frame moves the gain only halfway, so from about 6900 it cannot pass 3450 + 16383 = 19833.
  // Two more loud frames are needed to exceed 28000.
  EXPECT_GT(st_.raw_gain[60], 19000);
  Frame(9000);
  Frame(9000);
  EXPECT_GT(st_.raw_gain[60], 28000);
  EXPECT_GT(st_.raw_gain[60], stationary);
  for (int i = 0; i < 20; ++i) Frame(9000);
  for (int i = 0; i < 5; ++i) Frame(300);
  // Late power of the loud past is not below the current power: floor.
  EXPECT_GE(st_.late[60], st_.copy[60]);
  // Each quiet frame halves the distance to the floor: from about 6900, five frames leave 3277 +
  // 3623 / 32, about 3390.
  EXPECT_LT(st_.raw_gain[60], 3500);
  EXPECT_GE(st_.raw_gain[60], 3277);
}

TEST_F(Dereverb, ResetTreatsNextFrameAsFirst) {
  for (int i = 0; i < 8; ++i) Frame(500);
  Reset_TDereverb_x_Params(&st_);
  EXPECT_EQ(st_.state_flag, 2);
  EXPECT_EQ(st_.frame_counter, 0);
  Frame(500);
  EXPECT_EQ(st_.frame_counter, 1);
  EXPECT_EQ(st_.late[10], st_.copy[10]);
}

TEST_F(Dereverb, LargeQJumpsSaturateInsteadOfWrapping) {
  for (int i = 0; i < 8; ++i) Frame(32767, -8);
  // 32767 squared is almost 2^30, and the alignment multiplies it by another 2^30, far beyond 32
  // bits. A wrapped power could show up as a negative value.
  Frame(32767, 7);  // history aligned up by 4^15
  for (int k = 0; k < kBins; ++k) {
    EXPECT_GE(st_.late[k], 0);
    EXPECT_GE(st_.gain[k], 0);
    EXPECT_LE(st_.gain[k], 32767);
  }
}

TEST(WinSmooth, ConstantFullScaleVector) {
  std::vector<uint16_t> in(129, 32767);
  std::vector<int16_t> out(129);
  const int16_t w[9] = {626, 2264, 4289, 5928, 6553, 5928, 4289, 2264, 626};
  win_smooth_x(in.data(), out.data(), w, 129, 9);
  // The weights add up to 32767 and each product rounds down to its weight minus 1, so nine
  // products give 32758.
  for (int i = 4; i < 125; ++i) EXPECT_EQ(out[i], 32758) << i;
  EXPECT_EQ(out[0], 32759);
  EXPECT_EQ(out[128], 32759);
  for (int i = 0; i < 129; ++i) EXPECT_LE(out[i], 32767);
}

TEST(WinSmooth, SmoothsAnImpulseWithTheWindow) {
  std::vector<uint16_t> in(65, 0);
  in[30] = 32767;
  std::vector<int16_t> out(65);
  const int16_t w[9] = {626, 2264, 4289, 5928, 6553, 5928, 4289, 2264, 626};
  win_smooth_x(in.data(), out.data(), w, 65, 9);
  for (int j = -4; j <= 4; ++j) EXPECT_EQ(out[30 + j], (w[j + 4] * 32767) >> 15);
  // These bins are five away from the impulse, just outside the reach of four bins on each side.
  EXPECT_EQ(out[25], 0);
  EXPECT_EQ(out[35], 0);
}
