// Plain V4L2 camera capture through OpenCV's cv::VideoCapture, adapted to the
// back-end operations of the capture front.  ROBOT_CAMERA_SOURCE, when set,
// names a video file or an image sequence (e.g. "frames/%03d.png", starting
// at image 0 or 1) that replaces camera 0 and is played in a loop.  Only a
// regular file is taken as a source and only a character device as the
// camera, so that opening never blocks.
#ifndef AI_CAMERA_CAPTURE_PLAIN_H
#define AI_CAMERA_CAPTURE_PLAIN_H

#include <cstdint>
#include <string>
#include <opencv2/videoio.hpp>

namespace aicam {

class capture_plain {
 public:
  static bool supported() { return true; }
  int open(int width, int height, float fps);
  int get_width() const { return width_; }
  int get_height() const { return height_; }
  float get_fps() const { return fps_; }
  int start_streaming();
  // Fills exactly get_width() x get_height() x 3 bytes, whatever the source
  // delivers (its frames are converted and scaled to that size).
  int read_frame(uint8_t* bgr);
  int stop_streaming();
  int close();

 private:
  // The file name of image `index` of a sequence.
  std::string sequence_file(int index) const;
  // The next frame of the source, from its start again after its end.
  bool read_source(cv::Mat* image);

  cv::VideoCapture cap_;
  cv::Mat frame_;
  bool from_file_ = false;
  bool sequence_ = false;  // an image sequence, read here image by image
  int first_index_ = 0;
  int next_index_ = 0;
  std::string source_;
  int width_ = 0;
  int height_ = 0;
  float fps_ = 0;
};

}  // namespace aicam

#endif
