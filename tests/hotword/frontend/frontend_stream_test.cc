/*
 * Tests the front-end stage, which takes chunks of float samples, cuts them into 160-sample blocks
 * of 16-bit values and runs noise suppression and then gain control on them. Chain feeds the stage
 * through an intercept queue, and Engines runs the same two engines directly to give the reference
 * output. Samples short of a full block wait in the stage for the next chunk, and a running sample
 * count decides when the engines are recreated. Gain control settings outlive their handle within
 * the process, so a test that spoils them must restore them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "agc.h"
#include "frontend-stream.h"
#include "intercept-stream.h"
#include "ns3.h"
#include "ns_signals.h"

namespace harklo {
namespace {

// A front-end stage reading from an intercept queue.
struct Chain {
  explicit Chain(const FrontendStreamOptions& opts = FrontendStreamOptions()) : stage(opts) {
    stage.Connect(&head);
  }
  // Pushes one chunk and reads the stage once; returns the signal.
  HarkloSignal Push(const std::vector<float>& samples, HarkloSignal signal = kSignalData) {
    // A chunk is one row with one FrameInfo record; an empty chunk has neither rows nor records.
    Matrix m(samples.empty() ? 0 : 1, static_cast<int32_t>(samples.size()));
    for (size_t i = 0; i < samples.size(); ++i) m(0, static_cast<int32_t>(i)) = samples[i];
    head.SetData(m, std::vector<FrameInfo>(samples.empty() ? 0 : 1), signal);
    return stage.Read(&out, &info);
  }
  std::vector<float> Output() const {
    std::vector<float> v;
    for (int32_t r = 0; r < out.NumRows(); ++r)
      for (int32_t c = 0; c < out.NumCols(); ++c) v.push_back(out(r, c));
    return v;
  }
  // The queue is declared before the stage, so it is destroyed after the stage that is connected
  // to it.
  InterceptStream head;
  FrontendStream stage;
  Matrix out;
  std::vector<FrameInfo> info;
};

// The engines driven directly on 16-bit blocks, the way the stage drives them.
struct Engines {
  Engines() {
    int status = 0;
    // These settings must equal the defaults of FrontendStreamOptions, or the comparisons with the
    // stage fail.
    ns = NS3_Init(16000, 160, &status);
    NS3_SetPara(ns, "NS_Power", "1");
    NS3_SetPara(ns, "DR_Power", "1");
    agc = AGC_Init(16000, 160, 1, &status);
    AGC_SetPara(agc, "AGC_Level", "2");
    AGC_SetPara(agc, "AGC_Power", "12");
  }
  ~Engines() {
    NS3_Exit(ns);
    AGC_Exit(agc);
  }
  std::vector<float> Run(std::vector<int16_t> s) {
    // Suppression comes first and gain control works on its result in the same buffer. Swapping
    // the two calls would give a different reference.
    for (size_t b = 0; b + 160 <= s.size(); b += 160) {
      NS3_Process(ns, &s[b], nullptr, &s[b], nullptr, 1);
      AGC_Process(agc, &s[b], nullptr, &s[b], nullptr, 1);
    }
    return std::vector<float>(s.begin(), s.end());
  }
  Ns3Handle* ns;
  AgcHandle* agc;
};

std::vector<float> Noise(size_t n, unsigned seed) {
  auto v = fe_test::WhiteNoise(n, 2000, seed);
  return std::vector<float>(v.begin(), v.end());
}

std::vector<float> Slice(const std::vector<float>& v, size_t from, size_t len) {
  return std::vector<float>(v.begin() + from, v.begin() + from + len);
}

}  // namespace

TEST(FrontendStream, NameAndDefaults) {
  Chain c;
  EXPECT_EQ(c.stage.Name(), "FrontendStream");
  ASSERT_NE(c.stage.NsHandle(), nullptr);
  ASSERT_NE(c.stage.AgcHandlePtr(), nullptr);
  EXPECT_EQ(c.stage.NsHandle()->ns->aggr_mode, 1);
  EXPECT_EQ(c.stage.NsHandle()->ns->dereverb_on, 1);
  EXPECT_EQ(c.stage.AgcHandlePtr()->agc->config.target_level_dbfs, 2);
  EXPECT_EQ(c.stage.AgcHandlePtr()->agc->config.compression_gain_db, 12);
  EXPECT_EQ(c.stage.AgcHandlePtr()->agc->analog_target, 34);
}

TEST(FrontendStream, BlocksOf160AndRemainder) {
  Chain c;
  // The chunks give 100 samples and no block, then 160 and one block, then 350 with two blocks and
  // 30 left over. Three blocks, 480 of the 510 samples, are compared with the engines.
  auto x = Noise(100 + 60 + 350, 1);
  EXPECT_EQ(c.Push(Slice(x, 0, 100)), kSignalData);
  EXPECT_EQ(c.out.NumCols(), 0);
  EXPECT_EQ(c.info.size(), 1u);  // the records come back as the upstream gave them
  EXPECT_EQ(c.stage.RemainderSize(), 100);
  c.Push(Slice(x, 100, 60));
  EXPECT_EQ(c.out.NumRows(), 1);
  EXPECT_EQ(c.out.NumCols(), 160);
  EXPECT_EQ(c.stage.RemainderSize(), 0);
  auto first = c.Output();
  c.Push(Slice(x, 160, 350));
  EXPECT_EQ(c.out.NumCols(), 320);
  EXPECT_EQ(c.stage.RemainderSize(), 30);
  auto second = c.Output();
  EXPECT_EQ(c.stage.SampleCount(), 510);
  // Same as the engines on the 16-bit blocks.
  Engines e;
  std::vector<int16_t> ints(x.begin(), x.begin() + 480);
  for (size_t i = 0; i < ints.size(); ++i) ints[i] = static_cast<int16_t>(x[i]);
  auto want = e.Run(ints);
  first.insert(first.end(), second.begin(), second.end());
  EXPECT_EQ(first, want);
}

TEST(FrontendStream, ConversionTruncatesAndSaturates) {
  struct Case {
    float in;
    int16_t as;
  } cases[] = {{1.9f, 1}, {-1.9f, -1}, {40000.0f, 32767}, {-40000.0f, -32768},
               {32767.5f, 32767}, {-32768.7f, -32768}, {std::nanf(""), 0}};
  std::vector<float> x(160);
  std::vector<int16_t> ints(160);
  auto base = Noise(160, 2);
  for (int i = 0; i < 160; ++i) {
    const auto& c = cases[i % 7];
    // Special values go to odd positions and noise to even ones. As 7 and 2 have no common factor,
    // each of the seven cases lands on odd positions, once every 14 samples.
    x[i] = (i % 2) ? c.in : base[i];
    ints[i] = (i % 2) ? c.as : static_cast<int16_t>(base[i]);
  }
  Chain chain;
  chain.Push(x);
  Engines e;
  EXPECT_EQ(chain.Output(), e.Run(ints));
}

TEST(FrontendStream, EnginesAreRecreatedAfter48000Samples) {
  Chain c;
  auto x = Noise(48000 + 160, 3);
  // 300 blocks bring the count to exactly 48000, which is not yet above the limit.
  for (int b = 0; b < 300; ++b) c.Push(Slice(x, b * 160, 160));
  EXPECT_EQ(c.stage.SampleCount(), 48000);
  c.Push(Slice(x, 48000, 160));  // pushes the count above 48000
  EXPECT_EQ(c.stage.SampleCount(), 0);
  Chain fresh;
  fresh.Push(Slice(x, 48000, 160));
  // Equal output shows that the engines were recreated before the block was processed, not after
  // it.
  EXPECT_EQ(c.Output(), fresh.Output());
}

TEST(FrontendStream, StopMaskAndEmptyChunks) {
  Chain c;
  auto x = Noise(100, 4);
  c.Push(x);
  // 0x40 stops the read: the chunk is counted but its samples are dropped, so the remainder stays
  // at 100.
  EXPECT_EQ(c.Push(x, 0x40), 0x40);
  EXPECT_EQ(c.out.NumRows(), 0);
  EXPECT_TRUE(c.info.empty());
  EXPECT_EQ(c.stage.SampleCount(), 200);  // counted before the signal is examined
  EXPECT_EQ(c.stage.RemainderSize(), 100);
  EXPECT_EQ(c.Push({}, kSignalData), kSignalData);
  EXPECT_EQ(c.out.NumRows(), 0);
  // 0x30 does not stop processing. The 100 waiting samples and these 100 give one block.
  EXPECT_EQ(c.Push(x, 0x30), 0x30);
  EXPECT_EQ(c.out.NumCols(), 160);
}

TEST(FrontendStream, TwoStagesInterleavedMatchEachAlone) {
  auto a = Noise(16000, 6);
  auto b = fe_test::Tone(16000, 3000, 700);
  std::vector<float> bf(b.begin(), b.end());
  Chain ca, cb;
  std::vector<float> oa, ob;
  // 400 is not a multiple of 160, so 80 samples are carried over after every other chunk. Since
  // the lone stages get the whole signal in one push, the comparison also shows that the chunk
  // size does not affect the output.
  for (size_t i = 0; i < a.size(); i += 400) {
    ca.Push(Slice(a, i, 400));
    auto x = ca.Output();
    oa.insert(oa.end(), x.begin(), x.end());
    cb.Push(Slice(bf, i, 400));
    auto y = cb.Output();
    ob.insert(ob.end(), y.begin(), y.end());
  }
  Chain alone_a, alone_b;
  alone_a.Push(a);
  alone_b.Push(bf);
  EXPECT_EQ(alone_a.Output(), oa);
  EXPECT_EQ(alone_b.Output(), ob);
}

TEST(FrontendStream, RemainderSurvivesReset) {
  Chain c;
  auto x = Noise(160, 5);
  c.Push(Slice(x, 0, 100));
  EXPECT_TRUE(c.stage.Reset());
  EXPECT_EQ(c.stage.SampleCount(), 0);
  // Reset clears the count but keeps the 100 waiting samples, so 60 more complete a block.
  EXPECT_EQ(c.stage.RemainderSize(), 100);
  c.Push(Slice(x, 100, 60));
  EXPECT_EQ(c.out.NumCols(), 160);
}

TEST(FrontendStream, BadSettingsAreEngineErrors) {
  // The gain control power comes last, because the value it leaves behind would disturb the
  // construction of a later stage.
  struct Case {
    std::string FrontendStreamOptions::*field;
    const char* value;
    const char* message;
  } cases[] = {{&FrontendStreamOptions::ns_power, "7", "FrontendStream: Failed to set NS_Power."},
               {&FrontendStreamOptions::dr_power, "2", "FrontendStream: Failed to set DR_Power."},
               {&FrontendStreamOptions::agc_level, "40", "FrontendStream: Failed to set AGC_Level."},
               {&FrontendStreamOptions::agc_power, "192", "FrontendStream: Failed to set AGC_Power."}};
  for (const auto& c : cases) {
    FrontendStreamOptions opts;
    opts.*c.field = c.value;
    try {
      FrontendStream stage(opts);
      ADD_FAILURE() << c.message;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The refused power stays remembered process-wide, so a later level pairs
  // with it and fails too, until a valid power is set again.
  EXPECT_THROW(FrontendStream{FrontendStreamOptions()}, std::runtime_error);
  int status = 0;
  AgcHandle* h = AGC_Init(16000, 160, 1, &status);
  // This restores a valid power for the whole process. Without it, later tests that build a stage
  // with default settings would throw as well.
  EXPECT_EQ(AGC_SetPara(h, "AGC_Power", "12"), 1);
  AGC_Exit(h);
  FrontendStream ok{FrontendStreamOptions()};
  EXPECT_EQ(ok.AgcHandlePtr()->agc->config.compression_gain_db, 12);
}

TEST(FrontendStream, UnconnectedReadIsAnError) {
  // The braces matter: with parentheses this line would declare a function instead of a stage.
  FrontendStream stage{FrontendStreamOptions()};
  Matrix out;
  std::vector<FrameInfo> info;
  EXPECT_THROW(stage.Read(&out, &info), std::runtime_error);
}

TEST(FrontendStream, SoakRecreateThousandTimesThenMinuteOfNoise) {
  for (int i = 0; i < 1000; ++i) {
    FrontendStream stage{FrontendStreamOptions()};
    ASSERT_TRUE(stage.Reset());
  }
  Chain c;
  std::mt19937 gen(99);
  std::normal_distribution<float> noise(0.0f, 3000.0f);
  std::vector<float> chunk(512);
  double energy = 0;
  // This makes 1875 chunks. The count passes 48000 at every 94th push (48128), so the engines are
  // also recreated 19 times during the run.
  for (int n = 0; n < 16000 * 60 / 512; ++n) {  // 60 s in capture-sized chunks
    for (auto& s : chunk) s = noise(gen);
    ASSERT_EQ(c.Push(chunk), kSignalData);
    for (float v : c.Output()) {
      ASSERT_LE(v, 32767.0f);
      ASSERT_GE(v, -32768.0f);
      energy += static_cast<double>(v) * v;
    }
  }
  // Guards against a stage that would pass the range checks by returning silence or no samples at
  // all.
  EXPECT_GT(energy, 0.0);
}

}  // namespace harklo
