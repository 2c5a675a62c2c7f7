// Universal-model detector: model file, sensitivity lists, smoothing and
// sliding windows, the detection rule with its interval and two-level
// sensitivity, and targeted cases of the keyword searches.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harklo-io.h"
#include "intercept-stream.h"
#include "test-util.h"
#include "universal-detect-stream.h"
#include "vector-wrapper.h"

namespace harklo {
namespace {

// One keyword record; the optional items are written only when asked for.
struct KwSetup {
  std::vector<int> labels{1};
  float sensitivity = 0.5f;
  bool search_block = false;
  int method = 1;
  int neighbour = 0;
  std::vector<int> mask;
  std::vector<float> floors;
  bool has_max = false;
  bool search_max = false;
  bool has_pieces = false;
  int pieces = 1;
  bool has_pass = false;
  int duration_pass = 0;
  int floor_pass = 0;
};

struct ModelSetup {
  int smooth = 1;
  int slide = 100;
  int dim = 3;
  bool context = false;  // a network with one frame of context each side
  std::vector<KwSetup> kws{KwSetup()};
};

// Items of the model file, written with the engine's own item writers; the
// network passes the features through, so posteriors = features.
std::string ModelBytes(const ModelSetup& setup, bool binary) {
  std::ostringstream os;
  if (binary) os.write("\0B", 2);
  WriteToken(binary, "<UniversalModel>", &os);
  WriteToken(binary, "<KwInfo>", &os);
  WriteToken(binary, "<SmoothWindow>", &os);
  WriteBasicType(binary, setup.smooth, &os);
  WriteToken(binary, "<SlideWindow>", &os);
  WriteBasicType(binary, setup.slide, &os);
  WriteToken(binary, "<NumKws>", &os);
  WriteBasicType(binary, static_cast<int>(setup.kws.size()), &os);
  for (const KwSetup& kw : setup.kws) {
    WriteToken(binary, "<Kw>", &os);
    WriteIntegerVector(binary, kw.labels, &os);
    WriteToken(binary, "<Sensitivity>", &os);
    WriteBasicType(binary, kw.sensitivity, &os);
    if (kw.search_block) {
      WriteToken(binary, "<SearchMethod>", &os);
      WriteBasicType(binary, kw.method, &os);
      WriteToken(binary, "<SearchNeighbour>", &os);
      WriteBasicType(binary, kw.neighbour, &os);
      WriteToken(binary, "<SearchMask>", &os);
      WriteIntegerVector(binary, kw.mask, &os);
      WriteToken(binary, "<SearchFloor>", &os);
      Vector f(static_cast<int32_t>(kw.floors.size()));
      for (size_t i = 0; i < kw.floors.size(); ++i) f(static_cast<int32_t>(i)) = kw.floors[i];
      f.Write(binary, &os);
    }
    if (kw.has_max) {
      WriteToken(binary, "<SearchMax>", &os);
      WriteBasicType(binary, kw.search_max, &os);
    }
    if (kw.has_pieces) {
      WriteToken(binary, "<NumPieces>", &os);
      WriteBasicType(binary, kw.pieces, &os);
    }
    if (kw.has_pass) {
      WriteToken(binary, "<DurationPass>", &os);
      WriteBasicType(binary, kw.duration_pass, &os);
      WriteToken(binary, "<FloorPass>", &os);
      WriteBasicType(binary, kw.floor_pass, &os);
    }
  }
  WriteToken(binary, "</KwInfo>", &os);
  WriteToken(binary, "<Nnet>", &os);
  WriteToken(binary, "<NumComponents>", &os);
  WriteBasicType(binary, setup.context ? 2 : 1, &os);
  WriteToken(binary, "<Components>", &os);
  if (setup.context) {
    // Frames t - 1, t, t + 1 side by side, then the middle block picked out:
    // the identity again, one frame late.
    WriteToken(binary, "<SpliceComponent>", &os);
    WriteToken(binary, "<InputDim>", &os);
    WriteBasicType(binary, setup.dim, &os);
    WriteToken(binary, "<Context>", &os);
    WriteIntegerVector(binary, std::vector<int>{-1, 0, 1}, &os);
    WriteToken(binary, "<ConstComponentDim>", &os);
    WriteBasicType(binary, 0, &os);
    WriteToken(binary, "</SpliceComponent>", &os);
    WriteToken(binary, "<AffineComponent>", &os);
    WriteToken(binary, "<LinearParams>", &os);
    Matrix w(setup.dim, 3 * setup.dim);
    for (int i = 0; i < setup.dim; ++i) w(i, setup.dim + i) = 1.0f;
    w.Write(binary, &os);
    WriteToken(binary, "<BiasParams>", &os);
    Vector(setup.dim).Write(binary, &os);
    WriteToken(binary, "</AffineComponent>", &os);
  } else {
    WriteToken(binary, "<CmvnComponent>", &os);
    WriteToken(binary, "<Scales>", &os);
    Vector ones(setup.dim);
    ones.Set(1.0f);
    ones.Write(binary, &os);
    WriteToken(binary, "<Offsets>", &os);
    Vector(setup.dim).Write(binary, &os);
    WriteToken(binary, "</CmvnComponent>", &os);
  }
  WriteToken(binary, "</Components>", &os);
  WriteToken(binary, "</Nnet>", &os);
  return os.str();
}

// A keyword with an explicit search block.
KwSetup Searched(std::vector<int> labels, int method, std::vector<int> mask,
                std::vector<float> floors) {
  KwSetup kw;
  kw.labels = labels;
  kw.search_block = true;
  kw.method = method;
  kw.mask = mask;
  kw.floors = floors;
  return kw;
}

class UniversalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/harklo-universal-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    for (const std::string& f : files_) std::remove(f.c_str());
    rmdir(dir_.c_str());
  }

