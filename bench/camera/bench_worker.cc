// One camera worker frame on this machine: capture from a PNG test source
// (640 x 480), stretch into the NPU input, stand-in inference,
// post-processing, drawing, scaling, RGB565 and the hand-over.  Runs in the
// robot's working directory (runtime/) with its stand-in model.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <thread>

#include "ai_camera.h"
#include "npu/rknn_standin.h"

namespace {

// Sends standard output (the worker's detection lines) to /dev/null while alive.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(1);
    int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    ::close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, 1);
    ::close(saved_);
  }

 private:
  int saved_;
};

void BM_WorkerFrame(benchmark::State& state) {
  char tmpl[] = "/tmp/bench_camera_XXXXXX";
  std::string dir = mkdtemp(tmpl);
  for (int i = 0; i < 2; ++i) {
    cv::Mat frame(480, 640, CV_8UC3);
    cv::randu(frame, 0, 255);
    cv::GaussianBlur(frame, frame, cv::Size(9, 9), 3);
    cv::imwrite(dir + cv::format("/frame_%03d.png", i), frame);
  }
  setenv("ROBOT_CAMERA_SOURCE", (dir + "/frame_%03d.png").c_str(), 1);
  {
    QuietStdout quiet;
    if (start_ai_camera("./model/yolov5.rknn") != 0) {
      state.SkipWithError("camera did not start");
      return;
    }
    // Let the worker load the model and hand over a first picture.
    long first = rknn_standin_runs();
    while (rknn_standin_runs() < first + 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto _ : state) {
      long start = rknn_standin_runs();
      while (rknn_standin_runs() == start) std::this_thread::yield();
    }
    stop_ai_camera();
  }
  unsetenv("ROBOT_CAMERA_SOURCE");
  std::system(("rm -rf '" + dir + "'").c_str());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorkerFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
