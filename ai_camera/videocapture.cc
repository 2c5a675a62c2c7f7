/*
 * Puts one camera object in front of two capture back ends and passes their frames on as cv::Mat
 * images. Opening hands the wanted size and rate to the chosen back end and takes over the values
 * it reports, which reading then uses to size the image. Opening, reading and releasing each ask
 * again which back end applies, so that answer must not change while the camera is open.
 */
#include "videocapture.h"

#include <cstdio>
#include <cstring>

#include "capture_plain.h"
#include "capture_v4l2_rk_aiq.h"
#include "sys_calls.h"

namespace aicam {

namespace {

// -1 until the first probe, then 0 or 1; a model file that cannot be opened counts as 0 and is not
// tried again.
int device_model = -1;

bool board_supported(const char* line) {
  static const struct {
    const char* prefix;
    size_t length;
  } boards[] = {{"Luckfox Pico", 12}, {"Orvandale", 9}, {"LockzhinerVisionModule", 22}};
  for (const auto& b : boards)
    if (std::strncmp(line, b.prefix, b.length) == 0) return true;
  return false;
}

}  // namespace

int get_device_model() {
  if (device_model != -1) return device_model;
  device_model = 0;
  FILE* fp = std::fopen(fs_path("/proc/device-tree/model").c_str(), "rb");
  if (fp) {
    char line[1024] = {};
    if (std::fgets(line, sizeof line, fp)) {
      if (board_supported(line)) device_model = 1;
    }
    std::fclose(fp);
  }
  if (device_model == 1) std::fprintf(stderr, "Brisolt MIPI CSI camera with v4l2 rkaiq\n");
  return device_model;
}

class VideoCaptureImpl {
 public:
  bool is_opened = false;
  int width = 640;
  int height = 480;
  float fps = 30;
  capture_v4l2_rk_aiq cap;
  capture_plain plain;

  template <typename Backend>
  bool open_backend(Backend& b) {
    if (b.open(width, height, fps) != 0) return false;
    width = b.get_width();
    height = b.get_height();
    fps = b.get_fps();
    if (b.start_streaming() != 0) {
      // is_opened is still false here, so release() would do nothing; the back end has to be
      // closed on the spot.
      b.close();
      return false;
    }
    is_opened = true;
    return true;
  }
  template <typename Backend>
  void close_backend(Backend& b) {
    b.stop_streaming();
    b.close();
  }
};

VideoCapture::VideoCapture() : impl(new VideoCaptureImpl) {}

VideoCapture::~VideoCapture() {
  release();
  delete impl;
}

bool VideoCapture::open(int index) {
  (void)index;  // there is one camera
  // This also resets size and rate to 640 x 480 at 30, so values set on an open camera do not
  // reach the reopening.
  if (impl->is_opened) release();
  if (capture_v4l2_rk_aiq::supported()) return impl->open_backend(impl->cap);
  return impl->open_backend(impl->plain);
}

bool VideoCapture::isOpened() const { return impl->is_opened; }

void VideoCapture::release() {
  if (!impl->is_opened) return;
  if (capture_v4l2_rk_aiq::supported())
    impl->close_backend(impl->cap);
  else
    impl->close_backend(impl->plain);
  impl->is_opened = false;
  impl->width = 640;
  impl->height = 480;
  impl->fps = 30;
}

bool VideoCapture::read(cv::Mat& image) {
  if (!impl->is_opened) return false;
  image.create(impl->height, impl->width, CV_8UC3);
  // create() keeps a matching buffer, even a view into a wider image with gaps between its rows.
  // The back end gets only a data pointer, so such a view is replaced by a packed image.
  if (!image.isContinuous()) image = cv::Mat(impl->height, impl->width, CV_8UC3);
  if (capture_v4l2_rk_aiq::supported()) return impl->cap.read_frame(image.data) == 0;
  return impl->plain.read_frame(image.data) == 0;
}

VideoCapture& VideoCapture::operator>>(cv::Mat& image) {
  read(image);
  return *this;
}

// The ids are OpenCV's: 3 width, 4 height, 5 frame rate. Any other id is logged and still returns
// true.
bool VideoCapture::set(int propId, double value) {
  if (propId == 3) {
    impl->width = static_cast<int>(value);
  } else if (propId == 4) {
    impl->height = static_cast<int>(value);
  } else if (propId == 5) {
    impl->fps = static_cast<float>(value);
  } else {
    std::fprintf(stderr, "ignore unsupported cv cap propId %d = %f\n", propId, value);
  }
  return true;
}

double VideoCapture::get(int propId) const {
  if (propId == 3) return impl->width;
  if (propId == 4) return impl->height;
  if (propId == 5) return impl->fps;
  std::fprintf(stderr, "ignore unsupported cv cap propId %d\n", propId);
  return 0;
}

}  // namespace aicam
