// The camera service end to end on this machine: plain capture from a PNG
// source, the NPU runtime stand-in and a stand-in model with one object.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <thread>
#include <vector>

#include "../../aichat/transport/TestUtil.h"
#include "../model/model_files.h"
#include "ai_camera.h"
#include "camera_worker.h"
#include "npu/rknn_standin.h"

// Lets a test make the picture buffer's allocation fail.
static std::atomic<bool> fail_picture_allocation{false};
// Lets a test make the camera worker's next allocation of one float (the
// post-processing's first box) throw, as an exhausted allocator does.
static std::atomic<bool> fail_worker_allocation{false};
static const std::thread::id test_thread = std::this_thread::get_id();

void* operator new(std::size_t size) {
  if (size == sizeof(float) && std::this_thread::get_id() != test_thread &&
      fail_worker_allocation.exchange(false))
    throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Kept out of line: inlined into a caller of the plain operator new, the
// compiler would take the free() for a mismatched release.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (size == sizeof(yolo_pic_t) && fail_picture_allocation.load()) return nullptr;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

constexpr size_t kPictureBytes = 320 * 240 * 2;

int open_descriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (d && readdir(d)) ++n;
  if (d) closedir(d);
  return n;
}

// One person at model-input (258, 141) - (414, 339): branch 2 (stride 32),
// row 7, column 10, anchor 1 (156 x 198), centre offsets 0.5, size factors 1.
std::string one_person_model() {
  return camera_model_tensors() + "anchor 2 7 10 1 0 0 0 0 127 0:120\n";
}

