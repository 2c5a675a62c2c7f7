#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "postprocess.h"

namespace {

constexpr int kZp = -128;
constexpr float kScale = 1.0f / 256;

// Three output tensors of the camera model held in ordinary memory, with a
// context that points at them.
class Outputs {
 public:
  Outputs() {
    std::memset(&ctx_, 0, sizeof ctx_);
    const int grids[3] = {80, 40, 20};
    for (int b = 0; b < 3; ++b) {
      attrs_[b] = rknn_tensor_attr{};
      attrs_[b].n_dims = 4;
      attrs_[b].dims[0] = 1;
      attrs_[b].dims[1] = attrs_[b].dims[2] = static_cast<uint32_t>(grids[b]);
      attrs_[b].dims[3] = 255;
      attrs_[b].zp = kZp;
      attrs_[b].scale = kScale;
      attrs_[b].qnt_type = RKNN_TENSOR_QNT_AFFINE_ASYMMETRIC;
      data_[b].assign(static_cast<size_t>(grids[b]) * grids[b] * 255, -128);
      mems_[b] = rknn_tensor_mem{};
      mems_[b].virt_addr = data_[b].data();
      ctx_.output_mems[b] = &mems_[b];
    }
    ctx_.output_attrs = attrs_;
    ctx_.is_quant = true;
    ctx_.model_width = ctx_.model_height = 640;
  }
  // Sets one anchor's values: box x y w h, objectness, and one class value.
  void set(int b, int row, int col, int a, int8_t x, int8_t y, int8_t w, int8_t h, int8_t obj,
           int cls, int8_t cls_value) {
    int8_t* p = at(b, row, col, a);
    p[0] = x, p[1] = y, p[2] = w, p[3] = h, p[4] = obj;
    p[5 + cls] = cls_value;
  }
  void fill(int8_t q) {
    for (auto& d : data_) std::fill(d.begin(), d.end(), q);
  }
  int8_t* at(int b, int row, int col, int a) {
    size_t grid = attrs_[b].dims[1];
    return data_[b].data() + 255 * (static_cast<size_t>(row) * grid + col) + 85 * a;
  }
  object_detect_result_list run(float conf = 0.25f, float nms_threshold = 0.45f) {
    object_detect_result_list r;
    std::memset(&r, 0x33, sizeof r);
    EXPECT_EQ(post_process(&ctx_, ctx_.output_mems, conf, nms_threshold, &r), 0);
    return r;
  }
  rknn_app_context_t ctx_;

 private:
  rknn_tensor_attr attrs_[3];
  rknn_tensor_mem mems_[3];
  std::vector<int8_t> data_[3];
};

TEST(Quantisation, AffineRoundTripAndLimits) {
  EXPECT_EQ(qnt_f32_to_affine(0.25f, kZp, kScale), -64);
  EXPECT_EQ(qnt_f32_to_affine(0.1f, kZp, kScale), -102);  // -102.4 cut toward zero
  EXPECT_EQ(qnt_f32_to_affine(-0.6f, 0, 0.1f), -6);       // -6 cut toward zero
  EXPECT_EQ(qnt_f32_to_affine(10.0f, kZp, kScale), 127);
  EXPECT_EQ(qnt_f32_to_affine(-10.0f, kZp, kScale), -128);
  EXPECT_FLOAT_EQ(deqnt_affine_to_f32(0, kZp, kScale), 0.5f);
  EXPECT_FLOAT_EQ(deqnt_affine_to_f32(-128, kZp, kScale), 0.0f);
  EXPECT_EQ(clamp(-3.5f, 0, 640), 0);
  EXPECT_EQ(clamp(700.0f, 0, 640), 640);
  EXPECT_EQ(clamp(12.9f, 0, 640), 12);
}

TEST(PostProcess, DecodesOneAnchorToAKnownBoxAndScore) {
  Outputs o;
  // Branch 0 (stride 8), row 2, column 3, anchor 0 (10 x 13): centre offsets
  // 0.5, size factors 1.
  o.set(0, 2, 3, 0, 0, 0, 0, 0, 127, 5, 127);
  object_detect_result_list r = o.run();
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.id, 0);
  const object_detect_result& d = r.results[0];
  EXPECT_EQ(d.cls_id, 5);
  EXPECT_FLOAT_EQ(d.prop, (255.0f / 256) * (255.0f / 256));
  // x = (3 + 0.5) * 8 - 5 = 23, y = (2 + 0.5) * 8 - 6.5 = 13.5
  EXPECT_EQ(d.box.left, 23);
  EXPECT_EQ(d.box.top, 13);
  EXPECT_EQ(d.box.right, 33);
  EXPECT_EQ(d.box.bottom, 26);
}

