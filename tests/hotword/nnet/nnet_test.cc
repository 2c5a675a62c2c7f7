// Network components, the streamed network computation and the network
// stage.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "intercept-stream.h"
#include "nnet-component.h"
#include "nnet-lib.h"
#include "nnet-stream.h"
#include "test-util.h"

using namespace harklo;

namespace {

// Expects text form including the opening type tag, since ReadNew chooses the class from that tag.
// Malformed text ends in an exception, which the refusal tests below rely on. The caller owns the
// component.
std::unique_ptr<Component> ComponentFromText(const std::string& text) {
  std::istringstream is(text);
  return std::unique_ptr<Component>(Component::ReadNew(false, &is));
}

// The width comes from the first row, so rows must hold at least one entry and no later row may be
// longer than the first.
Matrix MatrixOf(const std::vector<std::vector<float>>& rows) {
  Matrix m(static_cast<int32_t>(rows.size()),
           static_cast<int32_t>(rows[0].size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t j = 0; j < rows[i].size(); ++j) {
      m(static_cast<int32_t>(i), static_cast<int32_t>(j)) = rows[i][j];
    }
  }
  return m;
}

// Runs one component over all rows of in, as a network would for a first
// chunk.
Matrix RunComponent(const Component& c, const Matrix& in) {
  const std::vector<int> ctx = c.Context();
  // The context is in ascending order, so its ends give the number of extra input rows. Context -1
  // 0 1 has span 2: four input rows carry offsets -1 to 2 and yield two output rows at offsets 0
  // and 1. The input must have more rows than the span.
  const int span = ctx.back() - ctx.front();
  const int out_rows = in.NumRows() - span;
  ChunkInfo in_info(c.InputDim(), 1, ctx.front(), in.NumRows() - 1 + ctx.front());
  ChunkInfo out_info(c.OutputDim(), 1, 0, out_rows - 1);
  Matrix out(out_rows, c.OutputDim());
  c.Propagate(in_info, out_info, in, &out);
  return out;
}

// The tolerance is absolute for expected values up to 1 in size and relative above that; 0 demands
// equality. A failed ASSERT leaves this helper but not the calling test.
void ExpectRows(const Matrix& m, const std::vector<std::vector<float>>& rows,
                float tolerance) {
  ASSERT_EQ(m.NumRows(), static_cast<int32_t>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(m.NumCols(), static_cast<int32_t>(rows[i].size()));
    for (size_t j = 0; j < rows[i].size(); ++j) {
      EXPECT_NEAR(m(static_cast<int32_t>(i), static_cast<int32_t>(j)),
                  rows[i][j], tolerance * std::max(1.0f, std::fabs(rows[i][j])))
          << "row " << i << " col " << j;
    }
  }
}

// The context is pasted in as raw text, so a test can also pass an empty, repeated or descending
// list to provoke the reader's checks.
std::string SpliceText(int dim, const std::string& ctx, int const_dim) {
  return "<SpliceComponent> <InputDim> " + std::to_string(dim) +
         " <Context> [ " + ctx + " ] <ConstComponentDim> " +
         std::to_string(const_dim) + " </SpliceComponent> ";
}

// A count of 0 or more is written instead of the real number of components, which lets a test
// declare fewer than it lists. A negative count means the real number.
std::string NetText(const std::vector<std::string>& components,
                    int count = -1) {
  std::string s = "<Nnet> <NumComponents> " +
                  std::to_string(count < 0 ? components.size() : count) +
                  " <Components> ";
  for (const std::string& c : components) s += c + " ";
  return s + "</Components> </Nnet> ";
}

// The components are read in text form; pad decides whether the edges of a stream are filled with
// repeated frames, and so which frames get an output row.
std::unique_ptr<Nnet> NetFromText(const std::string& text, bool pad) {
  std::unique_ptr<Nnet> net(new Nnet(pad));
  std::istringstream is(text);
  net->Read(false, &is);
  return net;
}

// Frames whose first column is the frame number, with matching records.
void Frames(int first, int count, int dim, Matrix* m,
            std::vector<FrameInfo>* infos) {
  m->Resize(count, dim);
  infos->clear();
  for (int i = 0; i < count; ++i) {
    // Column j of frame f holds 10 * f + j, so 31 is column 1 of frame 3. An expected value in the
    // tests thus names its source frame and column.
    for (int j = 0; j < dim; ++j) (*m)(i, j) = (first + i) * 10.0f + j;
    FrameInfo info;
    info.frame_id = first + i;
    infos->push_back(info);
  }
}

std::vector<int> Ids(const std::vector<FrameInfo>& infos) {
  std::vector<int> ids;
  for (const FrameInfo& f : infos) ids.push_back(f.frame_id);
  return ids;
}

// Both ends are included; a last value below first gives an empty list.
std::vector<int> Range(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(i);
  return v;
}

}  // namespace