  std::string Path(const std::string& name) {
    files_.push_back(dir_ + "/" + name);
    return files_.back();
  }
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string WriteModel(const std::string& name, const ModelSetup& setup,
                         bool binary = false) {
    return WriteFile(name, ModelBytes(setup, binary));
  }
  static std::string ReadAll(const std::string& path) {
    std::ifstream is(path, std::ios::binary);
    std::stringstream ss;
    ss << is.rdbuf();
    return ss.str();
  }

  std::string dir_;
  std::vector<std::string> files_;
};

// Feeds frames into a stage through an intercept, one read per chunk.
class Feeder {
 public:
  explicit Feeder(UniversalDetectStream* stage) : stage_(stage) {
    stage_->Connect(&head_);
  }
  // Pushes rows (frame ids first_id, first_id + 1, ...) and reads the stage
  // once; returns the hotword id detected, or 0.
  int Push(const std::vector<std::vector<float>>& rows, int first_id,
           HarkloSignal signal = kSignalData) {
    Matrix m(static_cast<int32_t>(rows.size()),
             rows.empty() ? 0 : static_cast<int32_t>(rows[0].size()));
    std::vector<FrameInfo> info(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        m(static_cast<int32_t>(r), static_cast<int32_t>(c)) = rows[r][c];
      }
      info[r].frame_id = first_id + static_cast<int>(r);
    }
    head_.SetData(m, info, signal);
    last_signal_ = stage_->Read(&out_, &out_info_);
    if (out_.NumRows() == 0) {
      EXPECT_TRUE(out_info_.empty());
      return 0;
    }
    EXPECT_EQ(out_.NumRows(), 1);
    EXPECT_EQ(out_.NumCols(), 1);
    EXPECT_EQ(out_info_.size(), 1u);
    return static_cast<int>(out_(0, 0));
  }
  // One frame whose column `col` holds `value`, the others 0.
  int Frame(int frame_id, float value, int col = 1, int dim = 3) {
    std::vector<float> row(static_cast<size_t>(dim), 0.0f);
    row[static_cast<size_t>(col)] = value;
    return Push({row}, frame_id);
  }
  const std::vector<FrameInfo>& OutInfo() const { return out_info_; }
  HarkloSignal LastSignal() const { return last_signal_; }

 private:
  UniversalDetectStream* stage_;
  InterceptStream head_;
  Matrix out_;
  std::vector<FrameInfo> out_info_;
  HarkloSignal last_signal_ = 0;
};

UniversalDetectStreamOptions Options(const std::string& models) {
  UniversalDetectStreamOptions o;
  o.model_str = models;
  return o;
}

Matrix Rows(const std::vector<std::vector<float>>& rows) {
  Matrix m(static_cast<int32_t>(rows.size()), static_cast<int32_t>(rows[0].size()));
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      m(static_cast<int32_t>(r), static_cast<int32_t>(c)) = rows[r][c];
    }
  }
  return m;
}

// ------------------------------------------------------------ model file

TEST_F(UniversalTest, ModelFileRoundTripsInBothFormsWithDefaultsFilledIn) {
  ModelSetup setup;
  setup.smooth = 7;
  setup.slide = 10;
  setup.dim = 4;
  KwSetup plain;  // no optional item: defaults
  plain.labels = {1, 2, 3};
  plain.sensitivity = 0.25f;
  KwSetup with_max = Searched({2, 1}, 3, {0, 4, 9}, {0.1f, 0.2f});
  with_max.neighbour = 2;
  with_max.has_max = true;
  with_max.search_max = true;
  KwSetup with_rest = Searched({3}, 7, {0, 12}, {0.3f});
  with_rest.has_pieces = true;
  with_rest.pieces = 2;
  with_rest.has_pass = true;
  with_rest.duration_pass = 1;
  with_rest.floor_pass = 2;
  setup.kws = {plain, with_max, with_rest};
  const std::string in = WriteModel("in.txt", setup);

  // What the writer must produce: every item, defaults for the missing ones
  // (uniform mask from the file's sliding window, floors 0.05).
  ModelSetup full = setup;
  KwSetup plain_full = Searched({1, 2, 3}, 1, {0, 3, 6, 10}, {0.05f, 0.05f, 0.05f});
  plain_full.sensitivity = 0.25f;
  full.kws[0] = plain_full;
  for (KwSetup& kw : full.kws) {
    kw.has_max = kw.has_pieces = kw.has_pass = true;
  }
  const std::string expected = ModelBytes(full, false);

  UniversalDetectStream stage(Options(in));
  EXPECT_EQ(stage.NumHotwords(0), 3);
  const std::string text_out = Path("out.txt");
  const std::string bin_out = Path("out.bin");
  stage.WriteHotwordModel(false, text_out);
  stage.WriteHotwordModel(true, bin_out);
  EXPECT_EQ(ReadAll(text_out), expected);
  const std::string bin = ReadAll(bin_out);
  ASSERT_GE(bin.size(), 2u);
  EXPECT_EQ(bin.substr(0, 2), std::string("\0B", 2));
  EXPECT_EQ(bin, ModelBytes(full, true));

  UniversalDetectStream again(Options(bin_out));
  const std::string text_again = Path("again.txt");
  again.WriteHotwordModel(false, text_again);
  EXPECT_EQ(ReadAll(text_again), expected);
}

TEST_F(UniversalTest, UpdateModelWritesCurrentSettingsBackInBinary) {
  ModelSetup setup;
  setup.slide = 10;
  const std::string path = WriteModel("m.txt", setup);
  UniversalDetectStreamOptions o = Options(path);
  o.slide_window_str = "50";
  o.smooth_window_str = "5";
  UniversalDetectStream stage(o);
  stage.SetSensitivity("0.75");
  stage.UpdateModel();
  ModelSetup want = setup;
  want.smooth = 5;
  want.slide = 50;
  // The mask stays the one computed from the file's window of 10.
  KwSetup kw = Searched({1}, 1, {0, 10}, {0.05f});
  kw.sensitivity = 0.75f;
  kw.has_max = kw.has_pieces = kw.has_pass = true;
  want.kws = {kw};
  EXPECT_EQ(ReadAll(path), ModelBytes(want, true));
}

