// Personal model file, enrolment operations and the personal detector stage.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../base/test-util.h"
#include "../test-files.h"
#include "intercept-stream.h"
#include "template-container.h"
#include "template-detect-stream.h"

namespace harklo {
namespace {

// Frames far apart from each other: row r of pattern p is (10 r, 100 p).
Matrix Pattern(int pattern, int rows = 6, float offset = 0.0f) {
  Matrix m(rows, 2);
  for (int r = 0; r < rows; ++r) {
    m(r, 0) = 10.0f * r;
    m(r, 1) = 100.0f * pattern + offset;
  }
  return m;
}

std::vector<FrameInfo> Numbered(int first, int count) {
  std::vector<FrameInfo> v(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) v[static_cast<size_t>(i)] = {first + i, 1};
  return v;
}

TEST(TemplateContainer, ModelRoundTripsInBothForms) {
  TempDir dir;
  TemplateContainer model(0.35f);
  model.AddTemplate(Pattern(0, 3));
  model.AddTemplate(Pattern(1, 5, 0.25f));
  for (bool binary : {false, true}) {
    const std::string path = dir.File(binary ? "bin" : "txt");
    model.WriteHotwordModel(binary, path);
    EXPECT_EQ(binary, ReadAll(path).compare(0, 2, std::string("\0B", 2)) == 0);
    TemplateContainer back;
    back.AddTemplate(Pattern(3, 1));  // replaced by the file's templates
    back.ReadHotwordModel(path);
    EXPECT_EQ(0.35f, back.GetSensitivity());
    ASSERT_EQ(2, back.NumTemplates());
    for (int t = 0; t < 2; ++t)
      EXPECT_TRUE(IsEqual(0.0f, *model.GetTemplate(t), *back.GetTemplate(t)));
  }
}

TEST(TemplateContainer, ReadsModelsWrittenByThePythonToolkit) {
  // Seeds of the fuzz corpus, written by tools/harklo_py.
  for (const char* form : {"txt", "bin"}) {
    TemplateContainer model;
    model.ReadHotwordModel(std::string(HARKLO_PERSONAL_CORPUS) + "/model-" + form);
    EXPECT_EQ(0.4f, model.GetSensitivity()) << form;
    ASSERT_EQ(2, model.NumTemplates()) << form;
    Matrix first(6, 2), second(4, 2);
    for (int i = 0; i < 12; ++i) first(i / 2, i % 2) = static_cast<float>(i);
    second.Set(1.0f);
    EXPECT_TRUE(IsEqual(0.0f, first, *model.GetTemplate(0))) << form;
    EXPECT_TRUE(IsEqual(0.0f, second, *model.GetTemplate(1))) << form;
  }
}

TEST(TemplateContainer, TextFormIsTheEngineItemSequence) {
  TempDir dir;
  TemplateContainer model(0.5f);
  Matrix frames(2, 2);
  frames(0, 0) = 1.0f;
  frames(0, 1) = 2.5f;
  frames(1, 0) = -3.0f;
  model.AddTemplate(frames);
  model.WriteHotwordModel(false, dir.File("m"));
  EXPECT_EQ(
      "<PersonalModel> <Sensitivity> 0.5 <NumTemplates> 1 <Template>  [\n"
      "  1 2.5 \n  -3 0 ]\n",
      ReadAll(dir.File("m")));
}

TEST(TemplateContainer, MalformedModelFilesAreRefused) {
  TempDir dir;
  const std::string head = "<PersonalModel> <Sensitivity> 0.4 <NumTemplates> ";
  // A binary model whose file ends with a 3 x 2 template (24 bytes of
  // values after its row and column counts).
  TemplateContainer good;
  good.AddTemplate(Pattern(0, 3));
  good.WriteHotwordModel(true, dir.File("v"));
  const std::string valid = ReadAll(dir.File("v"));
  const struct {
    const char* what;
    std::string data;
    std::string error;
  } cases[] = {
      {"universal model", "<UniversalModel> <Sensitivity> 0.4 ",
       "Expected token \"<PersonalModel>\", got instead \"<UniversalModel>\"."},
      {"negative count", head + "-1 ",
       "TemplateContainer: bad template count -1 in \"" + dir.File("m") +
           "\"."},
      {"count beyond the file", head + "2000000000 <Template> [ 1 ]\n",
       "TemplateContainer: bad template count 2000000000 in \"" +
           dir.File("m") + "\"."},
      {"template without frames", head + "1 <Template> [ ]\n",
       "TemplateContainer: a template needs at least one frame."},
      {"templates of two sizes",
       head + "2 <Template> [ 1 2 ]\n <Template> [ 1 2 3 ]\n",
       "TemplateContainer: template of 3 columns after templates of 2."},
      {"missing template token", head + "1 [ 1 2 ]\n",
       "Expected token \"<Template>\", got instead \"[\"."},
      {"truncated binary template", valid.substr(0, valid.size() - 5),
       "Fail to read Matrix: bad size 3 x 2 for the 19 bytes left in the "
       "stream."},
      {"binary template larger than the file",
       valid.substr(0, valid.size() - 24 - 10) + std::string("\x04\x00\x00\x01\x00", 5) +
           valid.substr(valid.size() - 24 - 5),
       "Fail to read Matrix: bad size 65536 x 2 for the 24 bytes left in the "
       "stream."},
  };
  for (const auto& tc : cases) {
    WriteAll(dir.File("m"), tc.data);
    TemplateContainer model(0.9f);
    model.AddTemplate(Pattern(0));
    const std::string error =
        ErrorOf([&] { model.ReadHotwordModel(dir.File("m")); });
    EXPECT_NE("<no error>", error) << tc.what;
    if (!tc.error.empty()) {
      EXPECT_EQ(tc.error, MessageOf(error)) << tc.what;
    }
    // A refused file leaves the model as it was.
    EXPECT_EQ(0.9f, model.GetSensitivity()) << tc.what;
    EXPECT_EQ(1, model.NumTemplates()) << tc.what;
  }
}

TEST(TemplateContainer, TemplateListOperations) {
  TemplateContainer model;
  EXPECT_EQ(0.4f, model.GetSensitivity());
  for (int p = 0; p < 3; ++p) model.AddTemplate(Pattern(p, p + 1));
  model.DeleteTemplate(1);
  ASSERT_EQ(2, model.NumTemplates());
  EXPECT_EQ(3, model.GetTemplate(1)->NumRows());
  EXPECT_EQ(nullptr, model.GetTemplate(2));
  EXPECT_EQ(nullptr, model.GetTemplate(-1));
  model.DeleteTemplate(5);
  EXPECT_EQ(2, model.NumTemplates());
  EXPECT_EQ("TemplateContainer: template of 3 columns after templates of 2.",
            MessageOf(ErrorOf([&] { model.AddTemplate(Matrix(4, 3)); })));
  EXPECT_EQ("TemplateContainer: a template needs at least one frame.",
            MessageOf(ErrorOf([&] { model.AddTemplate(Matrix()); })));
  model.Clear();
  EXPECT_EQ(0, model.NumTemplates());
}

TEST(TemplateContainer, CombineAveragesAlignedFramesIntoTheCentre) {
  // Three one-column templates: b is the centre (closest to both others).
  Matrix a(2, 1), b(3, 1), c(3, 1);
  a(0, 0) = 0.0f; a(1, 0) = 4.0f;
  b(0, 0) = 1.0f; b(1, 0) = 3.0f; b(2, 0) = 5.0f;
  c(0, 0) = 2.0f; c(1, 0) = 3.0f; c(2, 0) = 8.0f;
  TemplateContainer model;
  model.AddTemplate(a);
  model.AddTemplate(b);
  model.AddTemplate(c);
  model.CombineTemplates(kEuclideanDistance);
  ASSERT_EQ(1, model.NumTemplates());
  const Matrix& m = *model.GetTemplate(0);
  ASSERT_EQ(3, m.NumRows());
  // Sums of distances to the others: a 2.5, b 2.0, c 3.67. Against a the
  // rows of b align with a0, a1, a1 (weights become 2); against c with the
  // end column c1 the rows align with c0, c1, c1.
  EXPECT_FLOAT_EQ((0.5f * 2 + 2.0f) / 3, m(0, 0));
  EXPECT_FLOAT_EQ((3.5f * 2 + 3.0f) / 3, m(1, 0));
  EXPECT_FLOAT_EQ((4.5f * 2 + 3.0f) / 3, m(2, 0));

  TemplateContainer single;
  single.AddTemplate(a);
  single.CombineTemplates(kCosineDistance);
  EXPECT_TRUE(IsEqual(0.0f, a, *single.GetTemplate(0)));
}

// A detector over personal model files written from template lists.
class Detector {
 public:
  Detector(const std::vector<std::vector<Matrix>>& models, float sensitivity,
           int slide_step = 1, int band_width = 4,
           const std::string& sensitivity_str = "") {
    TemplateDetectStreamOptions options;
    for (size_t m = 0; m < models.size(); ++m) {
      TemplateContainer model(sensitivity);
      for (const Matrix& t : models[m]) model.AddTemplate(t);
      files_.push_back(dir_.File("model" + std::to_string(m)));
      model.WriteHotwordModel(m % 2 == 1, files_.back());
      options.model_str += files_.back() + ",";
    }
    options.slide_step = slide_step;
    options.band_width = band_width;
    options.sensitivity_str = sensitivity_str;
    stream_.reset(new TemplateDetectStream(options));
    stream_->Connect(&head_);
  }
  // Pushes frames numbered from `first` with signal s and reads the stage;
  // returns the detected value, 0 for none.
  int Feed(const MatrixBase& frames, int first, HarkloSignal s = kSignalData) {
    head_.SetData(frames, Numbered(first, frames.NumRows()), s);
    signal_ = stream_->Read(&out_, &info_);
    if (out_.NumRows() == 0) {
      EXPECT_TRUE(info_.empty());
      return 0;
    }
    EXPECT_EQ(1, out_.NumRows());
    EXPECT_EQ(1, out_.NumCols());
    EXPECT_EQ(1u, info_.size());
    return static_cast<int>(out_(0, 0));
  }
  // Feeds the rows one read each; returns the 1-based row of the first
  // detection, 0 for none.
  int FeedRows(const MatrixBase& frames, int first) {
    for (int r = 0; r < frames.NumRows(); ++r)
      if (Feed(frames.RowRange(r, 1), first + r) != 0) return r + 1;
    return 0;
  }
  TemplateDetectStream& stream() { return *stream_; }
  const std::vector<std::string>& files() const { return files_; }
  HarkloSignal signal() const { return signal_; }
  const std::vector<FrameInfo>& info() const { return info_; }