// ------------------------------------------------------------- components

TEST(NnetComponent, ElementwiseLayers) {
  // Each case is one input row with its expected output. NormalizeComponent divides by the root
  // mean square: for {3, 4} that is sqrt((9 + 16) / 2) = sqrt(12.5), and a zero row must stay zero
  // instead of becoming NaN. CmvnComponent scales first and then adds the offset: 3 * 2 + 0.5 =
  // 6.5. The affine case multiplies by each matrix row and adds its bias: 1 + 2 + 1 = 4.
  struct Case {
    std::string text;
    std::vector<float> in, out;
  } cases[] = {
      {"<RectifiedLinearComponent> <Dim> 3 </RectifiedLinearComponent>",
       {-1, 0, 2}, {0, 0, 2}},
      {"<SoftmaxComponent> <Dim> 2 </SoftmaxComponent>", {0, 100}, {1e-20f, 1}},
      {"<NormalizeComponent> <Dim> 2 </NormalizeComponent>", {3, 4},
       {3 / std::sqrt(12.5f), 4 / std::sqrt(12.5f)}},
      {"<NormalizeComponent> <Dim> 2 </NormalizeComponent>", {0, 0}, {0, 0}},
      {"<CmvnComponent> <Scales> [ 2 -1 ] <Offsets> [ 0.5 1 ] "
       "</CmvnComponent>",
       {3, 4}, {6.5f, -3}},
      {"<AffineComponent> <LinearParams> [\n 1 2 \n 0 -1 \n 3 0 ]\n"
       "<BiasParams> [ 1 2 3 ] </AffineComponent>",
       {1, 1}, {4, 1, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::unique_ptr<Component> comp = ComponentFromText(c.text);
    // The same row is given twice to show that the second row is treated like the first.
    Matrix out = RunComponent(*comp, MatrixOf({c.in, c.in}));
    ExpectRows(out, {c.out, c.out}, 1e-6f);
    // A component outside a network has index -1; the network numbers its components when it reads
    // them.
    EXPECT_EQ(comp->Index(), -1);
  }
}

// The last ConstComponentDim columns are not repeated per context frame, so the width is (3 - 1) *
// 3 + 1 = 7. The constant column comes from the earliest frame of the context: output row 0 covers
// input rows 0 to 2 and ends in 2, the last column of row 0.
TEST(NnetComponent, SpliceTakesContextAndConstantColumns) {
  std::unique_ptr<Component> c =
      ComponentFromText(SpliceText(3, "-1 0 1", 1));
  EXPECT_EQ(c->OutputDim(), 7);
  EXPECT_TRUE(c->HasDataRearrangement());
  EXPECT_EQ(c->Context(), std::vector<int>({-1, 0, 1}));
  Matrix in = MatrixOf({{0, 1, 2}, {10, 11, 12}, {20, 21, 22}, {30, 31, 32}});
  ExpectRows(RunComponent(*c, in),
             {{0, 1, 10, 11, 20, 21, 2}, {10, 11, 20, 21, 30, 31, 12}}, 0);
  // Too few input rows for one output row.
  ChunkInfo in_info(3, 1, -1, 0), out_info(7, 1, 0, -1);
  Matrix empty;
  EXPECT_NE(ErrorOf([&] { c->Propagate(in_info, out_info, in, &empty); })
                .find("Zero output dimension in SpliceComponent."),
            std::string::npos);
}

TEST(NnetComponent, PosteriorMap) {
  const std::string map3 =
      "<PosteriorMapComponent> <InputDim> 4 <OutputDim> 3 <Indices> "
      "[ 0 1 ] [ 2 ] </PosteriorMapComponent>";
  std::unique_ptr<Component> c = ComponentFromText(map3);
  ExpectRows(RunComponent(*c, MatrixOf({{0.1f, 0.2f, 0.3f, 0.4f},
                                        {0.5f, 0.5f, 0.5f, 0}})),
             {{0.4f, 0.3f, 0.3f}, {0, 1, 0.5f}}, 1e-6f);
  // The comparison above cannot tell the floor from 0 within its tolerance, so the exact value is
  // checked here. Being positive, it still has a finite logarithm.
  EXPECT_EQ(RunComponent(*c, MatrixOf({{0.5f, 0.5f, 0.5f, 0}}))(0, 0),
            FLT_MIN);
  std::unique_ptr<Component> one = ComponentFromText(
      "<PosteriorMapComponent> <InputDim> 2 <OutputDim> 1 <Indices> "
      "</PosteriorMapComponent>");
  // With one output there are no index lists, and the result is 1 even for inputs that sum to 10.
  ExpectRows(RunComponent(*one, MatrixOf({{0.3f, 0.7f}, {5, 5}})), {{1}, {1}},
             0);
}

TEST(NnetComponent, WriteReadAndCopyKeepParameters) {
  const std::string texts[] = {
      "<AffineComponent> <LinearParams> [\n 1 2.5 \n -3 4 ]\n"
      "<BiasParams> [ 0.25 -1 ] </AffineComponent>",
      "<CmvnComponent> <Scales> [ 2 3 ] <Offsets> [ -1 1 ] </CmvnComponent>",
      "<RectifiedLinearComponent> <Dim> 2 </RectifiedLinearComponent>",
      "<SoftmaxComponent> <Dim> 2 </SoftmaxComponent>",
      "<NormalizeComponent> <Dim> 2 </NormalizeComponent>",
      SpliceText(2, "-2 0 3", 1),
      "<PosteriorMapComponent> <InputDim> 2 <OutputDim> 3 <Indices> "
      "[ 0 1 1 ] [ ] </PosteriorMapComponent>",
  };
  // The splice context -2 to 3 spans five extra rows, so six input rows are the fewest that give
  // it an output row.
  Matrix in = MatrixOf({{1, -2}, {0.5f, 3}, {-1, 1}, {2, 2}, {0, 7}, {4, -4}});
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::unique_ptr<Component> c = ComponentFromText(text);
    // A value other than the default makes it visible that Copy goes back to -1.
    c->SetIndex(3);
    const Matrix expected = RunComponent(*c, in);
    for (bool binary : {false, true}) {
      std::ostringstream os;
      c->Write(binary, &os);
      std::istringstream is(os.str());
      std::unique_ptr<Component> back(Component::ReadNew(binary, &is));
      EXPECT_EQ(back->Type(), c->Type());
      EXPECT_EQ(back->InputDim(), c->InputDim());
      EXPECT_EQ(back->OutputDim(), c->OutputDim());
      EXPECT_EQ(back->Context(), c->Context());
      // Tolerance 0 means the parameters must survive exactly, in the text form as well as the
      // binary one.
      EXPECT_TRUE(IsEqual(0, RunComponent(*back, in), expected));
      std::ostringstream again;
      back->Write(binary, &again);
      // Writing the reread component again must repeat the same bytes, which also covers stored
      // fields that do not show in the output.
      EXPECT_EQ(again.str(), os.str());
    }
    std::unique_ptr<Component> copy(c->Copy());
    EXPECT_EQ(copy->Index(), -1);
    EXPECT_TRUE(IsEqual(0, RunComponent(*copy, in), expected));
  }
}

// ReadNew consumes the opening tag before it calls Read on the object it made, so Read has to
// accept a stream that begins at the first field.
TEST(NnetComponent, ReaderAcceptsFieldsWithoutOpeningTag) {
  std::unique_ptr<Component> c(Component::NewComponentOfType("SpliceComponent"));
  std::istringstream is(
      "<InputDim> 2 <Context> [ 0 1 ] <ConstComponentDim> 0 </SpliceComponent>");
  c->Read(false, &is);
  EXPECT_EQ(c->OutputDim(), 4);
  // Type names are case sensitive. An unknown name gives a null pointer here, whereas ReadNew
  // turns it into an error.
  EXPECT_EQ(Component::NewComponentOfType("splicecomponent"), nullptr);
}

TEST(NnetComponent, MalformedComponentsAreRefused) {
  // Each message fragment pins down which check refused the text. The case with output dimension
  // 2000000000 supplies two lists and must fail at the missing third one, so a reader must not set
  // aside memory for the declared number beforehand.
  struct Case {
    std::string text, message;
  } cases[] = {
      {"<SpliseComponent> <InputDim> 2 ", "Unknown component type SpliseComponent"},
      {"<AffineComponent> <LinearParams> [\n 1 2 \n 3 4 ]\n<BiasParams> [ 1 ] "
       "</AffineComponent>",
       "bias of 1 entries"},
      {SpliceText(2, "0 -1 1", 0), "not in ascending order"},
      {SpliceText(2, "-1 -1", 0), "not in ascending order"},
      {SpliceText(2, "", 0), "empty context"},
      {SpliceText(2, "0", 3), "constant dimension 3"},
      {SpliceText(2, "0", -1), "constant dimension -1"},
      {"<PosteriorMapComponent> <InputDim> 3 <OutputDim> 2 <Indices> [ 0 3 ] "
       "</PosteriorMapComponent>",
       "index 3 outside"},
      {"<PosteriorMapComponent> <InputDim> 3 <OutputDim> 2 <Indices> [ -1 ] "
       "</PosteriorMapComponent>",
       "index -1 outside"},
      {"<PosteriorMapComponent> <InputDim> 3 <OutputDim> 0 <Indices> "
       "</PosteriorMapComponent>",
       "output dimension 0"},
      {"<PosteriorMapComponent> <InputDim> 3 <OutputDim> 2000000000 "
       "<Indices> [ 0 ] [ 1 ] ",
       "expecting token ["},
      {"<CmvnComponent> <Scales> [ 1 2 ] <Offsets> [ 1 ] </CmvnComponent>",
       "2 scales and 1 offsets"},
      {"<SoftmaxComponent> <Dim> 0 </SoftmaxComponent>", "not positive"},
      {"<SoftmaxComponent> <Dim> 2 </AffineComponent>", "Expected token"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NE(ErrorOf([&] { ComponentFromText(c.text); }).find(c.message),
              std::string::npos)
        << ErrorOf([&] { ComponentFromText(c.text); });
  }
}

// ---------------------------------------------------------------- network

TEST(ChunkInfo, ContiguousAndExplicitOffsets) {
  // Two chunks of offsets -2 to 3 have 6 frames each, 12 rows together. GetIndex turns an offset
  // into a position within a chunk, so offset 0 sits at 2, and GetOffset goes the other way.
  ChunkInfo range(5, 2, -2, 3);
  EXPECT_EQ(range.ChunkSize(), 6);
  EXPECT_EQ(range.NumRows(), 12);
  EXPECT_EQ(range.GetIndex(0), 2);
  EXPECT_EQ(range.GetOffset(5), 3);
  ChunkInfo list(5, 1, std::vector<int>({-3, 0, 3}));
  EXPECT_EQ(list.ChunkSize(), 3);
  EXPECT_EQ(list.GetOffset(1), 0);
  EXPECT_EQ(list.GetIndex(0), 1);
  EXPECT_EQ(list.GetIndex(1), 2);  // the first listed offset not below 1
  // The list -3, 0, 3 becomes the full range -3 to 3. Offset 1 then has a place of its own, at 1 +
  // 3 = 4.
  list.MakeOffsetsContiguous();
  EXPECT_EQ(list.ChunkSize(), 7);
  EXPECT_EQ(list.GetIndex(1), 4);
}

TEST(Nnet, ContextsAndChunkDescriptions) {
  std::unique_ptr<Nnet> net = NetFromText(
      NetText({SpliceText(2, "-1 0 1", 0), SpliceText(6, "-2 0 2", 0)}), true);
  // Contexts of successive layers add up: 1 + 2 frames on each side.
  EXPECT_EQ(net->LeftContext(), 3);
  EXPECT_EQ(net->RightContext(), 3);
  EXPECT_EQ(net->GetComponent(1).Index(), 1);
  Matrix in, out;
  std::vector<FrameInfo> infos, out_infos;
  // Four frames are just enough for one row: three copies of frame 1 are put in front, and of
  // these seven frames six are used up as context.
  Frames(1, 4, 2, &in, &infos);
  net->Compute(in, infos, &out, &out_infos);
  EXPECT_EQ(out.NumRows(), 1);
  EXPECT_EQ(Ids(out_infos), std::vector<int>({1}));
  // The first splice gives 2 * 3 = 6 columns and the second 6 * 3 = 18. Column 16 lies in the
  // block at offset 2 and, within it, in the part at offset 1, which makes 3 frames ahead.
  EXPECT_EQ(out.NumCols(), 18);
  EXPECT_EQ(out(0, 0), 10);   // frame 1 - 3, padded
  EXPECT_EQ(out(0, 16), 40);  // frame 1 + 3 = frame 4
}

TEST(Nnet, ChunkingCases) {
  struct Step {
    int frames;  // 0: flush without input
    std::vector<int> ids;
  };
  // The network below needs two frames on each side. With padding, 10 frames give rows 1 to 8
  // while 9 and 10 wait for their right context, which later frames or the flush supply. Without
  // padding the first row is frame 3 and a flush adds nothing. Two padded frames are one short of
  // the five needed, so they come out at the flush. After a flush, three frames give row 1 again,
  // since the left side is padded anew.
  struct Case {
    bool pad;
    std::vector<Step> steps;
  } cases[] = {
      {true, {{10, Range(1, 8)}, {5, Range(9, 13)}, {0, Range(14, 15)}}},
      {false, {{10, Range(3, 8)}, {5, Range(9, 13)}, {0, {}}}},
      {true, {{2, {}}, {0, Range(1, 2)}}},
      {true, {{10, Range(1, 8)}, {0, Range(9, 10)}, {3, {1}}, {0, {2, 3}}}},
      {false, {{3, {}}, {3, Range(3, 4)}, {0, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pad);
    std::unique_ptr<Nnet> net =
        NetFromText(NetText({SpliceText(1, "-2 -1 0 1 2", 0)}), c.pad);
    int next = 1;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.frames);
      Matrix in, out;
      std::vector<FrameInfo> infos, out_infos;
      if (step.frames > 0) {
        Frames(next, step.frames, 1, &in, &infos);
        // The numbering runs on across chunks, so a row assembled from frames of two chunks can be
        // checked against its true frame.
        next += step.frames;
        net->Compute(in, infos, &out, &out_infos);
      } else {
        net->FlushOutput(in, infos, &out, &out_infos);
        // A flush ends the stream, and the next frames belong to a new one that starts at 1.
        next = 1;
      }
      EXPECT_EQ(Ids(out_infos), step.ids);
      ASSERT_EQ(out.NumRows(), static_cast<int32_t>(step.ids.size()));
      for (size_t r = 0; r < step.ids.size(); ++r) {
        // The centre column is the frame the row belongs to.
        EXPECT_EQ(out(static_cast<int32_t>(r), 2), step.ids[r] * 10.0f);
      }
    }
  }
}

// The outputs start out filled so that the test sees them cleared, and the two records passed with
// an empty matrix are tolerated.
TEST(Nnet, EmptyInputChangesNothing) {
  std::unique_ptr<Nnet> net =
      NetFromText(NetText({SpliceText(1, "-2 0 2", 0)}), true);
  Matrix in, out(3, 3), empty;
  std::vector<FrameInfo> infos(2), out_infos(4);
  net->Compute(empty, infos, &out, &out_infos);
  EXPECT_EQ(out.NumRows(), 0);
  EXPECT_TRUE(out_infos.empty());
  // The empty call must not count as the start of the stream: the first real frames still get
  // their left padding, so the rows begin at frame 1.
  Frames(1, 10, 1, &in, &infos);
  net->Compute(in, infos, &out, &out_infos);
  EXPECT_EQ(Ids(out_infos), Range(1, 8));
}

TEST(Nnet, FlushWithInputComputesItFirst) {
  std::unique_ptr<Nnet> net =
      NetFromText(NetText({SpliceText(1, "-2 0 2", 0)}), true);
  Matrix in, out;
  std::vector<FrameInfo> infos, out_infos;
  Frames(1, 6, 1, &in, &infos);
  net->FlushOutput(in, infos, &out, &out_infos);
  EXPECT_EQ(Ids(out_infos), Range(1, 6));
  ASSERT_EQ(out.NumRows(), 6);
  // The row of frame 6 is made of frames 4, 6 and 8. Column 1 is therefore the centre frame
  // itself, and column 2 is the padded one beyond the end.
  EXPECT_EQ(out(5, 2), 60);
  EXPECT_EQ(out(5, 1), 60);  // frame 8: the last frame repeated
}

// A network with two context layers, an affine layer, normalisation and a
// softmax over random parameters; the streamed output under random chunk
// splits equals the output of the whole utterance at once.
TEST(Nnet, RandomChunkSplitsGiveTheWholeUtteranceOutput) {
  // The fixed seed makes failures repeatable. Parameters, frames and chunk sizes draw from this
  // one generator, so an added or moved draw changes everything after it.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  auto random_matrix = [&](int rows, int cols) {
    std::ostringstream s;
    s << " [";
    for (int i = 0; i < rows; ++i) {
      s << "\n ";
      for (int j = 0; j < cols; ++j) s << u(rng) << " ";
    }
    s << "]\n";
    return s.str();
  };
  auto random_vector = [&](int dim) {
    std::ostringstream s;
    s << " [ ";
    for (int j = 0; j < dim; ++j) s << u(rng) << " ";
    s << "]\n";
    return s.str();
  };
  // The widths have to chain: the first splice gives (3 - 1) * 4 + 1 = 9 columns for the 5 by 9
  // matrix, the second 5 * 3 = 15 for the 4 by 15 one. The offsets -1 1 3 leave gaps, so the
  // layers before them are also tried with a context that is not contiguous.
  const std::string text = NetText(
      {SpliceText(3, "-2 -1 0 1", 1),
       "<AffineComponent> <LinearParams> " + random_matrix(5, 9) +
           "<BiasParams> " + random_vector(5) + "</AffineComponent>",
       "<RectifiedLinearComponent> <Dim> 5 </RectifiedLinearComponent>",
       SpliceText(5, "-1 1 3", 0),
       "<NormalizeComponent> <Dim> 15 </NormalizeComponent>",
       "<AffineComponent> <LinearParams> " + random_matrix(4, 15) +
           "<BiasParams> " + random_vector(4) + "</AffineComponent>",
       "<SoftmaxComponent> <Dim> 4 </SoftmaxComponent>"});
  const int frames = 60;
  Matrix all(frames, 3);
  std::vector<FrameInfo> all_infos(frames);
  for (int i = 0; i < frames; ++i) {
    for (int j = 0; j < 3; ++j) all(i, j) = u(rng);
    all_infos[i].frame_id = i + 1;
    // Alternating flags reveal records that are shifted or rebuilt from the frame number alone.
    all_infos[i].flags = i % 2;
  }
  for (bool pad : {true, false}) {
    SCOPED_TRACE(pad);
    std::unique_ptr<Nnet> net = NetFromText(text, pad);
    EXPECT_EQ(net->LeftContext(), 3);
    EXPECT_EQ(net->RightContext(), 4);
    Matrix whole, tail;
    std::vector<FrameInfo> whole_infos, tail_infos;
    // The reference is one Compute over everything plus a flush. With padding that is 56 rows and
    // then the 4 that lacked right context; without it, 60 - 7 = 53 rows and an empty tail.
    net->Compute(all, all_infos, &whole, &whole_infos);
    net->FlushOutput(Matrix(), {}, &tail, &tail_infos);
    Matrix expected;
    if (tail.NumRows() > 0) {
      expected.Resize(whole.NumRows() + tail.NumRows(), 4);
      // RowRange refers to the rows of the matrix it is called on, so copying into it fills
      // expected.
      expected.RowRange(0, whole.NumRows()).CopyFromMat(whole);
      expected.RowRange(whole.NumRows(), tail.NumRows()).CopyFromMat(tail);
    } else {
      expected = whole;
    }
    whole_infos.insert(whole_infos.end(), tail_infos.begin(), tail_infos.end());
    ASSERT_EQ(expected.NumRows(), pad ? frames : frames - 7);
    // Without padding the first three frames serve as left context and get no row.
    EXPECT_EQ(whole_infos.front().frame_id, pad ? 1 : 4);
    // The same network serves every trial. Each one must end in a flush, or its waiting frames
    // would run into the next trial.
    for (int trial = 0; trial < 20; ++trial) {
      Matrix got;
      std::vector<FrameInfo> got_infos;
      int pos = 0;
      while (pos < frames) {
        // Sizes run from 0 to 8, so empty chunks in the middle of a stream are tried too, as are
        // chunks too short to give a row.
        const int n = std::min(frames - pos, static_cast<int>(rng() % 9));
        Matrix out;
        std::vector<FrameInfo> out_infos;
        std::vector<FrameInfo> infos(all_infos.begin() + pos,
                                     all_infos.begin() + pos + n);
        Matrix chunk;
        if (n > 0) chunk = all.RowRange(pos, n);
        // Even trials hand the last frames to FlushOutput; odd ones compute them first and flush
        // with no input. Both ways of ending must give the same rows.
        const bool last = pos + n == frames && trial % 2 == 0;
        if (last) {
          net->FlushOutput(chunk, infos, &out, &out_infos);
        } else {
          net->Compute(chunk, infos, &out, &out_infos);
        }
        pos += n;
        if (pos == frames && !last) {
          Matrix more;
          std::vector<FrameInfo> more_infos;
          net->FlushOutput(Matrix(), {}, &more, &more_infos);
          // Here the rows of the last Compute and of the flush are joined, so that the code below
          // can append one output per pass.
          Matrix joined(out.NumRows() + more.NumRows(), 4);
          if (out.NumRows()) joined.RowRange(0, out.NumRows()).CopyFromMat(out);
          if (more.NumRows()) {
            joined.RowRange(out.NumRows(), more.NumRows()).CopyFromMat(more);
          }
          out.Swap(&joined);
          out_infos.insert(out_infos.end(), more_infos.begin(),
                           more_infos.end());
        }
        Matrix joined(got.NumRows() + out.NumRows(), 4);
        if (got.NumRows()) joined.RowRange(0, got.NumRows()).CopyFromMat(got);
        if (out.NumRows()) {
          joined.RowRange(got.NumRows(), out.NumRows()).CopyFromMat(out);
        }
        got.Swap(&joined);
        got_infos.insert(got_infos.end(), out_infos.begin(), out_infos.end());
      }
      ASSERT_EQ(got.NumRows(), expected.NumRows()) << "trial " << trial;
      // A small tolerance is left for rounding, as different splits may compute in different block
      // sizes.
      EXPECT_TRUE(IsEqual(1e-5f, got, expected)) << "trial " << trial;
      ASSERT_EQ(got_infos.size(), whole_infos.size());
      for (size_t i = 0; i < got_infos.size(); ++i) {
        EXPECT_EQ(got_infos[i].frame_id, whole_infos[i].frame_id);
        EXPECT_EQ(got_infos[i].flags, whole_infos[i].flags);
      }
    }
    // A copy computes like the original.
    Nnet copy(*net);
    Matrix copied;
    std::vector<FrameInfo> copied_infos;
    copy.Compute(all, all_infos, &copied, &copied_infos);
    EXPECT_TRUE(IsEqual(0, copied, whole));
  }
}

TEST(Nnet, WriteReadRoundTrip) {
  const std::string text = NetText(
      {SpliceText(2, "-1 0 1", 0),
       "<AffineComponent> <LinearParams> [\n 1 2 3 4 5 6 ]\n<BiasParams> [ 1 ] "
       "</AffineComponent>"});
  std::unique_ptr<Nnet> net = NetFromText(text, true);
  for (bool binary : {false, true}) {
    std::ostringstream os;
    net->Write(binary, &os);
    Nnet back;
    std::istringstream is(os.str());
    back.Read(binary, &is);
    // The dimensions come from the two ends of the chain: the splice takes 2 columns, and the
    // affine layer turns its 6 into 1.
    EXPECT_EQ(back.NumComponents(), 2);
    EXPECT_EQ(back.InputDim(), 2);
    EXPECT_EQ(back.OutputDim(), 1);
    std::ostringstream again;
    back.Write(binary, &again);
    EXPECT_EQ(again.str(), os.str());
  }
}

TEST(Nnet, MalformedNetworksAreRefused) {
  const std::string relu2 =
      "<RectifiedLinearComponent> <Dim> 2 </RectifiedLinearComponent> ";
  const std::string relu3 =
      "<RectifiedLinearComponent> <Dim> 3 </RectifiedLinearComponent> ";
  // The first case lists four components but declares three, so the reader meets a fourth where
  // the closing tag belongs. The two time-context cases have offsets that do not include the
  // current frame, -3 alone and 2 to 3, and are refused although their lists are in order.
  struct Case {
    std::string text, message;
  } cases[] = {
      {NetText({relu2, relu2, relu2, relu2}, 3),
       "Expected token \"</Components>\", got instead "
       "\"<RectifiedLinearComponent>\""},
      {NetText({relu2, relu3}), "component 1 (RectifiedLinearComponent) takes 3"},
      {NetText({}, 0), "at least one component"},
      {NetText({}, -2), "at least one component"},
      {NetText({relu2, SpliceText(2, "1 0", 0)}), "not in ascending order"},
      // A right context below 0 would take frames away at the end.
      {NetText({SpliceText(2, "-3", 0)}), "time context (-3 to -3)"},
      {NetText({SpliceText(2, "2 3", 0)}), "time context (2 to 3)"},
      {"<Nnet> <NumComponents> 1 <Components> <Affine> ", "Unknown component type Affine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Nnet net;
    std::istringstream is(c.text);
    const std::string error = ErrorOf([&] { net.Read(false, &is); });
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // The refused network holds nothing that could be computed.
    EXPECT_EQ(net.NumComponents(), 0);
    // Two columns would suit the first layer of most cases, and the record count matches, so the
    // error must come from the emptied network and not from the shape of the input.
    Matrix in(2, 2), out;
    std::vector<FrameInfo> infos(2), out_infos;
    EXPECT_NE(ErrorOf([&] { net.Compute(in, infos, &out, &out_infos); })
                  .find("no components"),
              std::string::npos);
  }
}

TEST(Nnet, InputOfTheWrongShapeIsRefused) {
  std::unique_ptr<Nnet> net =
      NetFromText(NetText({SpliceText(2, "-1 0 1", 0)}), true);
  Matrix in(4, 3), out;
  std::vector<FrameInfo> infos(4), out_infos;
  EXPECT_NE(ErrorOf([&] { net->Compute(in, infos, &out, &out_infos); })
                .find("input of 3 columns"),
            std::string::npos);
  // The width is right this time, so the check of rows against frame records is reached.
  Matrix two(4, 2);
  infos.resize(3);
  EXPECT_NE(ErrorOf([&] { net->Compute(two, infos, &out, &out_infos); })
                .find("4 input rows with 3 frame records"),
            std::string::npos);
}

// ------------------------------------------------------------ NnetStream

class NnetStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test programs that run at the same time from sharing
    // or deleting each other's model file.
    path_ = ::testing::TempDir() + "nnet_stream_" +
            std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() +
            ".net";
    // The stream closes at the end of SetUp, so the model is fully written before a test opens it.
    std::ofstream os(path_);
    os << NetText({SpliceText(1, "-2 -1 0 1 2", 0)});
  }
  void TearDown() override { std::remove(path_.c_str()); }

  // Sends one chunk through the stage: the data and signal are placed on head_, then read back
  // through the stream, which must already be connected to it. A count of 0 sends a signal with no
  // frames.
  HarkloSignal Push(NnetStream* stream, int first, int count,
                    HarkloSignal signal, std::vector<int>* ids) {
    Matrix in, out(1, 1);
    std::vector<FrameInfo> infos, out_infos;
    if (count > 0) Frames(first, count, 1, &in, &infos);
    head_.SetData(in, infos, signal);
    const HarkloSignal s = stream->Read(&out, &out_infos);
    // out begins with one row and out_infos with none, so a stage that leaves its output untouched
    // fails here.
    EXPECT_EQ(out.NumRows(), static_cast<int32_t>(out_infos.size()));
    *ids = Ids(out_infos);
    return s;
  }

  std::string path_;
  InterceptStream head_;
};

