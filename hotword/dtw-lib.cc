/*
 * Scores how well templates match feature frames by dynamic time warping, either incrementally
 * over a sliding window or in full. For the sliding case UpdateDistance keeps one deque of
 * distances per window frame, and ComputeDtwDistance refreshes that cache before running the cost
 * recurrence over the band with just two frames of costs. The cache depends on template, band and
 * metric, so SetReference and SetOptions empty it, and the next update must then pass its whole
 * window as new. DtwAlign shares none of this state and keeps full matrices so that it can trace
 * the path back.
 */
#include "dtw-lib.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "harklo-debug.h"

namespace harklo {

SlidingDtw::SlidingDtw()
    : band_width_(20),
      distance_metric_("euclidean"),
      reference_(nullptr),
      half_band_(10),
      early_stop_threshold_(1.0f),
      metric_(kMetricEuclidean) {}

SlidingDtw::SlidingDtw(const SlidingDtwOptions& options) : SlidingDtw() {
  SetOptions(options);
}

void SlidingDtw::SetOptions(const SlidingDtwOptions& options) {
  if (options.band_width < 0) {
    HARKLO_ERR << "SlidingDtw: band width should not be negative, got "
               << options.band_width << ".";
  }
  band_width_ = options.band_width;
  // Integer halving keeps the band symmetric around the frame: widths 20 and 21 both give 10,
  // hence at most 21 rows per frame.
  half_band_ = band_width_ / 2;
  distance_metric_ = options.distance_metric;
  if (distance_metric_ == "cosine") {
    metric_ = kMetricCosine;
  } else if (distance_metric_ == "euclidean") {
    metric_ = kMetricEuclidean;
  } else {
    // An unrecognised name is only recorded here; the error is raised in ComputeVectorDistance
    // once a distance is needed.
    metric_ = kMetricUnknown;
  }
  distance_cache_.clear();
}

void SlidingDtw::SetReference(const MatrixBase* reference) {
  reference_ = reference;
  distance_cache_.clear();
}

void SlidingDtw::SetEarlyStopThreshold(float threshold) {
  early_stop_threshold_ = threshold;
}

int SlidingDtw::GetWindowSize() const {
  return reference_ == nullptr ? 0 : reference_->NumRows();
}

// The diagonal pairs window frame i with template row i, clipped to the template. With 50 rows and
// a half band of 10, frame 3 gives [0, 13], frame 30 gives [20, 40] and frame 45 gives [35, 49];
// from frame 60 on the band is empty.
void SlidingDtw::ComputeBandBoundary(int frame, int* low, int* high) const {
  const int rows = GetWindowSize();
  *low = std::max(0, frame - half_band_);
  *high = frame + half_band_ < rows ? frame + half_band_ : rows - 1;
}

float SlidingDtw::ComputeVectorDistance(const VectorBase& a,
                                        const VectorBase& b) const {
  switch (metric_) {
    case kMetricCosine:
      return a.CosineDistance(b);
    case kMetricEuclidean:
      return a.EuclideanDistance(b);
    default:
      HARKLO_ERR << "Unknown distance type: " << distance_metric_;
  }
  return 0.0f;
}

float SlidingDtw::RowDistance(const MatrixBase& window, int frame, int row) const {
  if (metric_ != kMetricEuclidean) {
    return ComputeVectorDistance(window.Row(frame), reference_->Row(row));
  }
  // The arithmetic of VectorBase::EuclideanDistance, term by term.
  const float* a = window.RowData(frame);
  const float* b = reference_->RowData(row);
  double sum = 0.0;
  for (int32_t i = 0; i < window.NumCols(); ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    sum += d * d;
  }
  return static_cast<float>(std::sqrt(sum));
}

void SlidingDtw::CheckReference() const {
  if (reference_ == nullptr) {
    HARKLO_ERR << "Reference file has not been set, call SetReference() "
               << "first!";
  }
  if (reference_->NumRows() == 0) {
    HARKLO_ERR << "SlidingDtw: the reference has no frames.";
  }
}

void SlidingDtw::UpdateDistance(int num_new_frames, const MatrixBase& window) {
  CheckReference();
  const int w = window.NumRows();
  const int k = num_new_frames;
  if (w > 0 && window.NumCols() != reference_->NumCols()) {
    HARKLO_ERR << "SlidingDtw: window frames of " << window.NumCols()
               << " values against reference frames of "
               << reference_->NumCols() << ".";
  }
  if (k < 0 || k > w) {
    HARKLO_ERR << "SlidingDtw: " << k << " new frames in a window of " << w
               << " frames.";
  }
  // Cached plus new columns must cover the window: 50 frames with 5 new ones need at least 45
  // cached. With an empty cache only k == w passes.
  if (distance_cache_.size() + static_cast<size_t>(k) <
      static_cast<size_t>(w)) {
    HARKLO_ERR << "SlidingDtw: a window of " << w << " frames after "
               << distance_cache_.size() << " cached frames and " << k
               << " new ones.";
  }
  int low = 0, high = 0;
  for (int i = w - k; i < w; ++i) {
    ComputeBandBoundary(i, &low, &high);
    std::deque<float> column;
    for (int r = low; r <= high; ++r) column.push_back(RowDistance(window, i, r));
    distance_cache_.push_back(std::move(column));
  }
  int dropped = 0;
  // The oldest frames sit at the front. The number removed is also how far the surviving old
  // columns moved: 50 cached plus 3 new in a window of 50 drops 3.
  while (distance_cache_.size() > static_cast<size_t>(w)) {
    distance_cache_.pop_front();
    ++dropped;
  }
  if (dropped == 0) return;
  // Old frames moved `dropped` places towards the window's start: move their
  // bands with them, computing only the rows that enter a band.
  for (int j = 0; j < w - k; ++j) {
    std::deque<float>& column = distance_cache_[static_cast<size_t>(j)];
    int old_low = 0, old_high = 0;
    ComputeBandBoundary(j + dropped, &old_low, &old_high);
    ComputeBandBoundary(j, &low, &high);
    // The bands share no row, so nothing can be reused. Filling from high down to low with
    // push_front leaves the low row in front, the order GetDistance indexes by.
    if (std::max(old_low, low) > std::min(old_high, high)) {
      column.clear();
      for (int r = high; r >= low; --r) column.push_front(RowDistance(window, j, r));
      continue;
    }
    // Both ends are adjusted until the column spans the new band. In a 50-row template, moving
    // from frame 30 to 29 turns [20, 40] into [19, 39]: row 40 is popped and only row 19 is
    // computed.
    for (; old_high > high; --old_high) column.pop_back();
    for (; old_high < high; ++old_high) {
      column.push_back(RowDistance(window, j, old_high + 1));
    }
    for (; old_low < low; ++old_low) column.pop_front();
    for (; old_low > low; --old_low) {
      column.push_front(RowDistance(window, j, old_low - 1));
    }
  }
}

float SlidingDtw::GetDistance(int frame, int row) const {
  int low = 0, high = 0;
  ComputeBandBoundary(frame, &low, &high);
  if (frame < 0 || static_cast<size_t>(frame) >= distance_cache_.size() ||
      row < low || row > high) {
    HARKLO_ERR << "SlidingDtw: no cached distance for frame " << frame
               << " and template row " << row << ".";
  }
  return distance_cache_[static_cast<size_t>(frame)]
                        [static_cast<size_t>(row - low)];
}

float SlidingDtw::ComputeDtwDistance(int num_new_frames,
                                     const MatrixBase& window) {
  CheckReference();
  UpdateDistance(num_new_frames, window);
  const int rows = reference_->NumRows();
  const int frames = window.NumRows();
  if (frames <= 0) return kDtwInfinity / static_cast<float>(rows);

  // The threshold is per template row while costs are path sums, so it is scaled up: 50 rows and a
  // threshold of 1 stop at 50.
  const float stop_cost = static_cast<float>(rows) * early_stop_threshold_;
  // Costs of the previous and the current window frame, indexed by template
  // row minus the band's low row.
  // A band holds at most band width + 1 rows, and no more than the template.
  const size_t band_rows =
      std::min(static_cast<size_t>(band_width_) + 1, static_cast<size_t>(rows));
  std::vector<float> prev(band_rows, kDtwInfinity);
  std::vector<float> cur(prev.size(), kDtwInfinity);
  int prev_low = 0, prev_high = -1;
  float best = kDtwInfinity;
  for (int i = 0; i < frames; ++i) {
    int low = 0, high = 0;
    ComputeBandBoundary(i, &low, &high);
    // Walked in order: cheaper than indexing the double-ended queue.
    std::deque<float>::const_iterator distance =
        distance_cache_[static_cast<size_t>(i)].begin();
    bool all_above = true;
    for (int j = low; j <= high; ++j, ++distance) {
      const float d = *distance;
      float c;
      // Only cell (0, 0) may start a path; the other cells of frame 0 are reached by stepping
      // through template rows within that frame.
      if (i == 0 && j == 0) {
        c = d;
      } else {
        float m = kDtwInfinity;
        // Predecessors are the previous row in this frame, then the previous and the same row in
        // the previous frame. Neighbouring bands can start at different rows, so each lookup
        // subtracts its own frame's low and skips rows outside that band.
        if (j - 1 >= low) m = std::min(m, cur[static_cast<size_t>(j - 1 - low)]);
        if (i > 0) {
          if (j - 1 >= prev_low && j - 1 <= prev_high) {
            m = std::min(m, prev[static_cast<size_t>(j - 1 - prev_low)]);
          }
          if (j >= prev_low && j <= prev_high) {
            m = std::min(m, prev[static_cast<size_t>(j - prev_low)]);
          }
        }
        c = d + m;
      }
      cur[static_cast<size_t>(j - low)] = c;
      // The last row enters the band at frame rows - half_band_ - 1, which is 39 for 50 rows and a
      // half band of 10. Taking the minimum from there on lets a match end before the window does.
      if (j == rows - 1 && i >= rows - half_band_ - 1) best = std::min(best, c);
      if (c < stop_cost) all_above = false;
    }
    // Adding non-negative distances can't bring a later cost back under the limit. Ends already
    // recorded in best still count. An empty band stops here too, as nothing cleared the flag.
    if (all_above) break;
    // Old costs left in cur after the swap are not read, because a row is looked up there only
    // after the current frame has written it.
    prev.swap(cur);
    prev_low = low;
    prev_high = high;
  }
  return best / static_cast<float>(rows);
}

void SlidingDtw::Reset() { distance_cache_.clear(); }

float DtwAlign(DistanceType type, const MatrixBase& a, const MatrixBase& b,
               std::vector<std::vector<int>>* alignment) {
  const int n = a.NumRows();
  const int m = b.NumRows();
  if (n == 0) {
    if (alignment != nullptr) alignment->clear();
    return kDtwInfinity;
  }
  if (alignment != nullptr) {
    alignment->assign(static_cast<size_t>(n), std::vector<int>());
  }
  if (m == 0) return kDtwInfinity;
  if (type != kCosineDistance && type != kEuclideanDistance) {
    HARKLO_ERR << "Unknown distance type: " << static_cast<int>(type);
  }
  if (a.NumCols() != b.NumCols()) {
    HARKLO_ERR << "DtwAlign: frames of " << a.NumCols()
               << " values against frames of " << b.NumCols() << ".";
  }
  const size_t cols = static_cast<size_t>(m);
  std::vector<float> dist(static_cast<size_t>(n) * cols);
  std::vector<float> cost(dist.size());
  auto at = [cols](int i, int j) { return static_cast<size_t>(i) * cols + j; };
  for (int i = 0; i < n; ++i) {
    const SubVector row = a.Row(i);
    for (int j = 0; j < m; ++j) {
      dist[at(i, j)] = type == kCosineDistance ? row.CosineDistance(b.Row(j))
                                               : row.EuclideanDistance(b.Row(j));
    }
  }
  // Row 0 accumulates nothing from the left, so the alignment can start at any column of b without
  // paying for the columns skipped.
  for (int j = 0; j < m; ++j) cost[at(0, j)] = dist[at(0, j)];
  for (int i = 1; i < n; ++i) {
    cost[at(i, 0)] = dist[at(i, 0)] + cost[at(i - 1, 0)];
    for (int j = 1; j < m; ++j) {
      cost[at(i, j)] = dist[at(i, j)] +
                       std::min(std::min(cost[at(i - 1, j - 1)],
                                         cost[at(i - 1, j)]),
                                cost[at(i, j - 1)]);
    }
  }
  int end = 0;
  for (int j = 1; j < m; ++j) {
    if (cost[at(n - 1, j)] < cost[at(n - 1, end)]) end = j;
  }
  const float result = cost[at(n - 1, end)] / static_cast<float>(n);
  if (alignment == nullptr) return result;

  int i = n - 1, j = end;
  while (true) {
    (*alignment)[static_cast<size_t>(i)].push_back(j);
    if (i == 0) break;
    if (j == 0) {
      --i;
      continue;
    }
    // The step taken was not stored, so it is inferred: removing this cell's distance leaves the
    // predecessor's cost, and the nearest neighbour is chosen because rounding rules out an exact
    // match. With e = 3 and up 5, diagonal 3, left 4, the gaps 2, 0 and 1 pick the diagonal, which
    // also wins ties for the smallest gap.
    const float e = cost[at(i, j)] - dist[at(i, j)];
    const float up = std::fabs(e - cost[at(i - 1, j)]);
    const float diag = std::fabs(e - cost[at(i - 1, j - 1)]);
    const float left = std::fabs(e - cost[at(i, j - 1)]);
    if (up < diag && up < left) {
      --i;
    } else if (left < diag) {
      --j;
    } else {
      --i;
      --j;
    }
  }
  return result;
}

}  // namespace harklo
