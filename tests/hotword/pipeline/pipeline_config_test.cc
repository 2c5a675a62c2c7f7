// The detection and voice-activity pipelines' configuration: model sorting,
// hotword numbering, sensitivity dealing, calls before and after Init, the
// front-end wiring and the options a resource file may not set.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "harklo-io.h"
#include "pipeline-detect.h"
#include "pipeline-fixtures.h"
#include "pipeline-vad.h"

namespace harklo {
namespace {

using pipeline_fixtures::TempDir;
using pipeline_fixtures::WriteText;

// Builds pipelines from small text models and checks what configuration does to them, then plays
// synthetic audio to see which hotword number comes out. A detection pipeline is taken through
// SetResource, SetModel and Init; after Init these calls warn and change nothing, while the
// sensitivity, gain and amplitude calls take effect only after it. Hotword numbers start at 1 and
// follow the model list across personal and universal models, and sensitivity lists use the same
// order. Errors arrive as std::runtime_error, which ErrorOf turns into its message, or into a
// marker text when nothing was thrown.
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

// Gives each test a directory with a working resource and models of both kinds, to be combined by
// short name through Models and Make. The files are written before the test body runs and are not
// changed by the helpers.
class PipelineConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = pipeline_fixtures::WriteEngine(dir_);
    // Personal models "p<k>", universal models "u<k>" with k keywords.
    for (int k = 1; k <= 3; ++k) {
      WriteText(dir_.File("p" + std::to_string(k)),
                pipeline_fixtures::PersonalModel(0.4f, 20, 13, 0.0f));
    }
    // A universal model needs one bias more than it has keywords, as column 0 is the filler. With
    // 2 for the filler and -2 for the keyword, the softmax gives the filler about 0.98.
    WriteText(dir_.File("u1"), pipeline_fixtures::UniversalModel({0.5f}, 13, {2, -2}));
    WriteText(dir_.File("u2"),
              pipeline_fixtures::UniversalModel({0.5f, 0.6f}, 13, {2, -2, -2}));
    // A readable network that is neither kind of model, for the wrong-type error in ModelErrors.
    WriteText(dir_.File("nnet"), pipeline_fixtures::IdentityNnet(13));
  }

  // Leaves a comma after the last name, so {"p1", "u2"} becomes "<dir>/p1,<dir>/u2,". This relies
  // on SetModel skipping empty pieces, which has a test of its own below.
  std::string Models(const std::vector<std::string>& names) const {
    std::string list;
    for (const std::string& n : names) list += dir_.File(n) + ",";
    return list;
  }

  // Returns a pipeline that is already initialized, so a test that needs the state before Init
  // builds its own. An empty resource argument means the fixture's resource. An error in any step
  // leaves as an exception and the half-built pipeline is freed by the unique_ptr.
  std::unique_ptr<PipelineDetect> Make(const std::vector<std::string>& names,
                                       const std::string& resource = "") {
    std::unique_ptr<PipelineDetect> p(new PipelineDetect(PipelineDetectOptions()));
    p->SetResource(resource.empty() ? engine_.resource : resource);
    p->SetModel(Models(names));
    p->Init();
    return p;
  }

  TempDir dir_;
  pipeline_fixtures::Engine engine_;
};

