// Capture front of the camera: the ISP back end on a supported board with
// its libraries loaded, otherwise a plain V4L2 capture through OpenCV.
#ifndef AI_CAMERA_VIDEOCAPTURE_H
#define AI_CAMERA_VIDEOCAPTURE_H

#include <opencv2/core/mat.hpp>

namespace aicam {

// 1 on a board with the ISP camera (probed once per process), 0 otherwise.
int get_device_model();

class VideoCaptureImpl;

class VideoCapture {
 public:
  VideoCapture();
  ~VideoCapture();
  VideoCapture(const VideoCapture&) = delete;
  VideoCapture& operator=(const VideoCapture&) = delete;

  bool open(int index);
  bool isOpened() const;
  void release();
  // Reads one frame into image (sized to the delivered frame); false when
  // nothing is open or the back end gave no frame (the image then holds
  // whatever the back end left in it).
  bool read(cv::Mat& image);
  // read() without its result.
  VideoCapture& operator>>(cv::Mat& image);
  bool set(int propId, double value);
  double get(int propId) const;

 private:
  VideoCaptureImpl* impl;
};

}  // namespace aicam

#endif