class Service : public testing::Test {
 protected:
  void SetUp() override {
    source_ = cv::Mat(480, 640, CV_8UC3, cv::Scalar(90, 90, 90));
    for (int y = 0; y < 480; y += 40) cv::line(source_, {0, y}, {639, y}, cv::Scalar(200, 40, 160), 3);
    cv::imwrite(dir_.path() + "/src_000.png", source_);
    setenv("ROBOT_CAMERA_SOURCE", (dir_.path() + "/src_%03d.png").c_str(), 1);
    model_ = dir_.write("person.rknn", one_person_model());
  }
  void TearDown() override {
    unsetenv("ROBOT_CAMERA_SOURCE");
    EXPECT_EQ(rknn_standin_live_contexts(), 0);
    EXPECT_EQ(rknn_standin_live_mems(), 0);
  }
  // Waits until the worker has handed over `frames` more pictures.
  static bool wait_runs(long frames) {
    long target = rknn_standin_runs() + frames;
    for (int i = 0; i < 3000 && rknn_standin_runs() < target; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The run count rises before the picture is copied; let that frame finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return rknn_standin_runs() >= target;
  }
  TempDir dir_;
  cv::Mat source_;
  std::string model_;
};

TEST_F(Service, StartStopAndGetRules) {
  std::vector<uint8_t> dst(kPictureBytes, 0x5a);
  CaptureStdout();
  EXPECT_EQ(stop_ai_camera(), -1);
  get_buf_data(dst.data());
  EXPECT_EQ(GetCapturedStdout(),
            "AI camera is not running.\nError: yolo_pic_buf is not initialized.\n");
  EXPECT_EQ(dst, std::vector<uint8_t>(kPictureBytes, 0x5a));

  ASSERT_EQ(start_ai_camera(model_.c_str()), 0);
  CaptureStdout();
  EXPECT_EQ(start_ai_camera(model_.c_str()), -1);
  std::string out = GetCapturedStdout();
  EXPECT_NE(out.find("AI camera is already running.\n"), std::string::npos);
  EXPECT_EQ(stop_ai_camera(), 0);

  CaptureStdout();
  get_buf_data(dst.data());
  EXPECT_EQ(stop_ai_camera(), -1);
  EXPECT_EQ(GetCapturedStdout(),
            "Error: yolo_pic_buf is not initialized.\nAI camera is not running.\n");
  EXPECT_EQ(dst, std::vector<uint8_t>(kPictureBytes, 0x5a));
}

TEST_F(Service, FailedPictureAllocationIsAnErrorAndLeavesTheServiceStopped) {
  fail_picture_allocation = true;
  CaptureStdout();
  EXPECT_EQ(start_ai_camera(model_.c_str()), -1);
  fail_picture_allocation = false;
  EXPECT_EQ(stop_ai_camera(), -1);
  EXPECT_EQ(GetCapturedStdout(),
            "Failed to allocate memory for yolo_pic_buf.\nAI camera is not running.\n");
  CaptureStdout();
  EXPECT_EQ(start_ai_camera(model_.c_str()), 0);
  EXPECT_EQ(stop_ai_camera(), 0);
  GetCapturedStdout();
}

TEST_F(Service, FailedModelLoadEndsTheWorkerAndShowsBlack) {
  std::string missing = dir_.path() + "/none.rknn";
  std::vector<uint8_t> dst(kPictureBytes, 0x5a);
  CaptureStdout();
  ASSERT_EQ(start_ai_camera(missing.c_str()), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  get_buf_data(dst.data());
  EXPECT_EQ(stop_ai_camera(), 0);
  EXPECT_EQ(GetCapturedStdout(), "rknn_init fail! ret=-1\n");
  EXPECT_EQ(dst, std::vector<uint8_t>(kPictureBytes, 0));
}

TEST_F(Service, PictureHasTheBoxTheRateAndTheModelSawTheSource) {
  CaptureStdout();
  ASSERT_EQ(start_ai_camera(model_.c_str()), 0);
  ASSERT_TRUE(wait_runs(3));
  yolo_pic_t pic;
  get_buf_data(&pic);
  std::vector<uint8_t> input(640 * 640 * 3);
  size_t n = rknn_standin_last_input(input.data(), input.size());
  EXPECT_EQ(stop_ai_camera(), 0);
  std::string out = GetCapturedStdout();

  EXPECT_NE(out.find("model_path: " + model_ + "\n"), std::string::npos);
  EXPECT_NE(out.find("load lable ./model/coco_80_labels_list.txt\n"), std::string::npos);
  // Model-input y is scaled by 480 / 640 onto the camera frame.
  EXPECT_NE(out.find("person @ (258 105 414 254) 0."), std::string::npos) << out;

  ASSERT_EQ(n, input.size());
  cv::Mat expected;
  cv::resize(source_, expected, cv::Size(640, 640), 0, 0, cv::INTER_LINEAR);
  cv::Mat seen(640, 640, CV_8UC3, input.data());
  EXPECT_EQ(cv::norm(seen, expected, cv::NORM_INF), 0.0);

  auto green = [&](int x, int y) {
    uint16_t p = pic.data[y][x];
    int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return g > 48 && r < 8 && b < 8;
  };
  // Box edges at half the frame coordinates: x 129 and 207, y 52 and 127.
  EXPECT_TRUE(green(168, 52));
  EXPECT_TRUE(green(168, 127));
  EXPECT_TRUE(green(129, 90));
  EXPECT_TRUE(green(207, 90));
  EXPECT_FALSE(green(168, 90));  // inside the box
  EXPECT_FALSE(green(300, 200));  // away from everything
  // The rate text in the top-left corner.
  int text = 0;
  for (int y = 8; y < 22; ++y)
    for (int x = 0; x < 80; ++x) text += green(x, y);
  EXPECT_GT(text, 20);
}

// Waits until the status is `want`; gives the last status seen.
int wait_status(int want) {
  int s = get_ai_camera_status();
  for (int i = 0; i < 2000 && s != want; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    s = get_ai_camera_status();
  }
  return s;
}

TEST_F(Service, StatusFollowsTheWorker) {
  EXPECT_EQ(get_ai_camera_status(), AI_CAMERA_NOT_RUNNING);
  CaptureStdout();
  ASSERT_EQ(start_ai_camera(model_.c_str()), 0);
  int first = get_ai_camera_status();
  EXPECT_TRUE(first == AI_CAMERA_STARTING || first == AI_CAMERA_PICTURES) << first;
  EXPECT_EQ(wait_status(AI_CAMERA_PICTURES), AI_CAMERA_PICTURES);
  EXPECT_EQ(stop_ai_camera(), 0);
  EXPECT_EQ(get_ai_camera_status(), AI_CAMERA_NOT_RUNNING);

  // A model that does not load ends the worker; the service still runs.
  std::string missing = dir_.path() + "/none.rknn";
  ASSERT_EQ(start_ai_camera(missing.c_str()), 0);
  EXPECT_EQ(wait_status(AI_CAMERA_NO_MODEL), AI_CAMERA_NO_MODEL);
  EXPECT_EQ(start_ai_camera(model_.c_str()), -1);
  EXPECT_EQ(stop_ai_camera(), 0);
  EXPECT_EQ(get_ai_camera_status(), AI_CAMERA_NOT_RUNNING);

  // A camera that does not open: pictures keep coming, but not a camera's.
  unsetenv("ROBOT_CAMERA_SOURCE");  // and no /dev/video0 under ROBOT_FS_ROOT
  long runs = rknn_standin_runs();
  ASSERT_EQ(start_ai_camera(model_.c_str()), 0);
  EXPECT_EQ(wait_status(AI_CAMERA_NO_CAMERA), AI_CAMERA_NO_CAMERA);
  EXPECT_TRUE(wait_runs(2));
  EXPECT_GT(rknn_standin_runs(), runs);
  EXPECT_EQ(get_ai_camera_status(), AI_CAMERA_NO_CAMERA);
  EXPECT_EQ(stop_ai_camera(), 0);
  EXPECT_EQ(get_ai_camera_status(), AI_CAMERA_NOT_RUNNING);
  GetCapturedStdout();
}

// stop_ai_camera's result; a stop still blocked after a minute ends the
// test process as a failure.
int stop_or_die() {
  int result = 0;
  testutil::TimeOrDie([&] { result = stop_ai_camera(); }, std::chrono::seconds(60));
  return result;
}

// Opening a FIFO for reading blocks until a writer comes: such a source is
// refused without being opened, and the camera counts as not found.
TEST_F(Service, ASourceThatIsNoFileIsRefusedWithoutBlocking) {
  const std::string fifo = dir_.path() + "/fifo";
  const std::string fifo_image = dir_.path() + "/fifo_000.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(fifo_image.c_str(), 0600), 0);
  for (const std::string& source : {fifo, dir_.path() + "/fifo_%03d.png"}) {
    SCOPED_TRACE(source);
    setenv("ROBOT_CAMERA_SOURCE", source.c_str(), 1);
    CaptureStdout();
    ASSERT_EQ(start_ai_camera(model_.c_str()), 0);
    EXPECT_EQ(wait_status(AI_CAMERA_NO_CAMERA), AI_CAMERA_NO_CAMERA);
    EXPECT_EQ(stop_or_die(), 0);
    GetCapturedStdout();
  }
}

// Output grids of 640 x 640 with an object in every cell: 3.7 million
// candidates a frame.  Such a model is refused; the worker ends at once.
TEST_F(Service, AModelWithHugeOutputGridsIsRefused) {
  std::string huge;
  for (const char* name : {"a", "b", "c"})
    huge += std::string("output ") + name + " 1,640,640,255 INT8 NHWC AFFINE -128 0.00390625\n";
  const std::string model = dir_.write(
      "huge.rknn", "input images 1,640,640,3 INT8 NHWC AFFINE -128 0.003921569\n" + huge +
                       "fill 127\n");
  CaptureStdout();
  ASSERT_EQ(start_ai_camera(model.c_str()), 0);
  EXPECT_EQ(wait_status(AI_CAMERA_NO_MODEL), AI_CAMERA_NO_MODEL);
  EXPECT_EQ(stop_or_die(), 0);
  EXPECT_NE(GetCapturedStdout().find("unsupported model"), std::string::npos);
}

// A run that does not come back (a hung driver or NPU): stop_ai_camera
// still returns, the worker ends on its own once the run returns and
// releases everything, and until then a start is refused.
TEST_F(Service, StopReturnsWhileTheWorkerIsStuckInACall) {
  rknn_standin_hold_runs(1);
  CaptureStdout();
  ASSERT_EQ(start_ai_camera(model_.c_str()), 0);
  for (int i = 0; i < 2000 && rknn_standin_held_runs() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(rknn_standin_held_runs(), 1);
  EXPECT_EQ(stop_or_die(), 0);
  EXPECT_EQ(get_ai_camera_status(), AI_CAMERA_NOT_RUNNING);
  EXPECT_EQ(start_ai_camera(model_.c_str()), -1);
  rknn_standin_hold_runs(0);
  int started = -1;
  for (int i = 0; i < 2000 && started != 0; ++i) {
    started = start_ai_camera(model_.c_str());
    if (started != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::string out = GetCapturedStdout();
  EXPECT_EQ(started, 0);
  EXPECT_NE(out.find("AI camera is still stopping.\n"), std::string::npos) << out;
  CaptureStdout();
  EXPECT_TRUE(wait_runs(1));
  EXPECT_EQ(stop_or_die(), 0);
  GetCapturedStdout();
}

// The source's images are deleted while it runs: the camera cannot be read
// any more, which the service reports as a camera not found.
TEST_F(Service, ASourceThatStopsGivingPicturesIsACameraNotFound) {
  CaptureStdout();
  ASSERT_EQ(start_ai_camera(model_.c_str()), 0);
  EXPECT_EQ(wait_status(AI_CAMERA_PICTURES), AI_CAMERA_PICTURES);
  ASSERT_EQ(std::remove((dir_.path() + "/src_000.png").c_str()), 0);
  EXPECT_EQ(wait_status(AI_CAMERA_NO_CAMERA), AI_CAMERA_NO_CAMERA);
  EXPECT_EQ(stop_or_die(), 0);
  EXPECT_NE(GetCapturedStdout().find("camera gives no pictures\n"), std::string::npos);
}

TEST_F(Service, RepeatedStartStopLeavesNothingBehind) {
  // Warm up once so that the first cycle's one-time allocations do not count.
  CaptureStdout();
  ASSERT_EQ(start_ai_camera(model_.c_str()), 0);
  wait_runs(1);
  ASSERT_EQ(stop_ai_camera(), 0);
  GetCapturedStdout();
  int fds = open_descriptors();
  CaptureStdout();
  double slowest = 0;
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(start_ai_camera(model_.c_str()), 0);
    if (i % 4 == 0) wait_runs(1);
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(stop_ai_camera(), 0);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    slowest = std::max(slowest, s);
    EXPECT_EQ(rknn_standin_live_contexts(), 0);
    EXPECT_EQ(rknn_standin_live_mems(), 0);
  }
  GetCapturedStdout();
  EXPECT_EQ(open_descriptors(), fds);  // each cycle closed what it opened
  EXPECT_LT(slowest, 2.5);
}

// What the worker's frame throws (an allocation here; OpenCV throws the
// same way) ends the worker, not the process: the last picture stays,
// stop_ai_camera joins as usual and everything loaded is released.
TEST_F(Service, AnExceptionInTheWorkerEndsItCleanly) {
  cv::setNumThreads(0);  // OpenCV's work stays on the worker's own thread
  CaptureStdout();
  const int started = start_ai_camera(model_.c_str());
  const bool ran = wait_runs(2);
  fail_worker_allocation = true;
  // The worker throws at its next box, ends and releases the model.
  for (int i = 0; i < 1000 && (fail_worker_allocation || rknn_standin_live_contexts() != 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const bool thrown = !fail_worker_allocation.load();
  const int contexts = rknn_standin_live_contexts();
  const long runs = rknn_standin_runs();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long runs_later = rknn_standin_runs();
  yolo_pic_t pic;
  std::memset(&pic, 0, sizeof pic);
  get_buf_data(&pic);
  const int status = get_ai_camera_status();
  const int stopped = stop_ai_camera();
  const std::string out = GetCapturedStdout();

  ASSERT_EQ(started, 0);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(thrown);
  EXPECT_EQ(contexts, 0);       // released by the ended worker
  EXPECT_EQ(runs_later, runs);  // no frame runs any more
  EXPECT_EQ(status, AI_CAMERA_FAILED);
  EXPECT_EQ(stopped, 0);
  EXPECT_NE(out.find("AI camera worker stopped: std::bad_alloc\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("yolo_pic_buf is not initialized"), std::string::npos) << out;
  bool drawn = false;
  for (int y = 0; y < 240 && !drawn; ++y)
    for (int x = 0; x < 320 && !drawn; ++x) drawn = pic.data[y][x] != 0;
  EXPECT_TRUE(drawn);
  // The service starts again as usual.
  CaptureStdout();
  const int restarted = start_ai_camera(model_.c_str());
  const bool ran_again = wait_runs(1);
  const int stopped_again = stop_ai_camera();
  GetCapturedStdout();
  EXPECT_EQ(restarted, 0);
  EXPECT_TRUE(ran_again);
  EXPECT_EQ(stopped_again, 0);
}

TEST(Worker, MapsModelInputPointsToTheFrame) {
  cv::Mat frame(480, 640, CV_8UC3), model(640, 640, CV_8UC3);
  int x = 100, y = 200;
  mapCoordinates(frame, model, &x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 150);
  x = 300, y = 400;
  mapCoordinates(frame, model, &x, &y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 300);
}

// The detection line limiter's clock: moved by hand.
LogLimiter::Clock::time_point detection_now;
LogLimiter::Clock::time_point DetectionNow() { return detection_now; }

TEST(Worker, DetectionLinesAreLimitedToAFewASecond) {
  using std::chrono::milliseconds;
  LogLimiter lines(&DetectionNow, kDetectionLineBurst, kDetectionLinesPerSecond);
  const auto t0 = LogLimiter::Clock::now();
  CaptureStdout();
  // A burst, then the count of what it left out before the next line.
  for (int i = 0; i < 12; ++i) {
    detection_now = t0 + milliseconds(10 * i);
    if (detection_line_allowed(lines)) std::printf("line %d\n", i);
  }
  for (int i = 12; i < 14; ++i) {
    detection_now = t0 + milliseconds(1000 + i);
    if (detection_line_allowed(lines)) std::printf("line %d\n", i);
  }
  // Half a second later a flood gets no more than a burst; the worker's end
  // tells what it left out, once, and a later line comes without a count.
  detection_now = t0 + milliseconds(1500);
  for (int i = 14; i < 24; ++i)
    if (detection_line_allowed(lines)) std::printf("line %d\n", i);
  flush_detection_lines(lines);
  flush_detection_lines(lines);
  detection_now = t0 + milliseconds(3000);
  if (detection_line_allowed(lines)) std::printf("line 24\n");
  EXPECT_EQ(GetCapturedStdout(),
            "line 0\nline 1\nline 2\nline 3\nline 4\n(7 detection lines left out)\n"
            "line 12\nline 13\nline 14\nline 15\nline 16\nline 17\nline 18\n"
            "(5 detection lines left out)\nline 24\n");
}

TEST(Worker, LabelTextHoldsAnyLabel) {
  std::string label(40, 'x');
  EXPECT_EQ(format_label_text(label.c_str(), 0.9f), label + " 90.0%");
  std::string huge(1000, 'y');
  EXPECT_EQ(format_label_text(huge.c_str(), 0.25f), huge + " 25.0%");
}

}  // namespace
