// Matrix kernels at the sizes the engine's networks run: a chunk of frames
// (rows) through layers of 128 units, a spliced input of 13 x 11 values.
#include <benchmark/benchmark.h>

#include <sstream>

#include "matrix-wrapper.h"
#include "vector-wrapper.h"

namespace {

using harklo::kNoTranspose;
using harklo::kTranspose;
using harklo::Matrix;
using harklo::Vector;

// Called before the timed loops, so filling the values is not measured.
Matrix RandomMatrix(int rows, int cols) {
  Matrix m(rows, cols);
  m.SetRandomUniform();
  return m;
}

// out = in × Wᵀ + out: the affine layer over a chunk of frames.
void BM_AffineChunk(benchmark::State& state) {
  const int frames = state.range(0), in = state.range(1), out = state.range(2);
  // The weights are stored as out x in. Transposed, they give (frames x in) times (in x out),
  // which matches the frames x out result.
  Matrix input = RandomMatrix(frames, in), weights = RandomMatrix(out, in);
  Matrix result(frames, out);
  for (auto _ : state) {
    result.AddMatMat(1.0f, input, kNoTranspose, weights, kTranspose, 0.0f);
    benchmark::DoNotOptimize(result.Data());
  }
  // An item is one multiply-add: 16 frames through 128 x 128 weights count 262144 items per pass.
  state.SetItemsProcessed(state.iterations() * int64_t(frames) * in * out);
}
// The arguments are frames, inputs and outputs. The 143 inputs are the 13 x 11 spliced values, and
// the last case sends a single frame, to compare with the cost per frame in a chunk of 16.
BENCHMARK(BM_AffineChunk)
    ->Args({16, 128, 128})
    ->Args({16, 143, 128})
    ->Args({16, 128, 4})
    ->Args({1, 128, 128});

// The reference shape: 128 × 128 times 128 × 16.
void BM_Gemm128x128x16(benchmark::State& state) {
  Matrix a = RandomMatrix(128, 128), b = RandomMatrix(128, 16), c(128, 16);
  for (auto _ : state) {
    c.AddMatMat(1.0f, a, kNoTranspose, b, kNoTranspose, 0.0f);
    benchmark::DoNotOptimize(c.Data());
  }
  // The item count of 262144 per pass equals that of the first affine case, so the two rates can
  // be compared directly.
  state.SetItemsProcessed(state.iterations() * 128 * 128 * 16);
}
BENCHMARK(BM_Gemm128x128x16);

void BM_AddVecToRows(benchmark::State& state) {
  Matrix m = RandomMatrix(16, state.range(0));
  // The vector needs one value per column of m. The sum goes into m itself, which is not restored
  // between passes.
  Vector bias(state.range(0));
  bias.SetRandomUniform();
  for (auto _ : state) {
    m.AddVecToRows(1.0f, bias);
    benchmark::DoNotOptimize(m.Data());
  }
}
BENCHMARK(BM_AddVecToRows)->Arg(64)->Arg(128);

void BM_MatVec(benchmark::State& state) {
  // A 128 x 143 matrix takes a vector of 143 and gives one of 128, the first affine layer for a
  // single frame.
  Matrix w = RandomMatrix(128, 143);
  Vector x(143), y(128);
  x.SetRandomUniform();
  for (auto _ : state) {
    y.AddMatVec(1.0f, w, kNoTranspose, x, 0.0f);
    benchmark::DoNotOptimize(y.Data());
  }
}
BENCHMARK(BM_MatVec);

void BM_Softmax(benchmark::State& state) {
  Vector v(state.range(0));
  v.SetRandomGaussian();
  Vector work(v);
  for (auto _ : state) {
    // The softmax works in place, so the input is restored first. Without this, later passes would
    // run on their own output. The copy is part of the measured time.
    work.CopyFromVec(v);
    benchmark::DoNotOptimize(work.ApplySoftmax());
  }
}
BENCHMARK(BM_Softmax)->Arg(4)->Arg(128);

void BM_ReadBinaryMatrix(benchmark::State& state) {
  std::ostringstream os;
  RandomMatrix(128, 143).Write(true, &os);
  const std::string data = os.str();
  Matrix m;
  for (auto _ : state) {
    // A new stream per pass starts at the first byte again. Building it copies the data, and that
    // copy is measured along with the parsing.
    std::istringstream is(data);
    m.Read(true, &is);
    benchmark::DoNotOptimize(m.Data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
}
BENCHMARK(BM_ReadBinaryMatrix);

}  // namespace

BENCHMARK_MAIN();