TEST_F(PipelineConfig, ModelsAreSortedAndNumberedInListOrder) {
  // kinds has one entry per model, true for a personal one; the two number lists have one entry
  // per hotword. For p1, u2, p2 the first model takes 1, the two keywords of u2 take 2 and 3, and
  // p2 takes 4, so a universal model shifts the numbers of whatever follows it.
  struct Case {
    std::vector<std::string> models;
    std::vector<bool> kinds;
    std::vector<int32_t> personal;
    std::vector<int32_t> universal;
  } cases[] = {
      {{"p1"}, {true}, {1}, {}},
      {{"p1", "p2", "p3"}, {true, true, true}, {1, 2, 3}, {}},
      {{"u2"}, {false}, {}, {1, 2}},
      {{"p1", "u2", "p2"}, {true, false, true}, {1, 4}, {2, 3}},
      {{"u2", "p1", "u1"}, {false, true, false}, {3}, {1, 2, 4}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<PipelineDetect> p = Make(c.models);
    EXPECT_EQ(p->ModelKinds(), c.kinds);
    EXPECT_EQ(p->PersonalHotwordNumbers(), c.personal);
    EXPECT_EQ(p->UniversalHotwordNumbers(), c.universal);
    EXPECT_EQ(p->NumHotwords(), static_cast<int>(c.personal.size() + c.universal.size()));
  }
}

TEST_F(PipelineConfig, EmptyPiecesOfTheModelListAreSkipped) {
  PipelineDetect p{PipelineDetectOptions()};
  p.SetResource(engine_.resource);
  // Splitting at the commas gives five pieces, of which the first, third and fifth are empty. Two
  // models remain, with one hotword each.
  p.SetModel("," + dir_.File("p1") + ",," + dir_.File("u1") + ",");
  p.Init();
  EXPECT_EQ(p.ModelKinds(), (std::vector<bool>{true, false}));
  EXPECT_EQ(p.NumHotwords(), 2);
}

TEST_F(PipelineConfig, ModelErrors) {
  PipelineDetect wrong{PipelineDetectOptions()};
  // The type is found while the list is read, so this error comes from SetModel and needs neither
  // a resource nor Init.
  EXPECT_TRUE(Has(ErrorOf([&] { wrong.SetModel(dir_.File("nnet")); }),
                  "PipelineDetect: undefined model type detected. Most likely you "
                  "provided the wrong model."));
  PipelineDetect none{PipelineDetectOptions()};
  none.SetResource(engine_.resource);
  // A list of nothing but commas is accepted here; the lack of models is noticed only by Init.
  none.SetModel(",,");
  EXPECT_TRUE(Has(ErrorOf([&] { none.Init(); }),
                  "PipelineDetect: no model detected! You have to provide at least one "
                  "personal or one universal model by calling SetModel()."));
  // An Init that throws must leave the pipeline uninitialized, or later calls would run on stages
  // that were never set up.
  EXPECT_FALSE(none.IsInitialized());
  PipelineDetect missing{PipelineDetectOptions()};
  // The wording for a file that cannot be opened is left open; any std::runtime_error will do.
  EXPECT_NE(ErrorOf([&] { missing.SetModel(dir_.File("absent")); }), "<no error>");
  // Templates narrower than the feature network's output: refused at Init,
  // before any audio.
  WriteText(dir_.File("narrow"), pipeline_fixtures::PersonalModel(0.4f, 20, 12, 0.0f));
  PipelineDetect narrow{PipelineDetectOptions()};
  narrow.SetResource(engine_.resource);
  narrow.SetModel(dir_.File("narrow"));
  // 12 is the column count given to PersonalModel just above, and 13 is the output size of the
  // identity network that WriteEngine packs.
  EXPECT_TRUE(Has(ErrorOf([&] { narrow.Init(); }),
                  "PipelineDetect: the personal models' templates have 12 columns, "
                  "the feature network gives 13."));
  EXPECT_FALSE(narrow.IsInitialized());
}

TEST_F(PipelineConfig, SensitivitiesAreDealtInModelOrder) {
  std::unique_ptr<PipelineDetect> p = Make({"p1", "u2", "p2"});
  // p1 takes 0.4, u2 takes 0.5 and 0.6, and p2 takes 0.7. The personal detector thus holds "0.4,
  // 0.7", which splits into "0.4" and " 0.7"; joining the pieces in model order with ", " puts two
  // blanks before the 0.6 and the 0.7.
  p->SetSensitivity("0.4,0.5,0.6,0.7");
  // Each detector writes its list with ", "; the pieces keep their blanks.
  EXPECT_EQ(p->GetSensitivity(), "0.4, 0.5,  0.6,  0.7");

  const std::string mismatch =
      "PipelineDetect: number of hotwords and number of sensitivities mismatch, "
      "expecting sensitivities for 2 personal hotwords, and 2 universal hotwords, got ";
  // Four hotwords need exactly four values. A single value is not spread over all of them, and an
  // empty list is a mismatch too rather than a way to keep the old values.
  for (const char* list : {"0.5", "0.4,0.5,0.6", "0.1,0.2,0.3,0.4,0.5", ""}) {
    const std::string e = ErrorOf([&] { p->SetSensitivity(list); });
    EXPECT_TRUE(Has(e, mismatch)) << list << ": " << e;
  }
  EXPECT_TRUE(Has(ErrorOf([&] { p->SetSensitivity("0.5"); }),
                  "got 1 sensitivities instead."));
  // The refused lists have left the earlier values in place, so the count is checked before any
  // detector is changed.
  EXPECT_EQ(p->GetSensitivity(), "0.4, 0.5,  0.6,  0.7");

  std::unique_ptr<PipelineDetect> q = Make({"u2", "p1"});
  // With the universal model first, its two values come first in the list. The double blank now
  // falls before 0.6, the second piece of the universal detector's own list.
  q->SetSensitivity("0.5,0.6,0.4");
  EXPECT_EQ(q->GetSensitivity(), "0.5,  0.6, 0.4");
  // The count covers the personal hotword as well: three values are taken for u2 and p1, one is
  // refused.
  q->SetHighSensitivity("0.7,0.8,0.9");
  EXPECT_TRUE(Has(ErrorOf([&] { q->SetHighSensitivity("0.7"); }), "mismatch"));
}

TEST_F(PipelineConfig, CallsBeforeInitWarnAndDoNothing) {
  PipelineDetect p{PipelineDetectOptions()};
  const std::string not_yet = "PipelineDetect: pipeline has not been initialized yet.";
  // The lambdas check the neutral return values themselves: -1 for detection, an empty string for
  // the sensitivities and 0 for the number of hotwords. The loop then checks the warning.
  struct Call {
    const char* what;
    std::function<void()> call;
  } calls[] = {
      {"RunDetection", [&] { EXPECT_EQ(-1, p.RunDetection(Matrix(1, 160), false)); }},
      {"SetSensitivity", [&] { p.SetSensitivity("0.5"); }},
      {"SetHighSensitivity", [&] { p.SetHighSensitivity("0.5"); }},
      {"GetSensitivity", [&] { EXPECT_EQ("", p.GetSensitivity()); }},
      {"SetAudioGain", [&] { p.SetAudioGain(2.0f); }},
      {"SetMaxAudioAmplitude", [&] { p.SetMaxAudioAmplitude(2.0f); }},
      {"UpdateModel", [&] { p.UpdateModel(); }},
      {"NumHotwords", [&] { EXPECT_EQ(0, p.NumHotwords()); }},
  };
  for (const Call& c : calls) {
    // Capturing around one call at a time keeps the warning of one from standing in for the
    // silence of another.
    testing::internal::CaptureStderr();
    c.call();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Has(log, "WARNING (") && Has(log, not_yet)) << c.what << ": " << log;
  }
  // Reset is the exception: with no stages to reset it succeeds without a warning.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(p.Reset());
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_TRUE(p.InSilence());
}

