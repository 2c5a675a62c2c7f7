// hwtool's enrolment and detection over raw recordings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "enrol.h"
#include "pipeline-fixtures.h"
#include "template-container.h"

namespace {

using pipeline_fixtures::TempDir;

// 1 s quiet, a 0.4 s tone of the given pitch, 0.6 s quiet.
std::string WriteRecording(const TempDir& dir, const std::string& name, float step) {
  // 32000 samples are 2 s at 16 kHz.
  std::vector<int16_t> pcm(32000);
  for (size_t n = 0; n < pcm.size(); ++n) {
    const float noise = static_cast<float>((n * 7919) % 21 - 10);
    // Samples 16000 to 22399 are 6400 samples, or 0.4 s starting at 1 s. step is the phase advance
    // per sample in radians, so 0.2 is a tone of about 509 Hz.
    const bool tone = n >= 16000 && n < 22400;
    pcm[n] = static_cast<int16_t>(noise + (tone ? 8000.0f * std::sin(step * n) : 0.0f));
  }
  const std::string path = dir.File(name);
  std::ofstream os(path, std::ios::binary);
  // The file is bare samples with no header; the length is in bytes, two for each sample.
  os.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
  return path;
}

// Enrols three recordings twice into the same path, first as separate templates and then combined,
// and reads the written model back each time.
TEST(Enrol, OneTemplatePerRecordingOfItsVoicedStretch) {
  TempDir dir;
  pipeline_fixtures::Engine engine = pipeline_fixtures::WriteEngine(
      dir, "", pipeline_fixtures::AlwaysVoice(), false, 16.0f);
  std::vector<std::string> recs;
  for (int i = 0; i < 3; ++i) {
    // The pitches differ slightly, 0.20, 0.21 and 0.22, so the three templates are alike but not
    // identical.
    recs.push_back(WriteRecording(dir, "r" + std::to_string(i), 0.2f + 0.01f * i));
  }
  const std::string model = dir.File("m.pmdl");
  hwtool::EnrolOptions options;
  options.sensitivity = 0.7f;
  hwtool::Enrol(engine.resource, model, recs, options);
  harklo::TemplateContainer c;
  c.ReadHotwordModel(model);
  EXPECT_FLOAT_EQ(c.GetSensitivity(), 0.7f);
  ASSERT_EQ(c.NumTemplates(), 3);
  // The tone lasts 40 frames; the stretch is the frames the network marked.
  for (int t = 0; t < 3; ++t) {
    // The bounds leave room around 40 because frames at the edges of the tone may hold only part
    // of it.
    EXPECT_GE(c.GetTemplate(t)->NumRows(), 38) << t;
    EXPECT_LE(c.GetTemplate(t)->NumRows(), 46) << t;
    EXPECT_EQ(c.GetTemplate(t)->NumCols(), 13);
  }

  options.combine = true;
  options.binary = false;
  // Overwrites the first model, now in text form; ReadHotwordModel is not told which form it gets.
  hwtool::Enrol(engine.resource, model, recs, options);
  harklo::TemplateContainer merged;
  merged.ReadHotwordModel(model);
  EXPECT_EQ(merged.NumTemplates(), 1);

  // The options that worked with three recordings are refused with two.
  EXPECT_THROW(hwtool::Enrol(engine.resource, model, {recs[0], recs[1]}, options),
               std::runtime_error);
}

// Enrols the same five recordings once in groups and once singly, merges the single templates by
// hand and expects the very same frames. This ties the grouping to CombineTemplates and to the
// order of the recordings.
TEST(Enrol, GroupsOfConsecutiveRecordingsMergeIntoOneTemplateEach) {
  TempDir dir;
  // Without dither every extraction of a recording gives the same frames.
  pipeline_fixtures::Engine engine = pipeline_fixtures::WriteEngine(
      dir, "--detectp.framer.dither-coeff=0", pipeline_fixtures::AlwaysVoice(), false, 16.0f);
  std::vector<std::string> recs;
  for (int i = 0; i < 5; ++i) {
    recs.push_back(WriteRecording(dir, "r" + std::to_string(i), 0.2f + 0.05f * i));
  }
  // Five recordings in two groups: the first two, then the other three.
  hwtool::EnrolOptions options;
  options.groups = 2;
  hwtool::Enrol(engine.resource, dir.File("m.pmdl"), recs, options);
  harklo::TemplateContainer grouped;
  grouped.ReadHotwordModel(dir.File("m.pmdl"));
  ASSERT_EQ(grouped.NumTemplates(), 2);

  // Each is the merge of its group's own templates.
  hwtool::Enrol(engine.resource, dir.File("each.pmdl"), recs, hwtool::EnrolOptions());
  harklo::TemplateContainer each;
  each.ReadHotwordModel(dir.File("each.pmdl"));
  const std::vector<std::vector<int>> groups = {{0, 1}, {2, 3, 4}};
  for (size_t g = 0; g < groups.size(); ++g) {
    harklo::TemplateContainer merged;
    for (int t : groups[g]) merged.AddTemplate(*each.GetTemplate(t));
    // The metric has to be the one Enrol merges with. Another could choose a different centre or
    // alignment, and the comparison below has zero tolerance.
    merged.CombineTemplates(harklo::kEuclideanDistance);
    EXPECT_TRUE(harklo::IsEqual(0.0f, *merged.GetTemplate(0),
                                *grouped.GetTemplate(static_cast<int>(g))))
        << g;
  }
  // Six groups cannot each get a recording out of five.
  options.groups = 6;
  EXPECT_THROW(hwtool::Enrol(engine.resource, dir.File("m.pmdl"), recs, options),
               std::runtime_error);
}

// Enrols three recordings of the same pitch and searches the first of them, so the sound to be
// found is one the model was built from.
TEST(Enrol, DetectFindsTheEnrolledSoundAndReportsItsTime) {
  TempDir dir;
  pipeline_fixtures::Engine engine = pipeline_fixtures::WriteEngine(
      dir, "", pipeline_fixtures::AlwaysVoice(), false, 16.0f);
  std::vector<std::string> recs;
  for (int i = 0; i < 3; ++i) recs.push_back(WriteRecording(dir, "r" + std::to_string(i), 0.2f));
  const std::string model = dir.File("m.pmdl");
  hwtool::Enrol(engine.resource, model, recs, hwtool::EnrolOptions());
  const std::vector<hwtool::Detection> found =
      hwtool::DetectInRecording(engine.resource, model, "1.0", false, 160, recs[0]);
  // Stops the test here if the count is wrong, since the lines below index found[0]. It also
  // requires that one tone gives one detection, not a series.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].hotword, 1);
  // The tone runs from 1.0 to 1.4 s. The time must fall after its start, and the upper bound
  // allows 0.4 s of delay past its end.
  EXPECT_GT(found[0].seconds, 1.0);
  EXPECT_LT(found[0].seconds, 1.8);
  // Passes 0 where the call above passed 160, and must throw.
  EXPECT_THROW(hwtool::DetectInRecording(engine.resource, model, "", false, 0, recs[0]),
               std::runtime_error);
}

}  // namespace