TEST_F(UniversalTest, WindowAndPieceCountsAtTheIntLimit) {
  ModelSetup setup;
  setup.slide = 2147483647;
  setup.kws[0].labels = {1, 2};
  const std::string path = WriteModel("m", setup);
  UniversalDetectStream stage(Options(path));
  const std::string out = Path("out");
  stage.WriteHotwordModel(false, out);
  // Uniform mask: 0, half the window, the window clamped to the int range.
  EXPECT_NE(ReadAll(out).find("<SearchMask> [ 0 1073741824 2147483647 ]"),
            std::string::npos)
      << ReadAll(out);

  ModelSetup pieces;
  pieces.kws = {Searched({1, 2}, 4, {0, 1, 2}, {0.0f, 0.0f})};
  pieces.kws[0].has_pieces = true;
  pieces.kws[0].pieces = 2147483647;
  UniversalDetectStream many(Options(WriteModel("p", pieces)));
  EXPECT_EQ(many.Pieces(0, 0)[0].size(), 2u);
  EXPECT_EQ(many.RepeatCount(0, 0), 1);
}

TEST_F(UniversalTest, MalformedModelFilesAreRefused) {
  struct Case {
    const char* name;
    ModelSetup setup;
    const char* message;  // part of the error, or "" for any error
  };
  std::vector<Case> cases;
  auto add = [&cases](const char* name, ModelSetup s, const char* msg) {
    cases.push_back({name, s, msg});
  };
  ModelSetup s;
  s.kws[0].labels = {};
  add("empty keyword", s, "without labels");
  s = ModelSetup();
  s.kws[0] = Searched({1, 2}, 3, {0, 5}, {0.1f, 0.1f});
  add("short mask", s, "search mask values");
  s.kws[0] = Searched({1, 2}, 3, {0, 5, 9, 12}, {0.1f, 0.1f});
  add("long mask", s, "search mask values");
  s.kws[0] = Searched({1, 2}, 3, {0, 5, 9}, {0.1f});
  add("short floors", s, "search floors");
  s.kws[0] = Searched({1}, 3, {0, 0}, {0.1f});
  add("empty search window", s, "search window");
  s = ModelSetup();
  s.kws[0].labels = {1, 3};
  add("label past the network", s, "label column 3");
  s.kws[0].labels = {-1};
  add("negative label", s, "label column -1");
  s = ModelSetup();
  s.kws[0].has_max = true;
  add("search max without search block", s, "");
  s = ModelSetup();
  s.kws = {KwSetup(), Searched({1}, 4, {0, 10}, {0.1f})};
  add("piecewise keyword after a plain one", s, "search method 4");
  s = ModelSetup();
  s.dim = 6;
  s.kws = {Searched({1, 2, 3, 4}, 4, {0, 1, 2, 3, 4}, {0, 0, 0, 0})};
  s.kws[0].has_pieces = true;
  s.kws[0].pieces = 3;
  add("pieces past the keyword", s, "pieces do not fit");
  s.kws[0].pieces = 0;
  add("no pieces", s, "number of pieces");
  s = ModelSetup();
  s.slide = 0;
  add("empty sliding window", s, "window sizes");
  s = ModelSetup();
  s.smooth = -2;
  add("negative smoothing window", s, "window sizes");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteModel("bad", c.setup, false);
    const std::string err =
        ErrorOf([&] { UniversalDetectStream stage(Options(path)); });
    EXPECT_NE(err, "<no error>");
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    const std::string bpath = WriteModel("badbin", c.setup, true);
    EXPECT_NE(ErrorOf([&] { UniversalDetectStream stage(Options(bpath)); }),
              "<no error>");
  }

  // Byte-level damage: counts, truncation, another file type.
  std::string good = ModelBytes(ModelSetup(), false);
  std::vector<std::pair<const char*, std::string>> raw = {
      {"negative count", "<UniversalModel> <KwInfo> <SmoothWindow> 1 "
                         "<SlideWindow> 10 <NumKws> -1 </KwInfo>"},
      {"huge count", "<UniversalModel> <KwInfo> <SmoothWindow> 1 "
                     "<SlideWindow> 10 <NumKws> 2000000000 <Kw> [ 1 ]"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"personal model", "<PersonalModel> <KwInfo>"},
      {"empty", ""},
  };
  for (const auto& c : raw) {
    SCOPED_TRACE(c.first);
    const std::string path = WriteFile("raw", c.second);
    EXPECT_NE(ErrorOf([&] { UniversalDetectStream stage(Options(path)); }),
              "<no error>");
  }
}

// The fuzz seeds: the good models load, every "bad-" or truncated one is
// refused. Each seed starts with the fuzz target's selector byte.
TEST_F(UniversalTest, FuzzSeedsLoadOrAreRefused) {
  const std::string dir = UNIVERSAL_CORPUS_DIR;
  int good = 0, bad = 0;
  for (const char* form : {"txt", "bin"}) {
    for (const char* name :
         {"plain", "all-methods", "piecewise", "bad-empty-keyword",
          "bad-short-mask", "bad-short-floors", "bad-label-column",
          "bad-pieces-past-keyword", "bad-piecewise-not-first",
          "bad-max-without-search", "bad-window", "bad-count",
          "bad-count-large", "truncated"}) {
      const std::string seed = dir + "/" + name + "-" + form;
      SCOPED_TRACE(seed);
      const std::string bytes = ReadAll(seed);
      ASSERT_FALSE(bytes.empty());
      const std::string path = WriteFile("seed", bytes.substr(1));
      const std::string err =
          ErrorOf([&] { UniversalDetectStream stage(Options(path)); });
      const bool refused = std::string(name).find("bad-") == 0 ||
                           std::string(name) == "truncated";
      EXPECT_EQ(err != "<no error>", refused) << err;
      ++(refused ? bad : good);
    }
  }
  EXPECT_EQ(good, 6);
  EXPECT_EQ(bad, 22);
}

