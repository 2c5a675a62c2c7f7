// Reads DTW cases from an engine file and prints one result line per case,
// for the numpy reference check.
//   dtw_dump CASES
// CASES: int count, then per case either
//   <Sliding> int band_width, token metric, template matrix, window matrix
//     -> the sliding DTW distance of a fresh object (no early stop)
//   <Align> int type, matrix a, matrix b
//     -> the distance, then per row of a its aligned columns ("2 1;0;...")
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "dtw-lib.h"
#include "harklo-io.h"

using namespace harklo;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dtw_dump CASES\n";
    return 2;
  }
  Input input(argv[1]);
  const bool binary = input.binary;
  std::istream* is = &input.Stream();
  int count = 0;
  ReadBasicType<int>(binary, &count, is);
  for (int c = 0; c < count; ++c) {
    std::string kind;
    ReadToken(binary, &kind, is);
    int number = 0;
    ReadBasicType<int>(binary, &number, is);
    std::string metric;
    if (kind == "<Sliding>") ReadToken(binary, &metric, is);
    Matrix a, b;
    a.Read(binary, is);
    b.Read(binary, is);
    if (kind == "<Sliding>") {
      SlidingDtwOptions options;
      options.band_width = number;
      options.distance_metric = metric;
      SlidingDtw dtw(options);
      dtw.SetReference(&a);
      dtw.SetEarlyStopThreshold(kDtwInfinity);
      std::printf("%.9g\n", dtw.ComputeDtwDistance(b.NumRows(), b));
    } else {
      std::vector<std::vector<int>> alignment;
      const float d =
          DtwAlign(static_cast<DistanceType>(number), a, b, &alignment);
      std::printf("%.9g |", d);
      for (size_t r = 0; r < alignment.size(); ++r) {
        std::printf(r ? ";" : "");
        for (size_t k = 0; k < alignment[r].size(); ++k)
          std::printf(k ? " %d" : "%d", alignment[r][k]);
      }
      std::printf("\n");
    }
  }
  return 0;
}
