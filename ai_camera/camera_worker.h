// Steps of the camera worker's frame, exposed for tests.
#ifndef AI_CAMERA_CAMERA_WORKER_H
#define AI_CAMERA_CAMERA_WORKER_H

#include <opencv2/core/mat.hpp>
#include <string>

#include "LogLimit.h"

// Maps a point from model-input pixels to frame pixels.
void mapCoordinates(const cv::Mat& frame, const cv::Mat& model_input, int* x, int* y);

// "label score%" text drawn over a detection.
std::string format_label_text(const char* label, float score);

// Detection lines are printed in bursts of at most kDetectionLineBurst and
// then at kDetectionLinesPerSecond a second; the rest are counted.
constexpr unsigned kDetectionLineBurst = 5;
constexpr unsigned kDetectionLinesPerSecond = 5;

// True when a detection line may be printed now; when lines were left out
// since the last one printed, it first prints how many.
bool detection_line_allowed(LogLimiter& lines);
// Prints how many detection lines were left out since the last one printed,
// if any: for a worker that ends.
void flush_detection_lines(LogLimiter& lines);

#endif