TEST_F(UniversalTest, ConstructionErrors) {
  EXPECT_EQ(MessageOf(ErrorOf([] { UniversalDetectStream s(Options("")); })),
            "UniversalDetectStream: please specify models through --model-str.");
  EXPECT_EQ(MessageOf(ErrorOf([] { UniversalDetectStream s(Options(",,")); })),
            "UniversalDetectStream: no model can be extracted from --model-str: ,,");
  UniversalDetectStreamOptions o = Options(WriteModel("m", ModelSetup()));
  o.slide_step = 0;
  EXPECT_EQ(MessageOf(ErrorOf([&] { UniversalDetectStream s(o); })),
            "UniversalDetectStream: slide step size should be positive.");
  o.slide_step = 1;
  o.slide_window_str = "10,20";
  EXPECT_NE(ErrorOf([&] { UniversalDetectStream s(o); }), "<no error>");
  o.slide_window_str = "0";
  EXPECT_NE(ErrorOf([&] { UniversalDetectStream s(o); }), "<no error>");
  o.slide_window_str = "";
  o.smooth_window_str = "3,4";
  EXPECT_NE(ErrorOf([&] { UniversalDetectStream s(o); }), "<no error>");
}

TEST_F(UniversalTest, UnknownSearchMethodFailsAtTheFirstSearch) {
  ModelSetup setup;
  setup.kws = {Searched({1}, 9, {0, 10}, {0.1f})};
  UniversalDetectStream stage(Options(WriteModel("m", setup)));
  Feeder feed(&stage);
  EXPECT_EQ(MessageOf(ErrorOf([&] { feed.Frame(1, 1.0f); })),
            "UniversalDetectStream: search method has not been implemented.");
}

// --------------------------------------------------------- sensitivities

TEST_F(UniversalTest, SensitivityListRules) {
  ModelSetup two;
  two.kws = {KwSetup(), KwSetup()};
  const std::string models =
      WriteModel("a", two) + "," + WriteModel("b", ModelSetup());
  UniversalDetectStream stage(Options(models));
  EXPECT_EQ(stage.NumHotwords(0), 2);
  EXPECT_EQ(stage.NumHotwords(1), 1);
  EXPECT_EQ(stage.NumHotwords(2), 0);
  EXPECT_EQ(stage.NumHotwords(-1), 0);
  EXPECT_EQ(stage.GetSensitivity(), "0.5, 0.5, 0.5");
  stage.SetSensitivity("0.3");
  EXPECT_EQ(stage.GetSensitivity(), "0.3, 0.3, 0.3");
  stage.SetSensitivity("0.1,0.2");
  EXPECT_EQ(stage.GetSensitivity(), "0.1, 0.1, 0.2");
  stage.SetSensitivity("0.4,0.6,0.123456789");
  EXPECT_EQ(stage.GetSensitivity(), "0.4, 0.6, 0.123457");
  EXPECT_EQ(MessageOf(ErrorOf([&] { stage.SetSensitivity("0.1,0.2,0.3,0.4"); })),
            "Number of sensitivities does not match number of hotwords (4 v.s. "
            "3). Note that each universal model may has multiple hotwords.");
  EXPECT_EQ(stage.GetSensitivity(), "0.4, 0.6, 0.123457");
  EXPECT_NE(ErrorOf([&] { stage.SetHighSensitivity("0.1,0.2,0.3,0.4"); }),
            "<no error>");

  // Constructor lists go through the same rules.
  UniversalDetectStreamOptions o = Options(models);
  o.sensitivity_str = "0.2,0.7";
  UniversalDetectStream configured(o);
  EXPECT_EQ(configured.GetSensitivity(), "0.2, 0.2, 0.7");

  // As many models as keywords: the per-model reading, the same result.
  UniversalDetectStream pair(Options(WriteModel("c", ModelSetup()) + "," +
                                     WriteModel("d", ModelSetup())));
  pair.SetSensitivity("0.1,0.9");
  EXPECT_EQ(pair.GetSensitivity(), "0.1, 0.9");
}

// -------------------------------------------------- smoothing and windows

TEST_F(UniversalTest, SmoothingDividesByTheFullWindowFromTheFirstFrame) {
  ModelSetup setup;
  setup.smooth = 10;
  setup.dim = 2;
  setup.kws[0].labels = {0};
  UniversalDetectStream stage(Options(WriteModel("m", setup)));
  std::vector<std::vector<float>> rows;
  for (int t = 0; t < 13; ++t) rows.push_back({1.0f, static_cast<float>(t)});
  Matrix m = Rows(rows);
  stage.SmoothPosterior(0, &m);
  for (int t = 0; t < 13; ++t) {
    SCOPED_TRACE(t);
    EXPECT_FLOAT_EQ(m(t, 0), std::min(t + 1, 10) / 10.0f);
    // Mean of the last ten raw values 0..t, always over ten.
    float sum = 0.0f;
    for (int i = std::max(0, t - 9); i <= t; ++i) sum += static_cast<float>(i);
    EXPECT_FLOAT_EQ(m(t, 1), sum / 10.0f);
  }
  // Smoothing continues across calls and restarts after a reset.
  Matrix one = Rows({{1.0f, 0.0f}});
  stage.SmoothPosterior(0, &one);
  EXPECT_FLOAT_EQ(one(0, 0), 1.0f);
  stage.ResetDetection();
  Matrix fresh = Rows({{1.0f, 0.0f}});
  stage.SmoothPosterior(0, &fresh);
  EXPECT_FLOAT_EQ(fresh(0, 0), 0.1f);
  Matrix wrong = Rows({{1.0f, 0.0f, 0.0f}});
  EXPECT_NE(ErrorOf([&] { stage.SmoothPosterior(0, &wrong); }), "<no error>");
}