TEST_F(NnetStreamTest, SignalsChooseComputeOrFlush) {
  NnetStreamOptions opts;
  opts.model_filename = path_;
  NnetStream stream(opts);
  EXPECT_EQ(stream.Name(), "NnetStream");
  stream.Connect(&head_);
  std::vector<int> ids;
  EXPECT_EQ(Push(&stream, 1, 10, kSignalData, &ids), kSignalData);
  EXPECT_EQ(ids, Range(1, 8));
  // The end signal comes with data, so frames 11 and 12 are computed and the waiting 9 and 10 come
  // out in the same read.
  EXPECT_EQ(Push(&stream, 11, 2, kSignalData | kSignalEnd, &ids),
            kSignalData | kSignalEnd);
  EXPECT_EQ(ids, Range(9, 12));
  // The previous read already flushed, so a second end finds nothing left.
  EXPECT_EQ(Push(&stream, 0, 0, kSignalVoiceEnd, &ids), kSignalVoiceEnd);
  EXPECT_TRUE(ids.empty());
  // A new stream is padded again at its start.
  EXPECT_EQ(Push(&stream, 1, 3, kSignalData, &ids), kSignalData);
  EXPECT_EQ(ids, std::vector<int>({1}));
  // An end signal without frames is enough to bring out the two frames still waiting.
  EXPECT_EQ(Push(&stream, 0, 0, kSignalVoiceEnd, &ids), kSignalVoiceEnd);
  EXPECT_EQ(ids, Range(2, 3));
  // With any of these bits the signal is passed on unchanged, but the ten frames yield no rows
  // even though the data bit is set.
  for (HarkloSignal stop : {0x02, 0x40, 0x80}) {
    EXPECT_EQ(Push(&stream, 1, 10, kSignalData | stop, &ids),
              kSignalData | stop);
    EXPECT_TRUE(ids.empty());
  }
  // The stopped reads reached no network: a reset stream starts afresh.
  EXPECT_TRUE(stream.Reset());
  EXPECT_EQ(Push(&stream, 1, 10, kSignalData, &ids), kSignalData);
  EXPECT_EQ(ids, Range(1, 8));
}

TEST_F(NnetStreamTest, OptionsChooseModelAndPadding) {
  NnetStreamOptions opts;
  EXPECT_NE(ErrorOf([&] { NnetStream s(opts); })
                .find("NnetStream: please specify the neural network model."),
            std::string::npos);
  opts.model_filename = path_ + ".missing";
  // The text of the error for a file that cannot be opened is left free; the test asks just for a
  // failure during construction.
  EXPECT_NE(ErrorOf([&] { NnetStream s(opts); }), "<no error>");
  opts.model_filename = path_;
  opts.pad_context = false;
  NnetStream stream(opts);
  stream.Connect(&head_);
  std::vector<int> ids;
  Push(&stream, 1, 10, kSignalData, &ids);
  // With padding off, frame 3 is the first with two frames on its left.
  EXPECT_EQ(ids, Range(3, 8));
}