TEST(PostProcess, ThresholdEdges) {
  struct Case {
    const char* what;
    float conf;
    int8_t obj;
    int8_t cls_value;
    int count;
  } cases[] = {
      // threshold 0.1 quantises to -102: objectness -102 decodes, -103 not
      {"objectness equal to the quantised threshold", 0.1f, -102, 127, 1},
      {"objectness below the quantised threshold", 0.1f, -103, 127, 0},
      {"score exactly 0.25", 0.25f, 0, 0, 0},      // 0.5 * 0.5
      {"score just above 0.25", 0.25f, 1, 0, 1},   // 0.50390625 * 0.5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outputs o;
    o.set(1, 5, 5, 1, 0, 0, 0, 0, c.obj, 7, c.cls_value);
    EXPECT_EQ(o.run(c.conf).count, c.count);
  }
}

TEST(PostProcess, ClassTiesGoToTheLowerId) {
  Outputs o;
  o.set(0, 1, 1, 0, 0, 0, 0, 0, 127, 9, 100);
  o.at(0, 1, 1, 0)[5 + 3] = 100;
  o.at(0, 1, 1, 0)[5 + 70] = 100;
  object_detect_result_list r = o.run();
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.results[0].cls_id, 3);
}

TEST(PostProcess, OrdersByScoreAndSuppressesOnlyWithinAClass) {
  Outputs o;
  o.set(2, 10, 10, 0, 0, 0, 0, 0, 60, 1, 127);   // class 1, lower score
  o.set(2, 10, 10, 1, 0, 0, 0, 0, 120, 1, 127);  // class 1, same centre, larger anchor
  o.set(2, 10, 10, 2, 0, 0, 0, 0, 90, 2, 127);   // class 2 over the same place
  object_detect_result_list r = o.run();
  // Anchors 0 and 1 of one cell differ in size; IoU of (116x90) and (156x198)
  // boxes with one centre is about 0.34, so both class-1 boxes stay.
  ASSERT_EQ(r.count, 3);
  EXPECT_GT(r.results[0].prop, r.results[1].prop);
  EXPECT_GT(r.results[1].prop, r.results[2].prop);
  EXPECT_EQ(r.results[0].cls_id, 1);
  EXPECT_EQ(r.results[1].cls_id, 2);

  // Two class-1 boxes that coincide (x offsets 1.0 in column 8 and 0.0 in
  // column 9 both give x = 72): the lower-scored one goes.
  Outputs same;
  same.set(0, 8, 8, 0, 64, 0, 0, 0, 120, 1, 127);
  same.set(0, 8, 9, 0, -64, 0, 0, 0, 100, 1, 127);
  r = same.run();
  ASSERT_EQ(r.count, 1);
  EXPECT_FLOAT_EQ(r.results[0].prop, (248.0f / 256) * (255.0f / 256));
  EXPECT_EQ(r.results[0].box.left, 67);
}