TEST_F(PipelineConfig, ConfigurationCallsAfterInitWarnAndChangeNothing) {
  std::unique_ptr<PipelineDetect> p = Make({"p1"});
  const std::string already = "PipelineDetect: class has already been initialized";
  ParseOptions po("");
  // The arguments would show if they were used: the absent resource could not be read, and the
  // longer model list would raise the number of hotwords to 2. A second Init does nothing but
  // still returns true.
  struct Call {
    const char* what;
    std::function<void()> call;
  } calls[] = {
      {"RegisterOptions", [&] { p->RegisterOptions("detectp", &po); }},
      {"SetResource", [&] { p->SetResource(dir_.File("absent")); }},
      {"SetModel", [&] { p->SetModel(Models({"p1", "p2"})); }},
      {"Init", [&] { EXPECT_TRUE(p->Init()); }},
  };
  for (const Call& c : calls) {
    testing::internal::CaptureStderr();
    c.call();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Has(log, already)) << c.what << ": " << log;
  }
  EXPECT_EQ(p->NumHotwords(), 1);
  EXPECT_EQ(p->ModelKinds().size(), 1u);
}

TEST_F(PipelineConfig, FrontEndOnTwiceThenOff) {
  std::unique_ptr<PipelineDetect> p = Make({"p1"});
  // The reference is taken once and read again after each switch, so the checks see the live
  // wiring. Upstream names the stage that a stage pulls from, and the order is gain, optional
  // front end, framer.
  const FrontChain& chain = p->Chain();
  EXPECT_EQ(chain.Framer()->Upstream(), chain.Gain());
  EXPECT_FALSE(chain.Frontend()->IsConnected());
  // The second pass finds the front end already in place. Inserting it again without a check would
  // make it its own upstream, since the framer's upstream is by then the front end.
  for (int i = 0; i < 2; ++i) {
    p->ApplyFrontend(true);
    EXPECT_TRUE(p->FrontendApplied());
    EXPECT_EQ(chain.Framer()->Upstream(), chain.Frontend());
    EXPECT_EQ(chain.Frontend()->Upstream(), chain.Gain());
  }
  p->ApplyFrontend(false);
  EXPECT_FALSE(p->FrontendApplied());
  EXPECT_EQ(chain.Framer()->Upstream(), chain.Gain());

  // Before Init the switch only chooses how Init wires.
  PipelineDetect q{PipelineDetectOptions()};
  q.ApplyFrontend(true);
  q.SetResource(engine_.resource);
  q.SetModel(Models({"p1"}));
  q.Init();
  // Init has read the switch set earlier, and the calls to SetResource and SetModel in between
  // have not cleared it.
  EXPECT_EQ(q.Chain().Framer()->Upstream(), q.Chain().Frontend());
}

