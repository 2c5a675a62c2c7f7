// The detector facades and the plain-function interface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "harklo-detect-api.h"
#include "harklo-detect.h"
#include "pipeline-fixtures.h"

namespace harklo {
namespace {

using pipeline_fixtures::TempDir;
using pipeline_fixtures::WriteText;

// Checks the detector and voice-activity classes and the plain functions over them, from
// construction through streaming to errors and model rewriting. The fixture writes a small engine
// and a one-keyword personal model into a temporary directory for each test, and the tests build
// detectors from those paths. Audio is pushed in chunks, and a detector carries state from one
// call to the next, so comparisons between sample types use a separate instance for each type. In
// the results checked here, -2 stands for no voice or no hotword, -1 for refused input and 0 for
// voice.
class Facade : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = pipeline_fixtures::WriteEngine(dir_);
    model_ = dir_.File("p.pmdl");
    // The template has 20 rows of 13 values; 13 is also the input dimension WriteEngine gives its
    // networks, so the two must change together.
    WriteText(model_, pipeline_fixtures::PersonalModel(0.4f, 20, 13, 0.0f));
  }
  // SetUp writes through dir_, and its destructor deletes the directory, so the paths in engine_
  // and model_ are good only while the fixture lives.
  TempDir dir_;
  pipeline_fixtures::Engine engine_;
  std::string model_;
};

TEST_F(Facade, PlainFunctionsOnAFreshHandle) {
  HarkloDetectHandle* h = HarkloDetectConstructor(engine_.resource.c_str(), model_.c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(16000, HarkloDetectSampleRate(h));
  EXPECT_EQ(1, HarkloDetectNumChannels(h));
  EXPECT_EQ(16, HarkloDetectBitsPerSample(h));
  EXPECT_EQ(1, HarkloDetectNumHotwords(h));
  HarkloDetectSetSensitivity(h, "0.5");
  HarkloDetectSetAudioGain(h, 1.0f);
  HarkloDetectApplyFrontend(h, false);
  // 3200 samples are 200 ms at 16000 Hz.
  const std::vector<int16_t> silence(3200, 0);
  EXPECT_EQ(-2, HarkloDetectRunDetection(h, silence.data(), 3200, false));
  EXPECT_EQ(-2, HarkloDetectRunDetection(h, silence.data(), 0, false));
  // A negative count is no samples at all.
  EXPECT_EQ(-2, HarkloDetectRunDetection(h, silence.data(), -5, false));
  EXPECT_TRUE(HarkloDetectReset(h));
  HarkloDetectDestructor(h);
}

// A null handle or argument must surface as a catchable std::runtime_error, not as an assert that
// NDEBUG would remove.
TEST_F(Facade, PreconditionsHoldInEveryBuild) {
  const std::vector<int16_t> samples(10, 0);
  EXPECT_THROW(HarkloDetectRunDetection(nullptr, samples.data(), 10, false),
               std::runtime_error);
  EXPECT_THROW(HarkloDetectSampleRate(nullptr), std::runtime_error);
  EXPECT_THROW(HarkloDetectDestructor(nullptr), std::runtime_error);
  HarkloDetectHandle* h = HarkloDetectConstructor(engine_.resource.c_str(), model_.c_str());
  EXPECT_THROW(HarkloDetectRunDetection(h, nullptr, 10, false), std::runtime_error);
  EXPECT_THROW(HarkloDetectSetSensitivity(h, nullptr), std::runtime_error);
  // The refused calls leave the handle owned by the caller, so it still has to be destroyed.
  HarkloDetectDestructor(h);
}

TEST_F(Facade, EngineErrorsLeaveTheConstructorWithoutAHandle) {
  EXPECT_THROW(HarkloDetectConstructor(dir_.File("absent.res").c_str(), model_.c_str()),
               std::runtime_error);
  EXPECT_THROW(HarkloDetectConstructor(engine_.resource.c_str(), ""), std::runtime_error);
  // The voice-activity network exists and is readable, but it starts with <Nnet> instead of a
  // model token, so this exercises the content check rather than a missing file.
  EXPECT_THROW(HarkloDetectConstructor(engine_.resource.c_str(), engine_.vad.c_str()),
               std::runtime_error);
}

TEST_F(Facade, ResourceSampleRateIsTheHeaders) {
  // This rewrites the same file names in dir_, so engine_.resource now holds the slow
  // configuration too. The upper frequency is lowered to 4000 because 8000 Hz audio carries
  // nothing above half its rate.
  pipeline_fixtures::Engine slow = pipeline_fixtures::WriteEngine(
      dir_, "--detectp.sample-rate=8000 --detectp.mfcc.high-frequency=4000");
  HarkloDetectHandle* h = HarkloDetectConstructor(slow.resource.c_str(), model_.c_str());
  EXPECT_EQ(8000, HarkloDetectSampleRate(h));
  EXPECT_EQ(1, HarkloDetectNumChannels(h));
  EXPECT_EQ(16, HarkloDetectBitsPerSample(h));
  HarkloDetectDestructor(h);
}

TEST_F(Facade, RawBytesMustBeBlockAligned) {
  HarkloDetect d(engine_.resource, model_);
  testing::internal::CaptureStderr();
  // One 16-bit mono sample takes 2 bytes, so 3 bytes end in the middle of a sample.
  EXPECT_EQ(-1, d.RunDetection(std::string(3, '\0'), false));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("HarkloDetect: input audio data is not block aligned."),
            std::string::npos)
      << log;
  // The refused call must not spoil the detector: 320 bytes, or 160 whole samples, are accepted
  // next.
  EXPECT_EQ(-2, d.RunDetection(std::string(320, '\0'), false));

  HarkloVad v(engine_.resource);
  testing::internal::CaptureStderr();
  EXPECT_EQ(-1, v.RunVad(std::string(1, '\0'), false));
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "HarkloVad: input audio data is not block aligned."),
            std::string::npos);
  EXPECT_EQ(-2, v.RunVad(std::string(3200, '\0'), false));
}