TEST_F(UniversalTest, SlidingWindowKeepsTheNewestFrames) {
  ModelSetup setup;
  setup.slide = 4;
  setup.dim = 2;
  setup.kws = {Searched({0}, 1, {0, 4}, {0.0f})};
  UniversalDetectStream stage(Options(WriteModel("m", setup)));
  stage.PushSlideWindow(0, Rows({{0.9f, 0}, {0.2f, 0}}));
  EXPECT_EQ(stage.SlideWindowFrames(0), 2);
  EXPECT_NEAR(stage.HotwordNaiveSearch(0, 0), 0.9f, 1e-6);
  stage.PushSlideWindow(0, Rows({{0.3f, 0}, {0.4f, 0}}));
  EXPECT_NEAR(stage.HotwordNaiveSearch(0, 0), 0.9f, 1e-6);
  // The 0.9 leaves the window with the fifth frame.
  stage.PushSlideWindow(0, Rows({{0.1f, 0}}));
  EXPECT_EQ(stage.SlideWindowFrames(0), 4);
  EXPECT_NEAR(stage.HotwordNaiveSearch(0, 0), 0.4f, 1e-6);
  stage.ResetDetection();
  EXPECT_EQ(stage.SlideWindowFrames(0), 0);
}

// ------------------------------------------------------ detection rule

ModelSetup OneFrameModel() {
  // Naive search over a one-frame window, no smoothing: the score of a chunk
  // is the value of its last frame in column 1 (0 under the floor 0.05).
  ModelSetup setup;
  setup.slide = 1;
  return setup;
}

TEST_F(UniversalTest, NextDetectionIsPossible101FramesLater) {
  UniversalDetectStream stage(Options(WriteModel("m", OneFrameModel())));
  Feeder feed(&stage);
  std::vector<int> detections;
  for (int f = 1; f <= 320; ++f) {
    if (feed.Frame(f, 1.0f) != 0) {
      detections.push_back(f);
      EXPECT_EQ(feed.OutInfo()[0].frame_id, f);
      EXPECT_EQ(stage.GetDetectedFrameId(), f);
    }
  }
  EXPECT_EQ(detections, (std::vector<int>{1, 102, 203, 304}));
}

TEST_F(UniversalTest, FrameNumbersStartingAgainAfterTheEndOfInput) {
  UniversalDetectStreamOptions o = Options(WriteModel("m", OneFrameModel()));
  o.sensitivity_str = "0.2";
  o.high_sensitivity_str = "0.5";
  UniversalDetectStream stage(o);
  Feeder feed(&stage);
  EXPECT_EQ(feed.Frame(4000, 0.9f), 1);
  EXPECT_TRUE(stage.Armed());
  // Numbering starts again at 1: the interval takes the absolute distance,
  // so frame 30 may detect; the armed state's unsigned distance wraps and
  // the high-sensitivity mode starts at once.
  EXPECT_EQ(feed.Frame(1, 0.0f), 0);
  EXPECT_TRUE(stage.HighSensitivityMode());
  EXPECT_EQ(feed.Frame(30, 0.6f), 1);
  EXPECT_EQ(stage.GetDetectedFrameId(), 30);
}

TEST_F(UniversalTest, ChunksOfTheSlideStepAndWhatADetectionDrops) {
  UniversalDetectStreamOptions o = Options(WriteModel("m", OneFrameModel()));
  o.slide_step = 4;
  o.min_detection_interval = 0;
  {
    UniversalDetectStream stage(o);
    Feeder feed(&stage);
    std::vector<std::vector<float>> rows(6, {0.0f, 0.0f, 0.0f});
    rows[3][1] = 1.0f;  // frame 4 ends the first chunk
    rows[5][1] = 1.0f;
    EXPECT_EQ(feed.Push(rows, 1), 1);
    EXPECT_EQ(stage.GetDetectedFrameId(), 4);
    EXPECT_EQ(feed.OutInfo()[0].frame_id, 1);  // the chunk's first row
    EXPECT_EQ(stage.SlideWindowFrames(0), 0);  // frames 5, 6 never pushed
  }
  {
    // Fewer rows than the step: one short chunk named by its last row.
    UniversalDetectStream stage(o);
    Feeder feed(&stage);
    EXPECT_EQ(feed.Push({{0, 0, 0}, {0, 1.0f, 0}}, 7), 1);
    EXPECT_EQ(stage.GetDetectedFrameId(), 8);
    EXPECT_EQ(feed.OutInfo()[0].frame_id, 7);
  }
}

TEST_F(UniversalTest, BestKeywordWinsAndTiesGoToTheEarlierOne) {
  ModelSetup a = OneFrameModel();
  a.dim = 4;
  KwSetup k1, k2;
  k1.labels = {1};
  k2.labels = {2};
  a.kws = {k1, k2};
  ModelSetup b = OneFrameModel();
  b.dim = 4;
  KwSetup k3;
  k3.labels = {3};
  b.kws = {k3};
  UniversalDetectStreamOptions o =
      Options(WriteModel("a", a) + "," + WriteModel("b", b));
  o.min_detection_interval = 0;
  UniversalDetectStream stage(o);
  Feeder feed(&stage);
  EXPECT_EQ(feed.Push({{0, 0.6f, 0.9f, 0}}, 1), 2);
  EXPECT_EQ(feed.Push({{0, 0.9f, 0.6f, 0}}, 2), 1);
  EXPECT_EQ(feed.Push({{0, 0.7f, 0.7f, 0}}, 3), 1);
  // The second model's keyword is hotword 3; it is searched only when the
  // first model does not detect.
  EXPECT_EQ(feed.Push({{0, 0, 0, 0.8f}}, 4), 3);
  EXPECT_EQ(feed.Push({{0, 0.9f, 0, 0.99f}}, 5), 1);
}

