/*
 * Compares what a second of frames costs the keyword detector under each of the search methods 1
 * to 8. WriteModel writes a small binary model to a temporary file, and the benchmark hands its
 * path to the detection stage. Random frames then pass one by one through an InterceptStream into
 * that stage, first unmeasured to fill the window, then in the timed loop. The model file is
 * removed once the measurement ends.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "harklo-io.h"
#include "intercept-stream.h"
#include "universal-detect-stream.h"
#include "vector-wrapper.h"

namespace {

using harklo::FrameInfo;
using harklo::Matrix;

constexpr int kDim = 48;     // network outputs
constexpr int kLabels = 10;  // labels of the keyword
constexpr int kWindow = 100;

// A model of one keyword with the given search method over an identity
// normalisation network, so that the cost measured is the search's.
std::string WriteModel(int method) {
  // mkstemp replaces the X characters and creates the file, so the name is unique. The descriptor
  // is closed at once because the stream below opens the file by name.
  char name[] = "/tmp/bench-universal-XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  std::ofstream file(name, std::ios::binary);
  std::ostream* os = &file;
  const bool b = true;
  // The length is given explicitly because the first byte is zero and would end an ordinary C
  // string.
  file.write("\0B", 2);
  using harklo::WriteBasicType;
  using harklo::WriteToken;
  WriteToken(b, "<UniversalModel>", os);
  WriteToken(b, "<KwInfo>", os);
  WriteToken(b, "<SmoothWindow>", os);
  WriteBasicType(b, 5, os);
  WriteToken(b, "<SlideWindow>", os);
  WriteBasicType(b, kWindow, os);
  WriteToken(b, "<NumKws>", os);
  WriteBasicType(b, 1, os);
  WriteToken(b, "<Kw>", os);
  std::vector<int> labels, mask;
  // The labels come out as 1, 8, 15, 22, 29, 36, 43, 3, 10 and 17. They are distinct, stay below
  // kDim and never use column 0.
  for (int l = 0; l < kLabels; ++l) labels.push_back(1 + (l * 7) % (kDim - 1));
  // The loop includes kLabels, giving eleven bounds 0, 10, ... 100 that cut the window into ten
  // equal spans, one per label.
  for (int l = 0; l <= kLabels; ++l) mask.push_back(l * kWindow / kLabels);
  harklo::WriteIntegerVector(b, labels, os);
  WriteToken(b, "<Sensitivity>", os);
  WriteBasicType(b, 0.0f, os);  // never detects: every frame is searched
  WriteToken(b, "<SearchMethod>", os);
  WriteBasicType(b, method, os);
  WriteToken(b, "<SearchNeighbour>", os);
  WriteBasicType(b, 2, os);
  WriteToken(b, "<SearchMask>", os);
  harklo::WriteIntegerVector(b, mask, os);
  WriteToken(b, "<SearchFloor>", os);
  // One floor per label, so the size follows kLabels.
  harklo::Vector floors(kLabels);
  floors.Set(0.05f);
  floors.Write(b, os);
  WriteToken(b, "<NumPieces>", os);
  WriteBasicType(b, 3, os);
  WriteToken(b, "</KwInfo>", os);
  WriteToken(b, "<Nnet>", os);
  WriteToken(b, "<NumComponents>", os);
  WriteBasicType(b, 1, os);
  WriteToken(b, "<Components>", os);
  WriteToken(b, "<CmvnComponent>", os);
  WriteToken(b, "<Scales>", os);
  harklo::Vector ones(kDim);
  ones.Set(1.0f);
  ones.Write(b, os);
  WriteToken(b, "<Offsets>", os);
  harklo::Vector(kDim).Write(b, os);
  WriteToken(b, "</CmvnComponent>", os);
  WriteToken(b, "</Components>", os);
  WriteToken(b, "</Nnet>", os);
  // The local array is copied into the returned string. The file stream is then destroyed, which
  // flushes and closes the file before the caller uses it.
  return name;
}

void BM_UniversalSecondOfFrames(benchmark::State& state) {
  const int method = static_cast<int>(state.range(0));
  const std::string model = WriteModel(method);
  harklo::UniversalDetectStreamOptions opts;
  opts.model_str = model;
  // The stage is built outside the timed loop, so its setup is not part of the result.
  harklo::UniversalDetectStream stage(opts);
  harklo::InterceptStream head;
  stage.Connect(&head);
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> u(0.0f, 0.2f);
  std::vector<Matrix> frames;
  // The count equals kWindow, so a single lap fills the window. A larger window would need more
  // frames here.
  for (int t = 0; t < 100; ++t) {
    Matrix m(1, kDim);
    for (int c = 0; c < kDim; ++c) m(0, c) = u(gen);
    frames.push_back(m);
  }
  // Fill the window first: the steady state searches a full window.
  Matrix out;
  std::vector<FrameInfo> info(1);
  // The ids keep rising across laps although the frames repeat: the first lap uses 1 to 100 and
  // the first timed pass 101 to 200.
  int frame = 1;
  for (const Matrix& m : frames) {
    info[0].frame_id = frame++;
    head.SetData(m, info, harklo::kSignalData);
    stage.Read(&out, nullptr);
  }
  for (auto _ : state) {
    for (const Matrix& m : frames) {
      info[0].frame_id = frame++;
      head.SetData(m, info, harklo::kSignalData);
      stage.Read(&out, nullptr);
    }
    benchmark::DoNotOptimize(out.NumRows());
  }
  std::remove(model.c_str());
}
// DenseRange includes both ends, so there are eight cases, and each writes its own model file.
BENCHMARK(BM_UniversalSecondOfFrames)
    ->ArgName("method")
    ->DenseRange(1, 8)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