TEST_F(Facade, NullArraysAreEngineErrors) {
  HarkloDetect d(engine_.resource, model_);
  HarkloVad v(engine_.resource);
  const char* detect = "HarkloDetect: data is NULL.";
  const char* vad = "HarkloVad: data is NULL.";
  struct Case {
    const char* want;
    // The lambdas hold d and v by reference, so both must outlive the table. The casts pick the
    // overload, which a bare nullptr could not do.
    std::function<void()> call;
  } cases[] = {
      {detect, [&] { d.RunDetection(static_cast<const float*>(nullptr), 4, false); }},
      {detect, [&] { d.RunDetection(static_cast<const int16_t*>(nullptr), 4, false); }},
      {detect, [&] { d.RunDetection(static_cast<const int32_t*>(nullptr), 4, false); }},
      {vad, [&] { v.RunVad(static_cast<const float*>(nullptr), 4, false); }},
      {vad, [&] { v.RunVad(static_cast<const int16_t*>(nullptr), 4, false); }},
      {vad, [&] { v.RunVad(static_cast<const int32_t*>(nullptr), 4, false); }},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Reached only when the call did not throw; ADD_FAILURE records it and lets the remaining
      // cases run.
      ADD_FAILURE() << c.want;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.want), std::string::npos) << e.what();
    }
  }
}

