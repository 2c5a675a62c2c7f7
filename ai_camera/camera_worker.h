// Steps of the camera worker's frame, exposed for tests.
#ifndef AI_CAMERA_CAMERA_WORKER_H
#define AI_CAMERA_CAMERA_WORKER_H

#include <chrono>
#include <opencv2/core/mat.hpp>
#include <string>

// Maps a point from model-input pixels to frame pixels.
void mapCoordinates(const cv::Mat& frame, const cv::Mat& model_input, int* x, int* y);

// "label score%" text drawn over a detection.
std::string format_label_text(const char* label, float score);

// Lets at most `per_second` detection lines a second through; of the rest it
// prints how many were left out, in one line, before the next line it lets
// through (or at flush()).
class LineLimit {
 public:
  explicit LineLimit(int per_second) : per_second_(per_second) {}
  // True when the line may be printed now.
  bool allow(std::chrono::steady_clock::time_point now);
  void flush();

 private:
  const int per_second_;
  std::chrono::steady_clock::time_point window_{};
  int printed_ = 0;
  long left_out_ = 0;
};

#endif