TEST(Nms, IoUExactlyAtTheThresholdKeepsBoth) {
  // Boxes (x, y, w, h): extents count one pixel more, so each is 1 x 29 and
  // they share 18 rows: IoU = 18 / 40 = 0.45.
  std::vector<float> boxes = {0, 0, 0, 28, 0, 11, 0, 28, 0, 10, 0, 28};
  EXPECT_FLOAT_EQ(CalculateOverlap(0, 0, 0, 28, 0, 11, 0, 39), 0.45f);
  std::vector<int> classes = {4, 4, 5};
  std::vector<int> order = {0, 1, 2};
  nms(3, boxes, classes, order, 4, 0.45f);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  // One row more overlap: 19 / 39 > 0.45, the later one goes.
  boxes[5] = 10;
  nms(3, boxes, classes, order, 4, 0.45f);
  EXPECT_EQ(order, (std::vector<int>{0, -1, 2}));
  EXPECT_EQ(CalculateOverlap(0, 0, -2, -2, 0, 0, -2, -2), 0.0f);  // empty union
}

TEST(PostProcess, KeepsAtMost128ResultsOfTheHighestScores) {
  Outputs o;
  // 200 separate boxes on branch 0, scores rising with the index.
  int n = 0;
  for (int row = 0; row < 80 && n < 200; row += 4)
    for (int col = 0; col < 80 && n < 200; col += 4, ++n)
      o.set(0, row, col, 0, 0, 0, 0, 0, static_cast<int8_t>(-40 + n % 160), 0, 127);
  object_detect_result_list r = o.run();
  ASSERT_EQ(r.count, 128);
  std::vector<float> scores;
  for (int i = 0; i < 200; ++i)
    scores.push_back(deqnt_affine_to_f32(static_cast<int8_t>(-40 + i % 160), kZp, kScale) *
                     deqnt_affine_to_f32(127, kZp, kScale));
  std::sort(scores.begin(), scores.end(), std::greater<float>());
  for (int i = 0; i < 128; ++i) EXPECT_FLOAT_EQ(r.results[i].prop, scores[static_cast<size_t>(i)]);
}

TEST(PostProcess, SortsAndSuppressesOnlyTheBestCandidates) {
  // The best scores stay in their order; of equal scores the earlier ones.
  std::vector<float> boxes(5 * 4), scores = {0.3f, 0.9f, 0.5f, 0.9f, 0.5f};
  for (size_t i = 0; i < boxes.size(); ++i) boxes[i] = static_cast<float>(i);
  std::vector<int> classes = {0, 1, 2, 3, 4};
  EXPECT_EQ(keep_best_candidates(3, boxes, scores, classes), 3);
  EXPECT_EQ(scores, (std::vector<float>{0.9f, 0.5f, 0.9f}));
  EXPECT_EQ(classes, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(boxes, (std::vector<float>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));

  // OBJ_CANDIDATE_MAX tied candidates of class 0 (the first anchors of the
  // coarsest grid at their largest, which suppress each other down to 33
  // boxes) and one lower-scored candidate of class 1: that one is not among
  // the best and is left out, though no better box would suppress it.
  Outputs o;
  for (int n = 0; n < OBJ_CANDIDATE_MAX; ++n) {
    int8_t* p = o.at(2, n / 60, n / 3 % 20, n % 3);
    std::fill(p, p + 85, 127);
  }
  o.set(2, 19, 19, 0, 0, 0, 0, 0, 100, 1, 127);
  object_detect_result_list r = o.run();
  EXPECT_EQ(r.count, 33);
  for (int i = 0; i < r.count; ++i) EXPECT_EQ(r.results[i].cls_id, 0) << i;

  // Every anchor passes with one tied score (25,200 candidates): the frame
  // gives what a frame holding only the first OBJ_CANDIDATE_MAX of them, in
  // decoding order, gives.
  Outputs all;
  all.fill(127);
  Outputs first;
  for (int n = 0; n < OBJ_CANDIDATE_MAX; ++n) {
    int8_t* p = first.at(0, n / 240, n / 3 % 80, n % 3);
    std::fill(p, p + 85, 127);
  }
  object_detect_result_list got = all.run(), want = first.run();
  ASSERT_EQ(got.count, want.count);
  EXPECT_EQ(got.count, 128);
  for (int i = 0; i < want.count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::memcmp(&got.results[i], &want.results[i], sizeof got.results[i]), 0);
  }
}