TEST_F(Facade, UpdateModelWritesTheSensitivitiesIntoEveryModelFile) {
  const std::string universal = dir_.File("u.umdl");
  // Three biases make one filler column plus one column for each of the two keywords. With the
  // personal model that gives the three hotwords asserted below.
  WriteText(universal, pipeline_fixtures::UniversalModel({0.5f, 0.6f}, 13, {2, -2, -2}));
  const std::string models = model_ + "," + universal;
  HarkloDetect set(engine_.resource, models);
  const std::string before = set.GetSensitivity();
  // These values are exact in binary floating point, so they can pass through a file and compare
  // equal as text. This detector supplies the expected string and does not call UpdateModel.
  set.SetSensitivity("0.25,0.75,0.125");
  const std::string wanted = set.GetSensitivity();
  // Without a visible change here, the last comparison would pass even if UpdateModel wrote
  // nothing.
  ASSERT_NE(before, wanted);
  HarkloDetectHandle* h = HarkloDetectConstructor(engine_.resource.c_str(), models.c_str());
  ASSERT_EQ(3, HarkloDetectNumHotwords(h));
  HarkloDetectSetSensitivity(h, "0.25,0.75,0.125");
  HarkloDetectUpdateModel(h);
  HarkloDetectDestructor(h);
  // Both files are rewritten in binary form with the new sensitivities: a
  // detector built from them again starts with those.
  for (const std::string& file : {model_, universal}) {
    std::ifstream in(file, std::ios::binary);
    // Filled with spaces so that a failed read cannot look like the binary marker. The expected
    // string needs its explicit length because it begins with a NUL.
    std::string head(2, ' ');
    in.read(&head[0], 2);
    EXPECT_EQ(std::string("\0B", 2), head) << file;
  }
  HarkloDetect again(engine_.resource, models);
  EXPECT_EQ(wanted, again.GetSensitivity());
}

// Quiet noise, then 1 s of a tone at 800 (about -32 dBFS) between quiet
// noise, in 10 ms chunks.
std::vector<int16_t> QuietToneChunk(int chunk) {
  std::vector<int16_t> s(160);
  for (int i = 0; i < 160; ++i) {
    // Counting samples across chunks keeps the tone's phase and the noise pattern continuous:
    // chunk 100 starts at n = 16000.
    const int n = chunk * 160 + i;
    // The remainder is 0 to 20, so the noise stays within -10 to 10; n = 1 gives 2 - 10 = -8.
    const float noise = static_cast<float>((n * 7919) % 21 - 10);
    s[i] = static_cast<int16_t>(chunk >= 100 && chunk < 200 ? 800.0f * std::sin(0.2f * n) + noise : noise);
  }
  return s;
}