TEST_F(UniversalTest, FlushResetsAfterSearchingAndStopLeavesTheWindows) {
  ModelSetup setup = OneFrameModel();
  setup.slide = 10;
  UniversalDetectStream stage(Options(WriteModel("m", setup)));
  Feeder feed(&stage);
  EXPECT_EQ(feed.Frame(1, 0.1f), 0);
  EXPECT_EQ(stage.SlideWindowFrames(0), 1);
  EXPECT_EQ(feed.Push({{0, 0.2f, 0}}, 2, 0x02 | kSignalData), 0);
  EXPECT_EQ(feed.LastSignal(), 0x02 | kSignalData);
  EXPECT_EQ(stage.SlideWindowFrames(0), 1);
  EXPECT_EQ(feed.Push({{0, 0.2f, 0}}, 3, kSignalVoiceEnd), 0);
  EXPECT_EQ(stage.SlideWindowFrames(0), 0);
  // A flush that brings a hit still detects before the reset.
  EXPECT_EQ(feed.Push({{0, 0.9f, 0}}, 4, kSignalEnd | kSignalData), 1);
  EXPECT_EQ(feed.Frame(5, 0.1f), 0);
  EXPECT_EQ(feed.Push({}, 6, kSignalEnd), 0);
  EXPECT_EQ(stage.SlideWindowFrames(0), 0);
}

TEST_F(UniversalTest, DetectionsCarryTheFrameOfTheNetworksDelayedOutput) {
  ModelSetup setup = OneFrameModel();
  setup.context = true;
  UniversalDetectStreamOptions o = Options(WriteModel("m", setup));
  o.min_detection_interval = 0;
  UniversalDetectStream stage(o);
  Feeder feed(&stage);
  for (int f = 1; f <= 5; ++f) {
    EXPECT_EQ(feed.Frame(f, f == 5 ? 0.9f : 0.0f), 0) << f;
  }
  // Frame 5 comes out of the network with frame 6.
  EXPECT_EQ(feed.Frame(6, 0.0f), 1);
  EXPECT_EQ(stage.GetDetectedFrameId(), 5);
  EXPECT_EQ(feed.OutInfo()[0].frame_id, 5);
  // The end of input releases the last frame, which is searched first.
  EXPECT_EQ(feed.Frame(7, 0.0f), 0);
  EXPECT_EQ(feed.Push({{0, 0.9f, 0}}, 8, kSignalEnd | kSignalData), 1);
  EXPECT_EQ(stage.GetDetectedFrameId(), 8);
}

TEST_F(UniversalTest, ArmingAndHighSensitivityTimeline) {
  UniversalDetectStreamOptions o = Options(WriteModel("m", OneFrameModel()));
  o.sensitivity_str = "0.2";       // threshold 0.8
  o.high_sensitivity_str = "0.5";  // threshold 0.5
  UniversalDetectStream stage(o);
  Feeder feed(&stage);
  // (frame, value, detected, armed after, high mode after)
  struct Step {
    int frame;
    float value;
    bool detected;
    bool armed;
    bool high;
  };
  const std::vector<Step> steps = {
      {9, 0.0f, false, false, false},
      {10, 0.6f, false, true, false},    // near miss arms
      {60, 0.0f, false, true, false},    // 50 frames later: not yet
      {61, 0.0f, false, false, true},    // more than 50: high mode
      {100, 0.6f, true, false, true},    // hit on the lower threshold
      {3100, 0.0f, false, false, true},  // 3000 after the hit: still on
      {3101, 0.6f, true, false, false},  // ends the mode, still tested high
      {3150, 0.6f, false, false, false}, // inside the interval: no arming
      {3202, 0.6f, false, true, false},  // outside again: near miss arms
      {3253, 0.6f, true, false, true},   // 51 later: high mode and a hit
  };
  int f = 1;
  for (const Step& s : steps) {
    for (; f < s.frame; ++f) ASSERT_EQ(feed.Frame(f, 0.0f), 0) << f;
    SCOPED_TRACE(s.frame);
    EXPECT_EQ(feed.Frame(f, s.value) != 0, s.detected);
    EXPECT_EQ(stage.Armed(), s.armed);
    EXPECT_EQ(stage.HighSensitivityMode(), s.high);
    ++f;
  }
}

TEST_F(UniversalTest, DetectionArmsWhenHighSensitivityIsAboveAndNeverWithoutIt) {
  {
    UniversalDetectStreamOptions o = Options(WriteModel("m", OneFrameModel()));
    o.sensitivity_str = "0.2";
    o.high_sensitivity_str = "0.5";
    UniversalDetectStream stage(o);
    Feeder feed(&stage);
    EXPECT_EQ(feed.Frame(1, 0.9f), 1);
    EXPECT_TRUE(stage.Armed());
    for (int f = 2; f <= 52; ++f) feed.Frame(f, 0.0f);
    EXPECT_TRUE(stage.HighSensitivityMode());
  }
  {
    // Only a sensitivity list: the high sensitivities equal it.
    UniversalDetectStreamOptions o = Options(WriteModel("m", OneFrameModel()));
    o.sensitivity_str = "0.2";
    UniversalDetectStream stage(o);
    Feeder feed(&stage);
    EXPECT_EQ(feed.Frame(1, 0.9f), 1);
    for (int f = 200; f < 400; ++f) feed.Frame(f, 0.6f);
    EXPECT_FALSE(stage.Armed());
    EXPECT_FALSE(stage.HighSensitivityMode());
  }
}

// ------------------------------------------------------------- searches

class SearchTest : public UniversalTest {
 protected:
  // One keyword in a model of `dim` outputs, window large enough for all
  // rows pushed.
  void Make(const KwSetup& kw, int r = 3, bool debug = false, int dim = 3,
            unsigned interval = 100, int slide = 400) {
    ModelSetup setup;
    setup.slide = slide;
    setup.dim = dim;
    setup.kws = {kw};
    UniversalDetectStreamOptions o = Options(WriteModel("s", setup));
    o.min_num_frames_per_phone = r;
    o.debug_mode = debug;
    o.min_detection_interval = interval;
    stage_.reset(new UniversalDetectStream(o));
  }
  void Push(const std::vector<std::vector<float>>& rows) {
    stage_->PushSlideWindow(0, Rows(rows));
  }
  std::unique_ptr<UniversalDetectStream> stage_;
};

