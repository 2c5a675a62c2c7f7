// The capture front on a board without the ISP camera: the plain back end
// over OpenCV, fed by a test source in place of camera 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

#include "../model/model_files.h"
#include "capture_plain.h"
#include "videocapture.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Sets ROBOT_CAMERA_SOURCE for one scope and unsets it at the end, so one test's source does not
// reach the next. Build it before the open that is to use the source.
class SourceEnv {
 public:
  explicit SourceEnv(const std::string& source) { setenv("ROBOT_CAMERA_SOURCE", source.c_str(), 1); }
  ~SourceEnv() { unsetenv("ROBOT_CAMERA_SOURCE"); }
};

// Blue holds x + seed, green y * 2 and red seed * 40, each cut to eight bits: with seed 1, x = 255
// gives blue 0. Frames of neighbouring seeds differ at every pixel, so a mixed-up frame cannot
// pass for the right one.
cv::Mat pattern(int w, int h, int seed) {
  cv::Mat m(h, w, CV_8UC3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      m.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uint8_t>(x + seed), static_cast<uint8_t>(y * 2),
                                        static_cast<uint8_t>(seed * 40));
  return m;
}

TEST(PlainCapture, NoCameraLeavesTheImageUnchanged) {
  // A value inherited from the shell would otherwise supply a source, and the open below could
  // succeed.
  unsetenv("ROBOT_CAMERA_SOURCE");
  aicam::VideoCapture cap;
  EXPECT_FALSE(cap.open(0));
  EXPECT_FALSE(cap.isOpened());
  cv::Mat image(10, 12, CV_8UC3, cv::Scalar(1, 2, 3));
  cv::Mat before = image.clone();
  cap >> image;
  EXPECT_EQ(image.size(), before.size());
  // NORM_INF is the largest difference in any channel, so 0 means that no pixel changed.
  EXPECT_EQ(cv::norm(image, before, cv::NORM_INF), 0.0);
}

TEST(PlainCapture, PngSequenceReplacesCameraZeroAndLoops) {
  TempDir dir;
  std::vector<cv::Mat> frames;
  for (int i = 0; i < 3; ++i) {
    frames.push_back(pattern(640, 480, i));
    cv::imwrite(dir.path() + cv::format("/frame_%03d.png", i), frames.back());
  }
  SourceEnv env(dir.path() + "/frame_%03d.png");
  aicam::VideoCapture cap;
  ASSERT_TRUE(cap.open(0));
  EXPECT_EQ(cap.get(3), 640);
  EXPECT_EQ(cap.get(4), 480);
  cv::Mat image;
  // Five reads of three files: i = 3 and i = 4 must bring frames 0 and 1 again.
  for (int i = 0; i < 5; ++i) {
    cap >> image;
    ASSERT_EQ(image.size(), cv::Size(640, 480));
    EXPECT_EQ(cv::norm(image, frames[static_cast<size_t>(i % 3)], cv::NORM_INF), 0.0) << i;
  }
  cap.release();
  EXPECT_FALSE(cap.isOpened());
}

TEST(PlainCapture, VideoFileSource) {
  TempDir dir;
  std::string path = dir.path() + "/clip.avi";
  {
    // The writer lives in its own block because its destructor completes the file, which has to
    // happen before the source is opened.
    cv::VideoWriter w(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10, cv::Size(640, 480));
    ASSERT_TRUE(w.isOpened());
    for (int i = 0; i < 3; ++i) w.write(cv::Mat(480, 640, CV_8UC3, cv::Scalar(0, 60 * i, 0)));
  }
  SourceEnv env(path);
  aicam::VideoCapture cap;
  ASSERT_TRUE(cap.open(0));
  EXPECT_EQ(cap.get(5), 10);
  cv::Mat image;
  for (int i = 0; i < 4; ++i) {
    cap >> image;
    // Green runs 0, 60, 120 and then 0 again on the fourth read. Motion JPEG is lossy, hence the
    // tolerance of 6, still far below the step of 60 between frames.
    EXPECT_NEAR(image.at<cv::Vec3b>(240, 320)[1], 60 * (i % 3), 6) << i;
  }
}

