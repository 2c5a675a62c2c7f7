// post_process on the camera model's three outputs (scale 1/256, zero point
// -128): a typical frame with a few hundred candidates, and the worst cases in
// which every anchor passes the threshold with one tied score.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "postprocess.h"

namespace {

struct Outputs {
  rknn_app_context_t ctx;
  rknn_tensor_attr attrs[3];
  rknn_tensor_mem mems[3];
  std::vector<int8_t> data[3];

  // The camera model's grids (80, 40, 20), or three of the finest one.
  explicit Outputs(int8_t fill, bool finest_only = false) {
    std::memset(&ctx, 0, sizeof ctx);
    int grids[3] = {80, 40, 20};
    if (finest_only) grids[1] = grids[2] = 80;
    for (int b = 0; b < 3; ++b) {
      std::memset(&attrs[b], 0, sizeof attrs[b]);
      attrs[b].n_dims = 4;
      attrs[b].dims[1] = attrs[b].dims[2] = static_cast<uint32_t>(grids[b]);
      attrs[b].dims[3] = 255;
      attrs[b].zp = -128;
      attrs[b].scale = 1.0f / 256;
      attrs[b].qnt_type = RKNN_TENSOR_QNT_AFFINE_ASYMMETRIC;
      data[b].assign(static_cast<size_t>(grids[b]) * grids[b] * 255, fill);
      std::memset(&mems[b], 0, sizeof mems[b]);
      mems[b].virt_addr = data[b].data();
      ctx.output_mems[b] = &mems[b];
    }
    ctx.output_attrs = attrs;
    ctx.is_quant = true;
    ctx.model_width = ctx.model_height = 640;
  }
};

// Post-processes the outputs once an iteration; counts the results.
void run_post_process(benchmark::State& state, Outputs& o) {
  object_detect_result_list r;
  for (auto _ : state) {
    post_process(&o.ctx, o.ctx.output_mems, 0.25f, 0.45f, &r);
    benchmark::DoNotOptimize(r);
  }
  state.counters["results"] = r.count;
}

void BM_PostProcessTypical(benchmark::State& state) {
  Outputs o(-128);
  // About 300 candidates spread over the grids, a few classes, random boxes.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> q(-128, 127), obj(-40, 127), cls(0, 5);
  for (int n = 0; n < 300; ++n) {
    int b = n % 3;
    size_t cells = o.data[b].size() / 255;
    int8_t* p = o.data[b].data() + 255 * (rng() % cells) + 85 * (rng() % 3);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<int8_t>(q(rng));
    p[4] = static_cast<int8_t>(obj(rng));
    p[5 + cls(rng)] = 127;
  }
  run_post_process(state, o);
}
BENCHMARK(BM_PostProcessTypical)->Unit(benchmark::kMicrosecond);

void BM_PostProcessAllAnchorsTied(benchmark::State& state) {
  Outputs o(127);
  run_post_process(state, o);
}
BENCHMARK(BM_PostProcessAllAnchorsTied)->Unit(benchmark::kMicrosecond);

// The costliest frame a model may give: three grids of the finest size
// accepted (80 x 80), every one of the 57,600 anchors passing, tied.
void BM_PostProcessFinestGridsAllTied(benchmark::State& state) {
  Outputs o(127, true);
  run_post_process(state, o);
}
BENCHMARK(BM_PostProcessFinestGridsAllTied)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
