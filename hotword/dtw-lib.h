// Dynamic time warping between feature frames and recorded templates.
//
// SlidingDtw compares one template with the newest frames of a stream. The
// caller hands it, at every measurement, the window of the newest frames (at
// most as many as the template has rows, oldest first) and how many of them
// are new since the previous measurement. Frame-to-template distances are
// cached per window frame, restricted to a band around the diagonal, so a new
// frame costs one band of distances; when the window slides the cached
// columns are re-banded instead of recomputed.
//
// DtwAlign is the full alignment used when templates are merged at
// enrolment (TemplateContainer::CombineTemplates).
#ifndef HOTWORD_DTW_LIB_H_
#define HOTWORD_DTW_LIB_H_

#include <deque>
#include <string>
#include <vector>

#include "matrix-wrapper.h"

namespace harklo {

// The largest finite float: the cost of an alignment that cannot be made.
constexpr float kDtwInfinity = 3.4028235e38f;

// Frame distance of DtwAlign.
enum DistanceType {
  kCosineDistance = 1,
  kEuclideanDistance = 2,
};

struct SlidingDtwOptions {
  int band_width = 20;
  // "cosine" or "euclidean".
  std::string distance_metric = "euclidean";
};

class SlidingDtw {
 public:
  SlidingDtw();
  explicit SlidingDtw(const SlidingDtwOptions& options);
  virtual ~SlidingDtw() {}

  // Takes the band width and the metric; empties the distance cache, whose
  // columns were banded for the old width.
  void SetOptions(const SlidingDtwOptions& options);
  // The template to compare with (one row per frame). Not copied: it must
  // outlive its use. Empties the distance cache.
  void SetReference(const MatrixBase* reference);
  // Measurements stop once every cost of a window column is at or above
  // the template's row count times this threshold.
  void SetEarlyStopThreshold(float threshold);

  // The template's row count, 0 without template.
  int GetWindowSize() const;
  // Template rows [*low, *high] that window frame `frame` may align with;
  // *low > *high when the band lies past the template's end.
  void ComputeBandBoundary(int frame, int* low, int* high) const;
  float ComputeVectorDistance(const VectorBase& a, const VectorBase& b) const;
  // Brings the distance cache to `window`, whose last num_new_frames rows
  // arrived since the previous update; the earlier rows must be the newest
  // frames of the previous window. The window must have the template's
  // column count and may not hold fewer rows than the new frames.
  void UpdateDistance(int num_new_frames, const MatrixBase& window);
  // Cached distance of window frame `frame` and template row `row`; the row
  // must lie in the frame's band.
  float GetDistance(int frame, int row) const;
  // Updates the cache and returns the band DTW distance of the window and
  // the template, divided by the template's row count. The alignment starts
  // at the first window frame and template row and may end at any window
  // frame whose band reaches the template's last row.
  float ComputeDtwDistance(int num_new_frames, const MatrixBase& window);
  // Empties the distance cache.
  void Reset();

 private:
  enum Metric { kMetricCosine, kMetricEuclidean, kMetricUnknown };

  void CheckReference() const;
  // ComputeVectorDistance of window row `frame` and template row `row`,
  // without building views for the common Euclidean case.
  float RowDistance(const MatrixBase& window, int frame, int row) const;

  int band_width_;
  std::string distance_metric_;
  std::deque<std::deque<float>> distance_cache_;
  const MatrixBase* reference_;
  int half_band_;
  float early_stop_threshold_;
  Metric metric_;
};

// Aligns every row of `a` with a stretch of `b` (the alignment may start and
// end anywhere in b) and returns the alignment cost divided by a's row
// count. With `alignment` given, it gets one list per row of a holding the
// columns of b aligned with that row, last first. Rows of a and b must have
// the same length.
float DtwAlign(DistanceType type, const MatrixBase& a, const MatrixBase& b,
               std::vector<std::vector<int>>* alignment);

}  // namespace harklo

#endif  // HOTWORD_DTW_LIB_H_