TEST_F(SearchTest, NaiveSearchOrderFloorAndDebugMode) {
  KwSetup kw = Searched({1, 2}, 1, {0, 1, 2}, {0.5f, 0.5f});
  Make(kw);
  Push({{0, 0.9f, 0.1f}, {0, 0.1f, 0.8f}});
  EXPECT_NEAR(stage_->HotwordNaiveSearch(0, 0), std::sqrt(0.9f * 0.8f), 1e-6);
  Make(kw);
  Push({{0, 0.9f, 0.8f}});  // both maxima on one frame
  EXPECT_EQ(stage_->HotwordNaiveSearch(0, 0), 0.0f);
  Make(kw);
  Push({{0, 0.1f, 0.9f}, {0, 0.9f, 0.1f}});  // out of order
  EXPECT_EQ(stage_->HotwordNaiveSearch(0, 0), 0.0f);
  Make(kw, 3, true);
  Push({{0, 0.1f, 0.9f}, {0, 0.9f, 0.1f}});
  EXPECT_NEAR(stage_->HotwordNaiveSearch(0, 0), 0.9f, 1e-6);
  // A silent label counts as the smallest normal float, not as log(0).
  Make(kw, 3, true);
  Push({{0, 1.0f, 0}, {0, 0, 0}});
  const float silent = stage_->HotwordNaiveSearch(0, 0);
  EXPECT_FALSE(std::isnan(silent));
  EXPECT_NEAR(silent / std::sqrt(1.17549435e-38f), 1.0f, 1e-5);
}

TEST_F(SearchTest, DtwBandWithoutFramesFailsAPositiveFloor) {
  // Label 1's band is frames 8..9 of a 10-frame search window; with only
  // 5 frames pushed (search window starts at frame 0) it sees nothing.
  KwSetup kw = Searched({1, 2}, 2, {0, 8, 10}, {0.0f, 0.01f});
  Make(kw);
  Push(std::vector<std::vector<float>>(5, {0, 0.5f, 0.5f}));
  EXPECT_EQ(stage_->HotwordDtwSearch(0, 0), 0.0f);
  kw.floors = {0.0f, 0.0f};
  Make(kw);
  Push(std::vector<std::vector<float>>(5, {0, 0.5f, 0.5f}));
  // Label 1 takes label 0's sum of the frame before: 4 x 0.5.
  EXPECT_NEAR(stage_->HotwordDtwSearch(0, 0), 2.0f / 10, 1e-6);
  // A neighbour of 3 widens the band to frames 5..12: with 10 frames
  // label 2 runs on from frame 5 and the path takes the best of both.
  kw.neighbour = 3;
  kw.floors = {0.0f, 0.01f};
  Make(kw);
  Push(std::vector<std::vector<float>>(10, {0, 0.5f, 0.5f}));
  EXPECT_GT(stage_->HotwordDtwSearch(0, 0), 0.0f);
}

TEST_F(SearchTest, ViterbiTieEntersTheNextLabel) {
  // r = 1, floors (0, 0.5). At frame 2 label 1 may stay or enter from label
  // 0 with the same score; entering restarts its running maximum at 0.1,
  // under its floor. Without the tie it stays and keeps the 0.91.
  KwSetup kw = Searched({1, 2}, 3, {0, 1, 3}, {0.0f, 0.5f});
  Make(kw, 1);
  Push({{0, 0.5f, 0.0f}, {0, 0.9f, 0.9f}, {0, 0.9f, 0.1f}});
  EXPECT_EQ(stage_->HotwordViterbiSearch(0, 0), 0.0f);
  Make(kw, 1);
  Push({{0, 0.5f, 0.0f}, {0, 0.9f, 0.91f}, {0, 0.9f, 0.1f}});
  EXPECT_NEAR(stage_->HotwordViterbiSearch(0, 0), (0.5f + 0.91f + 0.1f) / 3,
              1e-6);
}

TEST_F(SearchTest, ViterbiMinimumStayAndLastFloor) {
  // r = 3, two labels: label 1 cannot be entered before the fourth frame.
  KwSetup kw = Searched({1, 2}, 3, {0, 3, 6}, {0.0f, 0.0f});
  Make(kw, 3);
  Push({{0, 0.1f, 0.9f}, {0, 0.1f, 0.9f}, {0, 0.1f, 0.9f}});
  // Label 1 never entered: its score stays at the most negative float.
  EXPECT_LT(stage_->HotwordViterbiSearch(0, 0), -1e30f);
  Push({{0, 0.1f, 0.9f}});
  EXPECT_NEAR(stage_->HotwordViterbiSearch(0, 0), (0.3f + 0.9f) / 6, 1e-6);
  // A last label under its floor gives 0 however high the score.
  kw.floors = {0.0f, 0.95f};
  Make(kw, 3);
  Push(std::vector<std::vector<float>>(6, {0, 0.1f, 0.9f}));
  EXPECT_EQ(stage_->HotwordViterbiSearch(0, 0), 0.0f);
}

TEST_F(SearchTest, PieceLayoutsForFiveLabelsInTwoPieces) {
  KwSetup kw = Searched({1, 1, 1, 1, 1}, 4, {0, 1, 2, 3, 4, 5}, {0, 0, 0, 0, 0});
  kw.has_pieces = true;
  kw.pieces = 2;
  Make(kw);
  const auto& lay = stage_->Pieces(0, 0);
  ASSERT_EQ(lay.size(), 3u);
  auto flat = [](const std::vector<PieceInfo>& l) {
    std::vector<int> v;
    for (const PieceInfo& p : l) v.insert(v.end(), {p.frame_span, p.start, p.end});
    return v;
  };
  EXPECT_EQ(flat(lay[0]), (std::vector<int>{10, 0, 1, 40, 1, 5}));
  EXPECT_EQ(flat(lay[1]), (std::vector<int>{30, 0, 3, 30, 3, 5}));
  EXPECT_EQ(flat(lay[2]), (std::vector<int>{20, 0, 2, 30, 2, 5}));
  EXPECT_EQ(stage_->RepeatCount(0, 0), 3);
  // As many pieces as labels: one label per piece and one layout searched.
  kw.pieces = 5;
  Make(kw);
  EXPECT_EQ(flat(stage_->Pieces(0, 0)[0]),
            (std::vector<int>{1, 0, 1, 1, 1, 2, 1, 2, 3, 1, 3, 4, 1, 4, 5}));
  EXPECT_EQ(stage_->RepeatCount(0, 0), 1);
}