// Frames of another size or channel count are fitted to the reported size;
// nothing is written past it.
TEST(PlainCapture, NeverWritesPastTheReportedFrame) {
  TempDir dir;
  // This first image fixes the reported size at 64 x 48. The later ones are larger, single-channel
  // and four-channel, so each needs a different fitting.
  cv::imwrite(dir.path() + "/f_000.png", pattern(64, 48, 1));
  cv::imwrite(dir.path() + "/f_001.png", pattern(200, 100, 2));
  cv::Mat gray(48, 64, CV_8UC1, cv::Scalar(77));
  cv::imwrite(dir.path() + "/f_002.png", gray);
  cv::Mat bgra(30, 20, CV_8UC4, cv::Scalar(10, 20, 30, 255));
  cv::imwrite(dir.path() + "/f_003.png", bgra);
  SourceEnv env(dir.path() + "/f_%03d.png");
  aicam::capture_plain plain;
  ASSERT_EQ(plain.open(640, 480, 30), 0);
  ASSERT_EQ(plain.get_width(), 64);
  ASSERT_EQ(plain.get_height(), 48);
  const size_t frame = 64 * 48 * 3;
  // One frame takes 64 * 48 * 3 = 9216 bytes. The 4096 bytes behind it keep the value 0xa5 unless
  // a read writes too far.
  std::vector<uint8_t> buf(frame + 4096, 0xa5);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(plain.read_frame(buf.data()), 0) << i;
    for (size_t k = frame; k < buf.size(); ++k) ASSERT_EQ(buf[k], 0xa5) << i;
  }
  ASSERT_EQ(plain.read_frame(buf.data()), 0);  // the first image again
  cv::Mat again(48, 64, CV_8UC3, buf.data());
  EXPECT_EQ(cv::norm(again, pattern(64, 48, 1), cv::NORM_INF), 0.0);
  plain.close();
}

TEST(PlainCapture, PropertyRules) {
  aicam::VideoCapture cap;
  EXPECT_EQ(cap.get(3), 640);
  EXPECT_EQ(cap.get(4), 480);
  EXPECT_EQ(cap.get(5), 30);
  // The width is cut to a whole number, while the rate set below keeps its fraction.
  EXPECT_TRUE(cap.set(3, 640.9));
  EXPECT_EQ(cap.get(3), 640);
  EXPECT_TRUE(cap.set(5, 12.5));
  EXPECT_EQ(cap.get(5), 12.5);
  // An unknown property is reported on stderr but is no failure: set still returns true and get
  // returns 0.
  CaptureStderr();
  EXPECT_TRUE(cap.set(99, 1.5));
  EXPECT_EQ(cap.get(10), 0);
  EXPECT_EQ(GetCapturedStderr(),
            "ignore unsupported cv cap propId 99 = 1.500000\n"
            "ignore unsupported cv cap propId 10\n");
}

TEST(PlainCapture, SecondOpenStartsFromTheDefaults) {
  TempDir dir;
  cv::imwrite(dir.path() + "/f_000.png", pattern(320, 240, 0));
  SourceEnv env(dir.path() + "/f_%03d.png");
  aicam::VideoCapture cap;
  cap.set(5, 12);
  ASSERT_TRUE(cap.open(0));
  EXPECT_EQ(cap.get(3), 320);  // what the source delivers
  cap.set(3, 100);             // only for the next open...
  ASSERT_TRUE(cap.open(0));    // ...which closes first and restores the defaults
  EXPECT_EQ(cap.get(3), 320);
  // Release brings back 640 x 480 at 30 in place of the 320 x 240 the source delivered.
  cap.release();
  EXPECT_EQ(cap.get(3), 640);
  EXPECT_EQ(cap.get(4), 480);
  EXPECT_EQ(cap.get(5), 30);
}

}  // namespace