 private:
  TempDir dir_;
  std::vector<std::string> files_;
  InterceptStream head_;
  std::unique_ptr<TemplateDetectStream> stream_;
  Matrix out_;
  std::vector<FrameInfo> info_;
  HarkloSignal signal_ = 0;
};

TEST(TemplateDetectStream, MoreThanHalfTheTemplatesMustMatch) {
  // Templates of pattern 0 match the fed pattern-0 frames; pattern 1 not.
  const struct {
    std::vector<int> patterns;
    bool detected;
  } cases[] = {
      {{0}, true},       {{1}, false},      {{0, 1}, false},
      {{0, 0}, true},    {{0, 1, 1}, false}, {{0, 1, 0}, true},
      {{0, 0, 0}, true}, {{1, 1, 1}, false},
  };
  for (const auto& tc : cases) {
    std::vector<Matrix> templates;
    for (size_t t = 0; t < tc.patterns.size(); ++t)
      templates.push_back(Pattern(tc.patterns[t], 6, 0.01f * t));
    Detector d({templates}, 0.5f);
    EXPECT_EQ(tc.detected ? 1 : 0, d.Feed(Pattern(0), 1))
        << ::testing::PrintToString(tc.patterns);
    if (tc.detected) {
      EXPECT_EQ(6, d.info()[0].frame_id);  // one-frame steps: the 6th
    }
  }
}

TEST(TemplateDetectStream, DistanceEqualToTheThresholdDoesNotCount) {
  // Every frame lies 0.5 from its template row: the distance is 0.5.
  for (float threshold : {0.5f, 0.50001f}) {
    Detector d({{Pattern(0)}}, threshold);
    EXPECT_EQ(threshold > 0.5f ? 1 : 0, d.Feed(Pattern(0, 6, 0.5f), 1));
  }
}

TEST(TemplateDetectStream, ATemplateCountsOnlyAfterRowsMinusHalfBandFrames) {
  // 6 rows, half band 2: an alignment can end from the 4th frame on; any
  // ended alignment is under the generous threshold.
  Detector d({{Pattern(0)}}, 1000.0f);
  EXPECT_EQ(4, d.FeedRows(Pattern(0), 1));
  EXPECT_EQ(4, d.stream().GetDetectedFrameId());
  // The detection emptied the history: four new frames again.
  EXPECT_EQ(4, d.FeedRows(Pattern(0), 11));
  EXPECT_EQ(14, d.stream().GetDetectedFrameId());
}

TEST(TemplateDetectStream, TheWindowIsAsLongAsTheTemplate) {
  // A far frame, then frames equal to the template: an alignment starts at
  // the window's first frame, so only a window of exactly the template's 6
  // rows leaves the far frame out, at the 7th frame.
  Matrix frames(12, 2);
  frames.CopyFromMat(Pattern(0, 12));
  frames(0, 0) = 5000.0f;
  for (int r = 1; r < 12; ++r) frames(r, 0) = 10.0f * (r - 1);
  Detector d({{Pattern(0)}}, 0.5f);
  EXPECT_EQ(7, d.FeedRows(frames, 1));
  EXPECT_EQ(7, d.stream().GetDetectedFrameId());
}

TEST(TemplateDetectStream, SlideStepChunksAndTheDetectedFrame) {
  Detector d({{Pattern(0)}}, 1000.0f, 3);
  // Chunks of rows 0-2 (3 frames: too few) and 3-5: detected in the second,
  // reported with the record of its first frame.
  EXPECT_EQ(1, d.Feed(Pattern(0, 7), 21));
  EXPECT_EQ(24, d.info()[0].frame_id);
  EXPECT_EQ(24, d.stream().GetDetectedFrameId());
  EXPECT_EQ(kSignalData, d.signal());

  // Fewer rows than the step: one short chunk.
  Detector e({{Pattern(0)}}, 1000.0f, 5);
  EXPECT_EQ(1, e.Feed(Pattern(0, 4), 1));
  EXPECT_EQ(1, e.info()[0].frame_id);
}

TEST(TemplateDetectStream, TheEarlierModelWinsInTheSameChunk) {
  Detector d({{Pattern(1)}, {Pattern(0)}, {Pattern(0)}}, 0.5f);
  EXPECT_EQ(2, d.Feed(Pattern(0), 1));
  EXPECT_EQ(0, d.Feed(Pattern(0).RowRange(0, 5), 7));  // history emptied
}

TEST(TemplateDetectStream, FlushResetsAfterMeasuringButStopAndEmptyReadsDont) {
  Detector d({{Pattern(0)}}, 1000.0f);
  const Matrix p = Pattern(0);
  // A voice end after three frames: the fourth frame starts anew.
  EXPECT_EQ(0, d.Feed(p.RowRange(0, 3), 1, kSignalVoiceEnd));
  EXPECT_EQ(0, d.Feed(p.RowRange(3, 1), 4));
  EXPECT_EQ(0, d.Feed(p.RowRange(0, 2), 5));
  // An empty read with end of input keeps the history.
  EXPECT_EQ(0, d.Feed(Matrix(), 0, kSignalEnd | kSignalData));
  EXPECT_EQ(kSignalEnd | kSignalData, d.signal());
  // A stop bit: nothing is measured, even with enough frames.
  EXPECT_EQ(0, d.Feed(p, 7, 0x40 | kSignalData));
  EXPECT_EQ(0x40 | kSignalData, d.signal());
  EXPECT_EQ(1, d.Feed(p.RowRange(0, 1), 13));
  EXPECT_EQ(13, d.info()[0].frame_id);
}

TEST(TemplateDetectStream, ResetEmptiesTheHistory) {
  Detector d({{Pattern(0)}}, 1000.0f);
  EXPECT_EQ(0, d.Feed(Pattern(0, 3), 1));
  EXPECT_TRUE(d.stream().Reset());
  EXPECT_EQ(0, d.Feed(Pattern(0, 3), 4));
  EXPECT_EQ(1, d.Feed(Pattern(0, 1), 7));
}

TEST(TemplateDetectStream, SensitivityLists) {
  Detector d({{Pattern(0)}, {Pattern(1)}}, 0.5f, 1, 4, "0.25,0.75");
  EXPECT_EQ("0.25, 0.75", d.stream().GetSensitivity());
  d.stream().SetSensitivity("0.3");
  EXPECT_EQ("0.3, 0.3", d.stream().GetSensitivity());
  EXPECT_EQ("Number of sensitivities does not match number of models (3 v.s. 2).",
            MessageOf(ErrorOf([&] { d.stream().SetSensitivity("1,2,3"); })));
  EXPECT_EQ("0.3, 0.3", d.stream().GetSensitivity());
  // The new thresholds decide: 0.5 away from the template now counts.
  d.stream().SetSensitivity("0.6,0.1");
  EXPECT_EQ(1, d.Feed(Pattern(0, 6, 0.5f), 1));
}

TEST(TemplateDetectStream, NumHotwordsAndUpdateModel) {
  Detector d({{Pattern(0)}, {Pattern(1), Pattern(1, 4)}}, 0.5f);
  EXPECT_EQ(2, d.stream().NumModels());
  EXPECT_EQ(1, d.stream().NumHotwords(1));
  EXPECT_EQ(0, d.stream().NumHotwords(2));
  EXPECT_EQ(0, d.stream().NumHotwords(-1));
  d.stream().SetSensitivity("0.125,0.375");
  d.stream().UpdateModel();
  const float want[] = {0.125f, 0.375f};
  for (size_t m = 0; m < 2; ++m) {
    EXPECT_EQ(0, ReadAll(d.files()[m]).compare(0, 2, std::string("\0B", 2)));
    TemplateContainer model;
    model.ReadHotwordModel(d.files()[m]);
    EXPECT_EQ(want[m], model.GetSensitivity());
    EXPECT_EQ(static_cast<int>(m + 1), model.NumTemplates());
  }
}

TEST(TemplateDetectStream, RefusedConfigurations) {
  TempDir dir;
  TemplateContainer two_cols, three_cols;
  two_cols.AddTemplate(Pattern(0));
  three_cols.AddTemplate(Matrix(6, 3));
  two_cols.WriteHotwordModel(false, dir.File("a"));
  three_cols.WriteHotwordModel(true, dir.File("b"));
  WriteAll(dir.File("u"), "<UniversalModel> ");
  const struct {
    std::string models;
    int slide_step;
    std::string error;
  } cases[] = {
      {"", 1, "TemplateDetectStream: please specify models through --model-str."},
      {dir.File("a"), 0, "TemplateDetectStream: slide step size should be positive."},
      {",,", 1, "TemplateDetectStream: no model can be extracted from --model-str: ,,"},
      {dir.File("u"), 1,
       "Expected token \"<PersonalModel>\", got instead \"<UniversalModel>\"."},
      {dir.File("a") + "," + dir.File("b"), 1,
       "TemplateDetectStream: template 0 of model 1 has 3 columns, earlier "
       "templates 2."},
      {dir.File("a"), 7,
       "TemplateDetectStream: slide step 7 is larger than template 0 of model 0 "
       "(6 frames)."},
  };
  for (const auto& tc : cases) {
    TemplateDetectStreamOptions options;
    options.model_str = tc.models;
    options.slide_step = tc.slide_step;
    EXPECT_EQ(tc.error, MessageOf(ErrorOf([&] { TemplateDetectStream s(options); })))
        << tc.models;
  }
}

TEST(TemplateDetectStream, FramesUnlikeTheTemplatesAreRefused) {
  Detector d({{Pattern(0)}}, 0.5f);
  EXPECT_EQ("TemplateDetectStream: frames of 3 features, the templates have 2.",
            MessageOf(ErrorOf([&] { d.Feed(Matrix(2, 3), 1); })));
}

}  // namespace
}  // namespace harklo
