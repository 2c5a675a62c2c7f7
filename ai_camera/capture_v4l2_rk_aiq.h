// ISP capture back end: brings up the board's ISP through its control
// library, captures NV21 frames from the ISP main path into one DMA-exported
// buffer, converts them to BGR with the 2D accelerator and copies out the
// centred window of the requested size.
#ifndef AI_CAMERA_CAPTURE_V4L2_RK_AIQ_H
#define AI_CAMERA_CAPTURE_V4L2_RK_AIQ_H

#include <cstddef>
#include <cstdint>

namespace aicam {

class capture_v4l2_rk_aiq_impl;

class capture_v4l2_rk_aiq {
 public:
  capture_v4l2_rk_aiq();
  ~capture_v4l2_rk_aiq();
  capture_v4l2_rk_aiq(const capture_v4l2_rk_aiq&) = delete;
  capture_v4l2_rk_aiq& operator=(const capture_v4l2_rk_aiq&) = delete;

  // Both run-time libraries are loaded.
  static bool supported();

  int open(int width, int height, float fps);
  int get_width() const;
  int get_height() const;
  float get_fps() const;
  int start_streaming();
  int read_frame(uint8_t* bgr);
  int stop_streaming();
  int close();

 private:
  capture_v4l2_rk_aiq_impl* const d;
};

// A buffer of `size` bytes from the DMA heap device at `path`, mapped.
int dma_buf_alloc(const char* path, size_t size, int* fd, void** addr);

}  // namespace aicam

#endif