TEST_F(Facade, VoiceActivityFacadeGivesOneAnswerForEverySampleForm) {
  // The voice-activity network calls a frame voice above a log energy of
  // 16: the quiet tone is voice only once the gain or the front end's gain
  // control lifts it.
  const pipeline_fixtures::Engine energy =
      pipeline_fixtures::WriteEngine(dir_, "", pipeline_fixtures::AlwaysVoice(), false, 16.0f);
  struct Case {
    const char* name;
    float gain;
    bool frontend;
    bool voiced;
  } cases[] = {{"as it comes", 1.0f, false, false}, {"gain 10", 10.0f, false, true}, {"front end", 1.0f, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three instances see the same audio, one per sample type, because the voice state builds up
    // over chunks.
    HarkloVad s16(energy.resource), s32(energy.resource), sf(energy.resource);
    for (HarkloVad* v : {&s16, &s32, &sf}) {
      EXPECT_EQ(16000, v->SampleRate());
      EXPECT_EQ(1, v->NumChannels());
      EXPECT_EQ(16, v->BitsPerSample());
      v->SetAudioGain(c.gain);
      v->ApplyFrontend(c.frontend);
    }
    int first_voice = -1;
    for (int chunk = 0; chunk < 250; ++chunk) {
      const std::vector<int16_t> x = QuietToneChunk(chunk);
      // Widened without scaling: 32-bit samples are expected in the 16-bit range, whereas floats
      // are expected in -1 to 1.
      std::vector<int32_t> x32(x.begin(), x.end());
      std::vector<float> xf(x.size());
      // Dividing by a power of two is exact, so the float form loses nothing against the integers.
      for (size_t i = 0; i < x.size(); ++i) xf[i] = x[i] / 32768.0f;
      const int r = s16.RunVad(x.data(), 160, false);
      ASSERT_TRUE(r == -2 || r == 0) << r;
      ASSERT_EQ(r, s32.RunVad(x32.data(), 160, false)) << chunk;
      ASSERT_EQ(r, sf.RunVad(xf.data(), 160, false)) << chunk;
      if (r == 0 && first_voice < 0) first_voice = chunk;
    }
    if (!c.voiced) {
      EXPECT_EQ(-1, first_voice);
      continue;
    }
    // The tone starts at chunk 100, so voice must not come earlier and may lag by at most 40
    // chunks, or 400 ms.
    EXPECT_GE(first_voice, 100);
    EXPECT_LE(first_voice, 140);
    // The voice state outlasts the tone until a reset.
    const std::vector<int16_t> quiet = QuietToneChunk(0);
    // s32 has had no reset and still reports voice after the 50 quiet chunks; s16 gets the same
    // chunk after Reset and must not.
    EXPECT_EQ(0, s32.RunVad(quiet.data(), 160, false));
    EXPECT_TRUE(s16.Reset());
    EXPECT_EQ(-2, s16.RunVad(quiet.data(), 160, false));
  }
  // Comes last because it overwrites the resource file that energy.resource names.
  const pipeline_fixtures::Engine slow =
      pipeline_fixtures::WriteEngine(dir_, "--vadp.sample-rate=8000 --vadp.mfcc.high-frequency=4000");
  EXPECT_EQ(8000, HarkloVad(slow.resource).SampleRate());
}

TEST(SamplesToMatrix, ScalesAndShapes) {
  WaveHeader mono;
  Matrix m;
  const float f[] = {0.5f, -1.0f};
  // Floats are scaled by the full amplitude, so 0.5 becomes 16384; the integer calls pass 1.0 and
  // keep their values.
  SamplesToMatrix(mono, f, 2, GetMaxWaveAmplitude(mono), &m);
  ASSERT_EQ(1, m.NumRows());
  ASSERT_EQ(2, m.NumCols());
  EXPECT_EQ(16384.0f, m(0, 0));
  EXPECT_EQ(-32768.0f, m(0, 1));
  const int16_t s[] = {16384};
  SamplesToMatrix(mono, s, 1, 1.0f, &m);
  EXPECT_EQ(16384.0f, m(0, 0));
  // 70000 does not fit in 16 bits, so it shows that wide samples are neither clipped nor wrapped.
  const int32_t w[] = {16384, 70000};
  SamplesToMatrix(mono, w, 2, 1.0f, &m);
  EXPECT_EQ(16384.0f, m(0, 0));
  EXPECT_EQ(70000.0f, m(0, 1));
  // m still holds two columns from the call before, so a negative count must empty it.
  SamplesToMatrix(mono, s, -3, 1.0f, &m);
  EXPECT_EQ(0, m.NumCols());

  WaveHeader stereo;
  stereo.num_channels = 2;
  // Interleaved samples become one row per channel: {1, 3} and {2, 4}. The fifth value has no
  // partner and is dropped.
  const int16_t t[] = {1, 2, 3, 4, 5};
  SamplesToMatrix(stereo, t, 5, 1.0f, &m);
  ASSERT_EQ(2, m.NumRows());
  ASSERT_EQ(2, m.NumCols());
  EXPECT_EQ(3.0f, m(0, 1));
  EXPECT_EQ(4.0f, m(1, 1));
}

TEST_F(Facade, SampleArraysOfAllTypesGiveTheSameAnswers) {
  HarkloDetect a(engine_.resource, model_);
  HarkloDetect b(engine_.resource, model_);
  HarkloDetect c(engine_.resource, model_);
  std::vector<int16_t> s16(1600);
  std::vector<int32_t> s32(1600);
  std::vector<float> sf(1600);
  for (int i = 0; i < 1600; ++i) {
    // Values run from -100 to 99 and repeat every 200 samples; 1600 is a multiple of 200, so
    // successive pushes join without a jump.
    s16[i] = static_cast<int16_t>((i * 37) % 200 - 100);
    s32[i] = s16[i];
    sf[i] = s16[i] / 32768.0f;
  }
  // Twenty pushes make 2 s of audio, so the detectors are compared as their state grows, not just
  // on a first call.
  for (int k = 0; k < 20; ++k) {
    const int ra = a.RunDetection(s16.data(), 1600, false);
    EXPECT_EQ(ra, b.RunDetection(s32.data(), 1600, false));
    EXPECT_EQ(ra, c.RunDetection(sf.data(), 1600, false));
  }
}

}  // namespace
}  // namespace harklo