TEST(PostProcess, ClampsBoxesToTheModelSize) {
  Outputs o;
  o.set(2, 0, 0, 2, -128, -128, 127, 127, 127, 0, 127);     // far past the top-left
  o.set(2, 19, 19, 0, 127, 127, 127, 127, 127, 1, 127);     // past the bottom-right
  object_detect_result_list r = o.run();
  ASSERT_EQ(r.count, 2);
  for (int i = 0; i < 2; ++i) {
    const image_rect_t& b = r.results[i].box;
    EXPECT_GE(b.left, 0);
    EXPECT_GE(b.top, 0);
    EXPECT_LE(b.right, 640);
    EXPECT_LE(b.bottom, 640);
  }
  EXPECT_EQ(r.results[0].box.left, 0);
  EXPECT_EQ(r.results[0].box.top, 0);
  EXPECT_EQ(r.results[1].box.right, 640);
  EXPECT_EQ(r.results[1].box.bottom, 640);
}

TEST(PostProcess, UnquantisedContextGivesNothing) {
  Outputs o;
  o.set(0, 2, 3, 0, 0, 0, 0, 0, 127, 5, 127);
  o.ctx_.is_quant = false;
  object_detect_result_list r = o.run();
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.id, 0);
}

TEST(Sort, DescendingWithIndicesAndBoundedDepthOnTies) {
  std::vector<float> s = {0.3f, 0.9f, 0.1f, 0.9f, 0.5f};
  std::vector<int> idx = {0, 1, 2, 3, 4};
  quick_sort_indice_inverse(s, 0, 4, idx);
  EXPECT_EQ(s, (std::vector<float>{0.9f, 0.9f, 0.5f, 0.3f, 0.1f}));
  EXPECT_EQ(idx[2], 4);
  EXPECT_EQ(idx[3], 0);
  EXPECT_EQ(idx[4], 2);
  // The scheme moves the right-most tie to the left end first.
  EXPECT_EQ(idx[0], 3);
  EXPECT_EQ(idx[1], 1);

  // 25,200 candidates (every anchor of the camera model), all tied or in
  // ascending order: a plain recursion of this scheme goes up to 25,200 calls
  // deep.  Sort on a thread with a 256 KiB stack, which that would overflow.
  for (bool ascending : {false, true}) {
    SCOPED_TRACE(ascending ? "ascending" : "tied");
    struct Job {
      std::vector<float> scores;
      std::vector<int> order;
    } job;
    for (int i = 0; i < 25200; ++i) {
      job.scores.push_back(ascending ? static_cast<float>(i) : 0.5f);
      job.order.push_back(i);
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
    pthread_t t;
    ASSERT_EQ(pthread_create(
                  &t, &attr,
                  [](void* p) -> void* {
                    auto* j = static_cast<Job*>(p);
                    quick_sort_indice_inverse(j->scores, 0, 25199, j->order);
                    return nullptr;
                  },
                  &job),
              0);
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
    std::vector<bool> seen(25200, false);
    for (int i : job.order) seen[static_cast<size_t>(i)] = true;
    for (size_t i = 0; i < seen.size(); ++i) ASSERT_TRUE(seen[i]) << i;
    ASSERT_TRUE(std::is_sorted(job.scores.begin(), job.scores.end(), std::greater<float>()));
    if (ascending) {
      for (size_t i = 0; i < 25200; ++i)
        ASSERT_EQ(job.order[i], static_cast<int>(25199 - i)) << i;
    }
  }
}

}  // namespace
