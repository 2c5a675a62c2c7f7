// The voice-activity pipeline: calls before and after Init, the front-end
// wiring, withdrawn options and the voiced answer over a stream.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "harklo-io.h"
#include "pipeline-fixtures.h"
#include "pipeline-vad.h"

namespace harklo {
namespace {

using pipeline_fixtures::TempDir;

// Runs the voice-activity pipeline without any hotword model: SetResource, then Init, then chunks
// of 160 samples through RunVad. The answers met here are -1 before Init, -2 for silence and 0 for
// voice. Setup mistakes show up either as a warning on stderr, for calls made at the wrong time,
// or as std::runtime_error, for options and models that are refused. The stream test feeds noise
// and then a tone and bounds the chunk at which the answer turns.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "<no error>";
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(PipelineVadConfig, CallsBeforeAndAfterInit) {
  TempDir dir;
  pipeline_fixtures::Engine engine = pipeline_fixtures::WriteEngine(dir);
  PipelineVad v{PipelineVadOptions()};
  // One capture spans all three calls, so the warnings are counted rather than just looked for.
  testing::internal::CaptureStderr();
  EXPECT_EQ(-1, v.RunVad(Matrix(1, 160), false));
  v.SetAudioGain(2.0f);
  v.SetMaxAudioAmplitude(2.0f);
  std::string log = testing::internal::GetCapturedStderr();
  size_t warnings = 0;
  // Searching again from at + 1 moves past the match just found; starting from at would find it
  // forever.
  for (size_t at = log.find("PipelineVad: pipeline has not been initialized yet.");
       at != std::string::npos;
       at = log.find("PipelineVad: pipeline has not been initialized yet.", at + 1)) {
    ++warnings;
  }
  EXPECT_EQ(3u, warnings) << log;
  // Allowed before Init, where it is kept as the wiring that Init will build, with the front end
  // between gain and framer.
  v.ApplyFrontend(true);
  v.SetResource(engine.resource);
  EXPECT_TRUE(v.Init());
  EXPECT_EQ(v.Chain().Framer()->Upstream(), v.Chain().Frontend());
  v.ApplyFrontend(false);
  EXPECT_EQ(v.Chain().Framer()->Upstream(), v.Chain().Gain());
  testing::internal::CaptureStderr();
  // Init returns true again although it does nothing the second time. This capture also takes in
  // RegisterOptions, whose warning is told apart by its advice on the order of calls.
  EXPECT_TRUE(v.Init());
  ParseOptions po("");
  v.RegisterOptions("vadp", &po);
  log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Has(log, "PipelineVad: class has already been initialized.")) << log;
  EXPECT_TRUE(Has(log, "you have to call RegisterOptions() before calling Init().")) << log;
  // The late calls have not disturbed the pipeline, which still takes audio.
  EXPECT_EQ(-2, v.RunVad(Matrix(1, 160), false));
}

TEST(PipelineVadConfig, NetworkVoiceActivityModelIsRequired) {
  PipelineVad v{PipelineVadOptions()};
  // With no resource there is no network file name, and Init throws instead of falling back on the
  // energy stage alone.
  EXPECT_TRUE(Has(ErrorOf([&] { v.Init(); }),
                  "RawNnetVadStream: please specify the neural network VAD model."));
  EXPECT_FALSE(v.IsInitialized());
}

TEST(PipelineVadConfig, WithdrawnAndForeignOptionsAreUndefined) {
  TempDir dir;
  pipeline_fixtures::Engine engine = pipeline_fixtures::WriteEngine(dir);
  // The first two options would set the rate of a single stage apart from the pipeline's own; the
  // last two belong to the hotword detectors, which this pipeline does not have.
  for (const std::string token :
       {"--vadp.framer.sample-rate=8000", "--vadp.mfcc.sample-rate=8000",
        "--vadp.pdetect.slide-step=2", "--vadp.udetect.debug-mode=true"}) {
    const std::string resource = dir.File("r");
    PackPipelineResource(false, resource, token);
    PipelineVad v{PipelineVadOptions()};
    // The values here are not file names, so packing leaves them as they are and the whole token
    // can be looked for in the message.
    EXPECT_TRUE(Has(ErrorOf([&] { v.SetResource(resource); }), "Undefined option: " + token))
        << token;
  }
}

// 1 s of low noise, then a loud tone: the answer turns to voice only after
// the energy stage's start-up buffer and the voice-state stage's frames.
TEST(PipelineVadStream, VoiceIsReportedAfterTheStartUpAndTheMinimumFrames) {
  TempDir dir;
  pipeline_fixtures::Engine engine = pipeline_fixtures::WriteEngine(
      dir, "", pipeline_fixtures::AlwaysVoice(), false, 16.0f);
  PipelineVad v{PipelineVadOptions()};
  v.SetResource(engine.resource);
  v.Init();
  v.SetMaxAudioAmplitude(32768.0f);
  // -1 marks that no voice has been seen, as chunk numbers start at 0.
  int first_voice_chunk = -1;
  for (int chunk = 0; chunk < 200; ++chunk) {
    Matrix m(1, 160);
    for (int i = 0; i < 160; ++i) {
      // The sample index runs on across chunks, so the tone keeps its phase and has no jump at a
      // chunk border.
      const int n = chunk * 160 + i;
      const float noise = static_cast<float>((n * 7919) % 21 - 10);
      m(0, i) = chunk < 100 ? noise : 8000.0f * std::sin(0.2f * n) + noise;
    }
    const int r = v.RunVad(m, false);
    ASSERT_TRUE(r == -2 || r == 0) << r;
    // Keeps the first voiced chunk only; later ones must not overwrite it.
    if (r == 0 && first_voice_chunk < 0) first_voice_chunk = chunk;
  }
  // The tone starts at frame 100; at least ten voiced frames open a segment.
  ASSERT_GE(first_voice_chunk, 0) << "the answer never turned to voice (0)";
  // The lower bound is chunk 110, ten after the tone begins. The upper bound of 140 leaves 30
  // chunks more, 0.3 s, for what the stages hold back.
  EXPECT_GE(first_voice_chunk, 100 + 10);
  EXPECT_LE(first_voice_chunk, 100 + 40);
  // The stream has ended in the tone, so the silence after Reset shows that no open segment is
  // carried over.
  EXPECT_TRUE(v.Reset());
  EXPECT_EQ(-2, v.RunVad(Matrix(1, 160), false));
}

}  // namespace
}  // namespace harklo
