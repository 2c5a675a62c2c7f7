// Steps of the camera worker's frame, exposed for tests.
#ifndef AI_CAMERA_CAMERA_WORKER_H
#define AI_CAMERA_CAMERA_WORKER_H

#include <opencv2/core/mat.hpp>
#include <string>

// Maps a point from model-input pixels to frame pixels.
void mapCoordinates(const cv::Mat& frame, const cv::Mat& model_input, int* x, int* y);

// "label score%" text drawn over a detection.
std::string format_label_text(const char* label, float score);

#endif