TEST_F(SearchTest, PiecewiseSecondPieceMustFollowWithinTheInterval) {
  // Two labels, two pieces: single-label pieces over one frame each, one
  // layout. Piece 0 hits at end 10 (frame 9); piece 1 at end 10 + g.
  KwSetup kw = Searched({1, 2}, 4, {0, 1, 2}, {0.0f, 0.0f});
  kw.has_pieces = true;
  kw.pieces = 2;
  for (int g : {20, 21, 99, 100}) {
    SCOPED_TRACE(g);
    Make(kw, 1, false, 3, 100);
    std::vector<std::vector<float>> rows(130, {0, 0, 0});
    rows[9][1] = 0.9f;
    rows[static_cast<size_t>(9 + g)][2] = 0.9f;
    Push(rows);
    EXPECT_EQ(stage_->HotwordPiecewiseSearch(0, 0), (g > 20 && g < 100) ? 1.0f : 0.0f);
  }
}

TEST_F(SearchTest, RepeatedKeywordNeedsASecondHitBetweenOneAndOneAndAHalfWindows) {
  KwSetup kw = Searched({1}, 5, {0, 100}, {0.0f});
  kw.sensitivity = 0.8f;  // threshold 0.2
  Make(kw, 1, false, 3, 100, 100);
  Push(std::vector<std::vector<float>>(100, {0, 1.0f, 0}));
  EXPECT_EQ(stage_->HotwordViterbiSearchReduplication(0, 0, 1000), 0.0f);
  // 100 frames later: too soon, the first hit stays pending.
  EXPECT_EQ(stage_->HotwordViterbiSearchReduplication(0, 0, 1100), 0.0f);
  Push(std::vector<std::vector<float>>(100, {0, 0.5f, 0}));
  EXPECT_NEAR(stage_->HotwordViterbiSearchReduplication(0, 0, 1120), 0.75f, 1e-6);
  // 160 frames later: too late, the hit replaces the first one.
  EXPECT_EQ(stage_->HotwordViterbiSearchReduplication(0, 0, 2000), 0.0f);
  EXPECT_EQ(stage_->HotwordViterbiSearchReduplication(0, 0, 2160), 0.0f);
  EXPECT_NEAR(stage_->HotwordViterbiSearchReduplication(0, 0, 2280), 0.5f, 1e-6);
  // A reset forgets a pending first hit; a score under the threshold
  // leaves the state alone.
  EXPECT_EQ(stage_->HotwordViterbiSearchReduplication(0, 0, 3000), 0.0f);
  stage_->ResetDetection();
  Push(std::vector<std::vector<float>>(100, {0, 0.5f, 0}));
  EXPECT_EQ(stage_->HotwordViterbiSearchReduplication(0, 0, 3120), 0.0f);
  EXPECT_NEAR(stage_->HotwordViterbiSearchReduplication(0, 0, 3240), 0.5f, 1e-6);
}

TEST_F(SearchTest, SoftFloorSubtractsTheFloor) {
  KwSetup kw = Searched({1}, 6, {0, 4}, {0.3f});
  Make(kw, 1);
  Push({{0, 0.5f, 0}, {0, 0.1f, 0}, {0, 0.6f, 0}, {0, 0.2f, 0}});
  EXPECT_NEAR(stage_->HotwordViterbiSearchSoftFloor(0, 0),
              (0.5f - 0.3f + 0.6f - 0.3f) / 4, 1e-6);
}

TEST_F(SearchTest, TracebacksNeedTheLastLabelReached) {
  KwSetup kw = Searched({1, 2, 1}, 7, {0, 1, 2, 3}, {0, 0, 0});
  Make(kw, 1);
  Push({{0, 0.5f, 0.5f}});
  EXPECT_EQ(stage_->HotwordViterbiSearchTraceback(0, 0), 0.0f);
  Push({{0, 0.5f, 0.5f}});
  EXPECT_GT(stage_->HotwordViterbiSearchTraceback(0, 0), 0.0f);

  // Log-domain: r = 3 sub-states per label, two labels, six frames.
  KwSetup lg = Searched({1, 2}, 8, {0, 4, 8}, {0, 0});
  Make(lg, 3);
  Push(std::vector<std::vector<float>>(5, {0, 0.5f, 0.5f}));
  EXPECT_EQ(stage_->HotwordViterbiSearchTracebackLog(0, 0), 0.0f);
  Push({{0, 0.5f, 0.5f}});
  EXPECT_NEAR(stage_->HotwordViterbiSearchTracebackLog(0, 0), 0.5f * 6 / 8, 1e-6);
}

TEST_F(SearchTest, TracebackPassCounts) {
  // Label 1 lasts one frame: it fails a stay of r = 2 but reaches its floor.
  KwSetup kw = Searched({1, 2}, 7, {0, 2, 3}, {0.1f, 0.1f});
  kw.has_pass = true;
  kw.duration_pass = 2;
  kw.floor_pass = 2;
  Make(kw, 2);
  Push({{0, 0.9f, 0}, {0, 0.9f, 0}, {0, 0, 0.9f}});
  EXPECT_EQ(stage_->HotwordViterbiSearchTraceback(0, 0), 0.0f);
  kw.duration_pass = 1;
  Make(kw, 2);
  Push({{0, 0.9f, 0}, {0, 0.9f, 0}, {0, 0, 0.9f}});
  EXPECT_NEAR(stage_->HotwordViterbiSearchTraceback(0, 0), 2.7f / 3, 1e-6);
}

}  // namespace
}  // namespace harklo