TEST_F(PipelineConfig, ResourceFileCannotSetWithdrawnOptions) {
  // detect chooses the pipeline that reads the resource, and accepted says whether the option is
  // known to it. The two accepted rows show that a refusal is tied to the option and not to its
  // whole prefix: high-sensitivity-str passes where sensitivity-str does not, and the pipeline's
  // own sample-rate passes where the framer's does not.
  struct Case {
    bool detect;
    std::string token;
    bool accepted;
  } cases[] = {
      {true, "--detectp.framer.sample-rate=8000", false},
      {true, "--detectp.mfcc.sample-rate=8000", false},
      {true, "--detectp.pdetect.model-str=x", false},
      {true, "--detectp.pdetect.sensitivity-str=0.5", false},
      {true, "--detectp.udetect.model-str=x", false},
      {true, "--detectp.udetect.sensitivity-str=0.5", false},
      {true, "--detectp.udetect.high-sensitivity-str=0.6", true},
      {false, "--vadp.framer.sample-rate=8000", false},
      {false, "--vadp.feat.model-filename=" + engine_.feat, false},
      {false, "--vadp.pdetect.slide-step=2", false},
      {false, "--vadp.sample-rate=8000", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new directory and a new pipeline for each row, so an option that was taken cannot affect
    // the next row. The row that names a file uses the fixture's feature network, which exists and
    // can be packed.
    TempDir dir;
    const std::string resource = dir.File("r" + std::to_string(n++));
    PackPipelineResource(false, resource, c.token);
    std::unique_ptr<PipelineItf> p;
    if (c.detect) {
      p.reset(new PipelineDetect(PipelineDetectOptions()));
    } else {
      p.reset(new PipelineVad(PipelineVadOptions()));
    }
    const std::string e = ErrorOf([&] { p->SetResource(resource); });
    if (c.accepted) {
      EXPECT_EQ(e, "<no error>") << c.token;
    } else {
      // A packed file name is replaced by the resource's own name and offset.
      const std::string named = c.token.substr(0, c.token.find('=') + 1);
      // Only the text up to and including the equals sign is compared, as in
      // "--vadp.pdetect.slide-step=". Keeping the sign stops a longer option name from matching.
      EXPECT_TRUE(Has(e, "Undefined option: " + named)) << c.token << ": " << e;
    }
  }
}

TEST_F(PipelineConfig, ResourceSampleRateReachesThePipeline) {
  TempDir dir;
  const std::string resource = dir.File("r");
  // One resource serves both pipelines: each picks out the options under its own prefix and passes
  // over the other's. The rate can be read as soon as SetResource returns, without models or Init.
  PackPipelineResource(false, resource, "--detectp.sample-rate=8000 --vadp.sample-rate=11025");
  PipelineDetect p{PipelineDetectOptions()};
  p.SetResource(resource);
  EXPECT_EQ(8000, p.GetPipelineSampleRate());
  PipelineVad v{PipelineVadOptions()};
  v.SetResource(resource);
  EXPECT_EQ(11025, v.GetPipelineSampleRate());
}


// Quiet, then a loud tone: the voice-activity network follows the log
// energy, so a segment opens and the detectors see its frames.
Matrix QuietThenLoud(int chunk, int chunks) {
  Matrix m(1, chunk * chunks);
  for (int n = 0; n < m.NumCols(); ++n) {
    // Repeatable noise of whole numbers from -10 to 10; n = 0 gives -10 and n = 1 gives -8. The
    // product stays inside int for the lengths used here: 64000 samples reach about 507 million.
    const float noise = static_cast<float>((n * 7919) % 21 - 10);
    // The first 16000 samples, 100 chunks of 160, are noise alone. The tone advances 0.2 radians
    // per sample, about 509 Hz at 16000 Hz.
    m(0, n) = n < 16000 ? noise : 8000.0f * std::sin(0.2f * n) + noise;
  }
  return m;
}

// Models p1, u (universal, two keywords), p2 over the quiet-then-loud
// audio; the first result above 0, and whether the pipeline is in silence
// after it.
int FirstDetection(const std::string& p1, const std::string& u, const std::string& p2,
                   bool* in_silence) {
  TempDir dir;
  // With a threshold above 0 the bias argument is ignored and is passed only to reach the later
  // ones. The network's outputs are 16 - E and E - 16 for a log energy E, so voice wins once E
  // exceeds 16.
  pipeline_fixtures::Engine engine = pipeline_fixtures::WriteEngine(
      dir, "", pipeline_fixtures::AlwaysVoice(), false, 16.0f);
  WriteText(dir.File("p1"), p1);
  WriteText(dir.File("u"), u);
  WriteText(dir.File("p2"), p2);
  PipelineDetect p{PipelineDetectOptions()};
  p.SetResource(engine.resource);
  p.SetModel(dir.File("p1") + "," + dir.File("u") + "," + dir.File("p2"));
  p.Init();
  // Has to follow Init, as before it the call would only warn. The samples are on the 16-bit
  // scale, so full scale is 32768 and not 1.
  p.SetMaxAudioAmplitude(32768.0f);
  const Matrix audio = QuietThenLoud(160, 300);
  int got = 0;
  // Both -2 for silence and 0 for voice without a hotword keep the loop going; the first positive
  // result ends it. If none comes, the last result is returned and cannot equal a hotword number.
  for (int k = 0; k < 300 && got <= 0; ++k) {
    got = p.RunDetection(audio.Range(0, 1, k * 160, 160), false);
    EXPECT_GE(got, -2);
  }
  *in_silence = p.InSilence();
  return got;
}

TEST(PipelineDetection, BranchIndicesMapToHotwordNumbers) {
  // Personal templates far from every frame never count; a template that
  // every frame is within 1e9 of counts once enough frames have come.
  const std::string never = pipeline_fixtures::PersonalModel(0.4f, 20, 13, 1e4f);
  const std::string always = pipeline_fixtures::PersonalModel(1e9f, 20, 13, 0.0f);
  // A bias of 4 against two of -4 gives its column a posterior of about 0.9993. In the first row
  // that is column 2, the second keyword of u, so the number is 1 for p1 plus 2. In the last row
  // it is the filler, the keywords get about 0.0003 each, and p2 answers with 1 + 2 + 1 = 4.
  struct Case {
    std::string p1, u, p2;
    int want;
  } cases[] = {
      // keyword 2 of u, after p1
      {never, pipeline_fixtures::UniversalModel({0.5f, 0.5f}, 13, {-4, -4, 4}), never, 3},
      // keyword 1 of u
      {never, pipeline_fixtures::UniversalModel({0.5f, 0.5f}, 13, {-4, 4, -4}), never, 2},
      // the second personal model, after the universal model's two keywords
      {never, pipeline_fixtures::UniversalModel({0.99f, 0.99f}, 13, {4, -4, -4}), always, 4},
  };
  for (const Case& c : cases) {
    // Starts as false, so a true afterwards can only have come from the pipeline.
    bool in_silence = false;
    EXPECT_EQ(FirstDetection(c.p1, c.u, c.p2, &in_silence), c.want);
    // The pipeline has reset itself: the next chunk starts in silence.
    EXPECT_TRUE(in_silence);
  }
}

TEST(PipelineDetection, APersonalDetectionInsideASegmentResetsThePipeline) {
  // A 200-row template that every frame is near counts from the 190th frame
  // on, well after the tone at frame 100 has opened a segment.
  TempDir dir;
  pipeline_fixtures::Engine engine = pipeline_fixtures::WriteEngine(
      dir, "", pipeline_fixtures::AlwaysVoice(), false, 16.0f);
  WriteText(dir.File("p"), pipeline_fixtures::PersonalModel(1e9f, 200, 13, 0.0f));
  PipelineDetect p{PipelineDetectOptions()};
  p.SetResource(engine.resource);
  p.SetModel(dir.File("p"));
  p.Init();
  p.SetMaxAudioAmplitude(32768.0f);
  const Matrix audio = QuietThenLoud(160, 400);
  int k = 0;
  int got = -2;
  bool voiced_before = false;
  for (; k < 400 && got <= 0; ++k) {
    got = p.RunDetection(audio.Range(0, 1, k * 160, 160), false);
    // A result of 0 means that a segment was open without a hotword yet. It proves that the
    // detection came inside a segment and not from silence.
    voiced_before = voiced_before || got == 0;
  }
  // Fatal on failure, because the checks below depend on the loop having stopped at a detection.
  ASSERT_EQ(1, got);
  EXPECT_TRUE(voiced_before);
  // The loop has already stepped past the detecting chunk, so k is the next chunk to play and the
  // detection was at k - 1, which is 190 or later.
  EXPECT_GT(k, 190);
  // Every stage starts again: in silence, and the energy stage gathers its
  // background anew before the tone can open a segment.
  EXPECT_TRUE(p.InSilence());
  // Playing goes on from k, deep in the tone. Without the reset the open segment would go on and
  // these chunks would not all give -2.
  for (int j = 0; j < 50; ++j, ++k) {
    EXPECT_EQ(-2, p.RunDetection(audio.Range(0, 1, k * 160, 160), false)) << k;
  }
}

}  // namespace
}  // namespace harklo
