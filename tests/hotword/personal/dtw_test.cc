// Sliding band DTW with its distance cache, and the full alignment.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../base/test-util.h"
#include "dtw-lib.h"

namespace harklo {
namespace {

// Compares SlidingDtw with a newly built copy of itself and with hand-worked values, then checks
// DtwAlign on small matrices. A SlidingDtw gets its template through SetReference, and each
// measurement passes the whole current window plus the number of frames at its end that are new.
// Distances of the older frames come from the cache, so that count has to agree with what earlier
// calls left there. Random input comes from generators with fixed seeds, so a failure repeats.
// Refused input is checked by its exact message.
Matrix RandomFrames(std::mt19937* gen, int rows, int cols) {
  std::normal_distribution<float> normal(0.0f, 1.0f);
  Matrix m(rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) m(r, c) = normal(*gen);
  return m;
}

// Sets only the band width and the metric; the other options keep their defaults.
SlidingDtwOptions Options(int band_width, const std::string& metric) {
  SlidingDtwOptions o;
  o.band_width = band_width;
  o.distance_metric = metric;
  return o;
}

// Compares representations, not values: 0.0f and -0.0f differ here, while two NaNs with the same
// bits are equal. A tolerance would hide a cached path that adds in another order than the fresh
// one.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct SlideCase {
  int rows;
  int band_width;
  const char* metric;
  float threshold;
};

// A stream that repeats stretches of the template between random frames, so
// that measurements both end under the threshold and stop early.
Matrix StreamAround(std::mt19937* gen, const Matrix& ref, int frames) {
  Matrix stream = RandomFrames(gen, frames, ref.NumCols());
  // Copies start 2 * rows + 5 frames apart, so rows + 5 random frames stay between them. With 17
  // rows they start at 7, 46, 85 and so on; the loop condition keeps the last copy inside the
  // stream.
  for (int start = 7; start + ref.NumRows() < frames; start += 2 * ref.NumRows() + 5)
    for (int r = 0; r < ref.NumRows(); ++r)
      for (int c = 0; c < ref.NumCols(); ++c) stream(start + r, c) = ref(r, c);
  return stream;
}

// Slides one long-lived object over the stream and, after each chunk, measures the same window
// with a new object that has nothing cached. Both must give the same bits, whatever the mix of
// chunk sizes before.
TEST(SlidingDtw, CachedColumnsMatchAFreshComputationOfEveryWindow) {
  // The cases cover a band of one row, a one-row template and bands wider than the template. Half
  // of 1 << 30 is still far beyond 12 rows, so the band has to be cut at the template's edges. A
  // threshold of 1e30 stands for no early stop.
  const SlideCase cases[] = {
      {5, 0, "euclidean", 1e30f}, {5, 3, "cosine", 1e30f},
      {17, 20, "euclidean", 1e30f}, {17, 6, "euclidean", 0.9f},
      {40, 20, "cosine", 0.2f},     {40, 7, "euclidean", 1.1f},
      {1, 20, "euclidean", 1e30f},  {12, 40, "cosine", 1e30f},
      {12, 1 << 30, "euclidean", 1e30f},
  };
  std::mt19937 gen(7);
  for (const SlideCase& tc : cases) {
    SCOPED_TRACE(std::to_string(tc.rows) + " rows, band " +
                 std::to_string(tc.band_width) + ", " + tc.metric);
    const Matrix ref = RandomFrames(&gen, tc.rows, 6);
    const Matrix stream = StreamAround(&gen, ref, 260);
    SlidingDtw cached(Options(tc.band_width, tc.metric));
    cached.SetReference(&ref);
    cached.SetEarlyStopThreshold(tc.threshold);
    // Chunks of every size up to the template's, small ones more often.
    std::uniform_int_distribution<int> chunk(1, tc.rows);
    // The upper bound follows the template because a one-row template allows chunks of one frame
    // only.
    std::uniform_int_distribution<int> small_chunk(1, std::min(3, tc.rows));
    std::bernoulli_distribution pick_small(0.7);
    int end = 0, under = 0;
    while (end < stream.NumRows()) {
      // The last chunk is cut to what the stream still holds: at frame 258 of 260, k is at most 2.
      const int k = std::min(pick_small(gen) ? small_chunk(gen) : chunk(gen),
                             stream.NumRows() - end);
      end += k;
      // The window is the last tc.rows frames, or fewer at the start. With 17 rows and end 20 it
      // covers frames 3 to 19. As k is at most the template's length, it is also at most the
      // window's, which ComputeDtwDistance requires.
      const int first = std::max(0, end - tc.rows);
      const SubMatrix window = stream.RowRange(first, end - first);
      const float got = cached.ComputeDtwDistance(k, window);
      SlidingDtw fresh(Options(tc.band_width, tc.metric));
      fresh.SetReference(&ref);
      fresh.SetEarlyStopThreshold(tc.threshold);
      // Counting the whole window as new makes this object compute its distances without any
      // earlier state.
      const float want = fresh.ComputeDtwDistance(window.NumRows(), window);
      ASSERT_TRUE(SameBits(want, got)) << "at frame " << end << ": " << got
                                       << " v.s. " << want;
      if (got < tc.threshold) ++under;
      // Every cached band cell is the distance of its frame and row.
      for (int i = 0; i < window.NumRows(); ++i) {
        int low = 0, high = 0;
        cached.ComputeBandBoundary(i, &low, &high);
        // This runs after measurements that stopped early too, so the cache must be complete even
        // then; a later window may need the cells that the stopped measurement had no use for.
        for (int j = low; j <= high; ++j) {
          ASSERT_TRUE(SameBits(
              cached.ComputeVectorDistance(window.Row(i), ref.Row(j)),
              cached.GetDistance(i, j)))
              << "frame " << i << ", row " << j << " at frame " << end;
        }
      }
    }
    if (tc.threshold < 1e29f) {
      // Shows that the low-threshold cases do reach ended alignments. Otherwise the comparison
      // could pass with nothing but stopped ones.
      EXPECT_GT(under, 0);
    }
  }
}

// The band holds the rows within band_width / 2 of the frame's own index, cut to rows 0 to 9.
// Widths 4 and 5 both give half 2, so frame 8 gets rows 6 to 9. Frame 12 gives low 10 and high 9,
// an empty band that a loop from low to high skips.
TEST(SlidingDtw, BandFollowsTheDiagonalWithinTheTemplate) {
  const Matrix ref(10, 2);
  struct {
    int band_width, frame, low, high;
  } cases[] = {
      {4, 0, 0, 2}, {4, 5, 3, 7}, {4, 8, 6, 9}, {5, 8, 6, 9},
      {4, 12, 10, 9}, {0, 3, 3, 3}, {40, 3, 0, 9},
  };
  for (const auto& tc : cases) {
    SlidingDtw dtw(Options(tc.band_width, "euclidean"));
    dtw.SetReference(&ref);
    // Neither -1 is an expected bound, so an output left unwritten fails the check.
    int low = -1, high = -1;
    dtw.ComputeBandBoundary(tc.frame, &low, &high);
    EXPECT_EQ(tc.low, low) << tc.band_width << " " << tc.frame;
    EXPECT_EQ(tc.high, high) << tc.band_width << " " << tc.frame;
  }
  SlidingDtw none;
  EXPECT_EQ(0, none.GetWindowSize());
}

TEST(SlidingDtw, AnAlignmentEndsOnlyOnceTheBandReachesTheLastRow) {
  // 80 rows, half band 10: frames 0..68 cannot reach row 79.
  std::mt19937 gen(3);
  const Matrix ref = RandomFrames(&gen, 80, 4);
  SlidingDtw dtw;
  dtw.SetReference(&ref);
  dtw.SetEarlyStopThreshold(0.5f);
  for (int n = 1; n <= 80; ++n) {
    const float d = dtw.ComputeDtwDistance(1, ref.RowRange(0, n));
    // At n = 69 the last frame is 68 and its band ends at row 78; at n = 70 frame 69 reaches row
    // 79, the last one.
    if (n < 70) {
      // No alignment is reported as infinity divided by the template's rows, the same scaling that
      // a real cost gets.
      ASSERT_EQ(kDtwInfinity / 80.0f, d) << n;
    } else {
      ASSERT_LT(d, 0.5f) << n;
    }
  }
  // With no new frames the 80 cached ones make up the whole window, and the exact diagonal costs
  // zero.
  EXPECT_EQ(0.0f, dtw.ComputeDtwDistance(0, ref));
}

TEST(SlidingDtw, EarlyStopKeepsAnEndedAlignmentAndCutsHopelessOnes) {
  std::mt19937 gen(5);
  const Matrix ref = RandomFrames(&gen, 8, 3);
  // The template followed by frames far from every row: the alignment ends
  // at frame 7; the far columns then stop the measurement.
  Matrix window(8, 3);
  window.CopyFromMat(ref);
  for (int start : {0, 1}) {
    SlidingDtw dtw(Options(2, "euclidean"));
    dtw.SetReference(&ref);
    dtw.SetEarlyStopThreshold(0.1f);
    Matrix w(window);
    // Each value of 1000 puts this frame more than 1000 away from the rows in its band. An
    // alignment has to include the window's first frame, so even divided by 8 rows the cost is far
    // above 0.1.
    if (start == 1)
      for (int c = 0; c < 3; ++c) w(0, c) = 1000.0f;  // a hopeless first frame
    const float early = dtw.ComputeDtwDistance(8, w);
    // The second measurement of the same window runs with a threshold no cost here reaches, giving
    // the value to set against the early one.
    dtw.SetEarlyStopThreshold(1e30f);
    dtw.Reset();
    const float full = dtw.ComputeDtwDistance(8, w);
    if (start == 0) {
      EXPECT_EQ(0.0f, early);
      EXPECT_EQ(0.0f, full);
    } else {
      EXPECT_EQ(kDtwInfinity / 8.0f, early);
      EXPECT_GE(full, 0.1f);
      // The full measurement does end, only at a high cost; the infinite value above therefore
      // comes from stopping early and not from a band that misses the last row.
      EXPECT_LT(full, kDtwInfinity / 8.0f);
    }
  }
}

TEST(SlidingDtw, EmptyWindowIsNoAlignment) {
  const Matrix ref(4, 2);
  SlidingDtw dtw;
  dtw.SetReference(&ref);
  // The result is divided by the template's 4 rows, not by the window's length, which is zero
  // here.
  EXPECT_EQ(kDtwInfinity / 4.0f, dtw.ComputeDtwDistance(0, Matrix()));
}

// Each case starts from a new object with a 5-row reference and band width 4, so state left by one
// refusal cannot affect the next.
TEST(SlidingDtw, RefusesWhatWouldReadOutsideTheCacheOrTheFrames) {
  const Matrix ref(5, 3), wide(5, 4), window(5, 3), empty;
  struct Case {
    const char* what;
    std::function<void(SlidingDtw*)> run;
    std::string error;
  };
  const Case cases[] = {
      {"no reference",
       [&](SlidingDtw* d) {
         d->SetReference(nullptr);
         d->ComputeDtwDistance(5, window);
       },
       "Reference file has not been set, call SetReference() first!"},
      {"reference without frames",
       [&](SlidingDtw* d) {
         d->SetReference(&empty);
         d->ComputeDtwDistance(0, empty);
       },
       "SlidingDtw: the reference has no frames."},
      {"unknown metric",
       [&](SlidingDtw* d) {
         d->SetOptions(Options(4, "manhattan"));
         d->SetReference(&ref);
         d->ComputeDtwDistance(5, window);
       },
       "Unknown distance type: manhattan"},
      {"other frame size",
       [&](SlidingDtw* d) { d->ComputeDtwDistance(5, wide); },
       "SlidingDtw: window frames of 4 values against reference frames of 3."},
      {"more new frames than the window",
       [&](SlidingDtw* d) { d->ComputeDtwDistance(6, window); },
       "SlidingDtw: 6 new frames in a window of 5 frames."},
      {"window beyond the cache",
       [&](SlidingDtw* d) {
         // Leaves 2 frames cached. The next window has 5 frames of which 1 is new, so it would
         // need 4 cached ones.
         d->ComputeDtwDistance(2, window.RowRange(0, 2));
         d->ComputeDtwDistance(1, window);
       },
       "SlidingDtw: a window of 5 frames after 2 cached frames and 1 new ones."},
      {"distance outside the band",
       [&](SlidingDtw* d) {
         // Fills the cache first, so the refusal concerns the band alone: half band 2 gives frame
         // 0 rows 0 to 2, and row 4 lies outside.
         d->ComputeDtwDistance(5, window);
         d->GetDistance(0, 4);
       },
       "SlidingDtw: no cached distance for frame 0 and template row 4."},
      {"negative band",
       [&](SlidingDtw* d) { d->SetOptions(Options(-2, "cosine")); },
       "SlidingDtw: band width should not be negative, got -2."},
  };
  for (const Case& tc : cases) {
    SlidingDtw dtw(Options(4, "euclidean"));
    dtw.SetReference(&ref);
    EXPECT_EQ(tc.error, MessageOf(ErrorOf([&] { tc.run(&dtw); }))) << tc.what;
  }
}

TEST(DtwAlign, MatrixWithItselfCostsNothingAndAlignsRowByRow) {
  Matrix a(3, 2);
  // The three rows differ in direction as well as in position, and none is zero, so both metrics
  // can tell them apart.
  a(0, 0) = 1.0f;
  a(1, 1) = 1.0f;
  a(2, 0) = -1.0f;
  a(2, 1) = 2.0f;
  for (DistanceType type : {kCosineDistance, kEuclideanDistance}) {
    std::vector<std::vector<int>> alignment;
    EXPECT_EQ(0.0f, DtwAlign(type, a, a, &alignment));
    EXPECT_EQ((std::vector<std::vector<int>>{{0}, {1}, {2}}), alignment);
  }
}

// Entry i of the alignment lists the rows of b matched to row i of a, from the end of the path
// backwards, hence 3 before 2. The leading 7 is skipped, and so is the last 9, since column 4
// already reaches cost zero.
TEST(DtwAlign, AStretchedCopyAlignsEachRowWithItsRepeats) {
  Matrix a(3, 1), b(6, 1);
  const float rows[] = {0, 5, 9}, stretched[] = {7, 0, 5, 5, 9, 9};
  for (int i = 0; i < 3; ++i) a(i, 0) = rows[i];
  for (int i = 0; i < 6; ++i) b(i, 0) = stretched[i];
  std::vector<std::vector<int>> alignment;
  EXPECT_EQ(0.0f, DtwAlign(kEuclideanDistance, a, b, &alignment));
  // The path ends at the first best column of the last row and may start
  // anywhere in b.
  EXPECT_EQ((std::vector<std::vector<int>>{{1}, {3, 2}, {4}}), alignment);
}

TEST(DtwAlign, EmptyInputsAndBadTypes) {
  const Matrix a(3, 2), b(4, 2), narrow(4, 1), empty;
  // Starts with seven filled lists to show that old content is replaced: an empty first matrix
  // leaves no lists, while 3 rows against an empty second one leave three empty lists.
  std::vector<std::vector<int>> alignment(7, std::vector<int>{1});
  EXPECT_EQ(kDtwInfinity, DtwAlign(kEuclideanDistance, empty, b, &alignment));
  EXPECT_TRUE(alignment.empty());
  EXPECT_EQ(kDtwInfinity, DtwAlign(kEuclideanDistance, a, empty, &alignment));
  EXPECT_EQ(std::vector<std::vector<int>>(3), alignment);
  EXPECT_EQ("Unknown distance type: 3",
            MessageOf(ErrorOf([&] {
              DtwAlign(static_cast<DistanceType>(3), a, b, nullptr);
            })));
  EXPECT_EQ("DtwAlign: frames of 2 values against frames of 1.",
            MessageOf(ErrorOf([&] {
              DtwAlign(kCosineDistance, a, narrow, nullptr);
            })));
}

}  // namespace
}  // namespace harklo
