/*
 * Reads frames through OpenCV from a file source or a V4L2 device and delivers them as packed BGR
 * of one fixed size. open settles that size from what the source reports, and read_frame converts
 * and scales later frames to it, so the caller's buffer stays large enough. Starting just checks
 * that a source is open, and stopping leaves it open until close.
 */
#include "capture_plain.h"

#include <cstdio>
#include <cstdlib>
#include <opencv2/imgproc.hpp>

#include "sys_calls.h"

namespace aicam {

int capture_plain::open(int width, int height, float fps) {
  close();
  const char* source = std::getenv("ROBOT_CAMERA_SOURCE");
  bool ok;
  try {
    if (source && *source) {
      from_file_ = true;
      source_ = source;
      ok = cap_.open(source_, cv::CAP_ANY);
    } else {
      from_file_ = false;
      ok = cap_.open(fs_path("/dev/video0"), cv::CAP_V4L2);
      if (ok) {
        // These are requests to an opened device, which may settle on other values; the real ones
        // are read back below.
        cap_.set(cv::CAP_PROP_FRAME_WIDTH, width);
        cap_.set(cv::CAP_PROP_FRAME_HEIGHT, height);
        cap_.set(cv::CAP_PROP_FPS, fps);
      }
    }
  } catch (const cv::Exception&) {
    ok = false;
  }
  if (!ok || !cap_.isOpened()) {
    cap_.release();
    return -1;
  }
  int w = static_cast<int>(cap_.get(cv::CAP_PROP_FRAME_WIDTH));
  int h = static_cast<int>(cap_.get(cv::CAP_PROP_FRAME_HEIGHT));
  double f = cap_.get(cv::CAP_PROP_FPS);
  // A source that reports no size or rate gets the requested one.
  width_ = w > 0 ? w : width;
  height_ = h > 0 ? h : height;
  fps_ = f > 0 ? static_cast<float>(f) : fps;
  return 0;
}

int capture_plain::start_streaming() { return cap_.isOpened() ? 0 : -1; }

int capture_plain::read_frame(uint8_t* bgr) {
  if (!cap_.isOpened() || width_ <= 0 || height_ <= 0) return -1;
  bool ok = false;
  try {
    ok = cap_.read(frame_);
    if ((!ok || frame_.empty()) && from_file_) {
      // Play the file source again: rewind, or open it anew where it cannot
      // seek (a sequence of one image).
      if (cap_.set(cv::CAP_PROP_POS_FRAMES, 0)) ok = cap_.read(frame_);
      // Runs when the rewind was refused or gave no picture.
      if ((!ok || frame_.empty()) && cap_.open(source_, cv::CAP_ANY)) ok = cap_.read(frame_);
    }
    if (!ok || frame_.empty()) {
      std::fprintf(stderr, "camera read failed\n");
      return -1;
    }
    // Wraps the caller's memory. Its size and type match the results below, so OpenCV writes in
    // place instead of allocating.
    cv::Mat out(height_, width_, CV_8UC3, bgr);
    cv::Mat colour;
    if (frame_.depth() != CV_8U) {
      std::fprintf(stderr, "camera frame is not 8-bit\n");
      return -1;
    }
    switch (frame_.channels()) {
      case 1: cv::cvtColor(frame_, colour, cv::COLOR_GRAY2BGR); break;
      case 4: cv::cvtColor(frame_, colour, cv::COLOR_BGRA2BGR); break;
      // Shares the pixels of frame_ without copying them.
      case 3: colour = frame_; break;
      default: std::fprintf(stderr, "camera frame has %d channels\n", frame_.channels()); return -1;
    }
    if (colour.cols == width_ && colour.rows == height_)
      colour.copyTo(out);
    else
      cv::resize(colour, out, out.size(), 0, 0, cv::INTER_LINEAR);
  } catch (const cv::Exception& e) {
    std::fprintf(stderr, "camera read failed: %s\n", e.what());
    return -1;
  }
  return 0;
}

int capture_plain::stop_streaming() { return 0; }

int capture_plain::close() {
  cap_.release();
  frame_.release();
  width_ = height_ = 0;
  fps_ = 0;
  return 0;
}

}  // namespace aicam
