// Loads one universal model, pushes posterior rows into its sliding windows
// and prints every keyword's search results and piece layouts.
// Usage: search_dump MODEL POSTERIORS MIN_FRAMES DEBUG REPEATS INTERVAL HITS
// POSTERIORS is a text file: "rows cols" then the rows; HITS a comma list
// of frame ids at which the repeated-keyword search is called in turn.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include <vector>

#include "harklo-utils.h"
#include "universal-detect-stream.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    std::cerr << "usage: search_dump MODEL POSTERIORS MIN_FRAMES DEBUG "
                 "REPEATS INTERVAL HITS\n";
    return 2;
  }
  try {
    harklo::UniversalDetectStreamOptions opts;
    opts.model_str = argv[1];
    opts.min_num_frames_per_phone = std::atoi(argv[3]);
    opts.debug_mode = std::atoi(argv[4]) != 0;
    opts.num_repeats = std::atoi(argv[5]);
    opts.min_detection_interval =
        static_cast<unsigned>(std::strtoul(argv[6], nullptr, 10));
    harklo::UniversalDetectStream stage(opts);
    std::ifstream is(argv[2]);
    int rows = 0, cols = 0;
    is >> rows >> cols;
    harklo::Matrix post(rows, cols);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) is >> post(r, c);
    }
    if (!is) throw std::runtime_error("bad posterior file");
    stage.PushSlideWindow(0, post);
    std::vector<int> hits;
    harklo::SplitStringToIntegers(argv[7], ",", &hits);
    for (int k = 0; k < stage.NumHotwords(0); ++k) {
      const bool piecewise = !stage.Pieces(0, k).empty();
      std::printf("k %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", k,
                  stage.HotwordNaiveSearch(0, k), stage.HotwordDtwSearch(0, k),
                  stage.HotwordViterbiSearch(0, k),
                  piecewise ? stage.HotwordPiecewiseSearch(0, k) : -1.0f,
                  stage.HotwordViterbiSearchSoftFloor(0, k),
                  stage.HotwordViterbiSearchTraceback(0, k),
                  stage.HotwordViterbiSearchTracebackLog(0, k));
      std::printf("r %d %d\n", k, stage.RepeatCount(0, k));
      std::printf("h %d", k);
      for (int f : hits) {
        std::printf(" %.9g", stage.HotwordViterbiSearchReduplication(0, k, f));
      }
      std::printf("\n");
      const auto& layouts = stage.Pieces(0, k);
      for (size_t j = 0; j < layouts.size(); ++j) {
        for (const harklo::PieceInfo& p : layouts[j]) {
          std::printf("p %d %zu %d %d %d\n", k, j, p.frame_span, p.start,
                      p.end);
        }
      }
    }
  } catch (const std::runtime_error& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
