#include "ai_camera.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <memory>
#include <new>
#include <opencv2/imgproc.hpp>
#include <string>
#include <system_error>
#include <thread>

#include "camera_worker.h"
#include "postprocess.h"
#include "videocapture.h"
#include "yolov5.h"

namespace {

const int disp_width = 320;
const int disp_height = 240;
// Requested camera size: twice the picture in each direction.
const int camera_width = 640;
const int camera_height = 480;
// Frames start at most this often (30 a second), whatever the source: a
// file plays like a camera, and a frame whose read fails waits as well.
const std::chrono::microseconds frame_interval(1000000 / 30);
// A source that gives no picture for this long counts as a camera that
// cannot be read.
const std::chrono::seconds source_lost_after(1);
// stop_ai_camera waits this long for the worker to end; a worker still in a
// call that cannot be interrupted (a driver, the NPU) then ends on its own.
const std::chrono::milliseconds stop_wait(500);
// The kind under which the limiter counts detection lines.
const char* const detection_kind = "detection";

void print_left_out(const LogLimiter::Verdict& verdict) {
  if (verdict.left_out) std::printf("(%llu detection lines left out)\n", verdict.left_out);
}

// One run of the camera worker.  The worker thread holds it as well as the
// service, so a worker that outlives stop_ai_camera still owns everything it
// uses: its model, its capture and this record.
struct CameraWorker {
  explicit CameraWorker(const char* path) : model_path(path) {}

  // Asks the worker to end and wakes it from its frame wait.
  void request_stop() {
    {
      std::lock_guard<std::mutex> g(lock);
      stop.store(1);
    }
    wake.notify_all();
  }
  // Waits until `deadline` or a stop request; true when asked to stop.
  bool wait_for_stop(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> l(lock);
    return wake.wait_until(l, deadline, [this] { return stop.load() != 0; });
  }
  void finish() {
    {
      std::lock_guard<std::mutex> g(lock);
      done = true;
    }
    wake.notify_all();
  }
  bool finished() {
    std::lock_guard<std::mutex> g(lock);
    return done;
  }
  // Waits at most `d` for the worker to end; true when it has.
  bool wait_finished(std::chrono::milliseconds d) {
    std::unique_lock<std::mutex> l(lock);
    return wake.wait_for(l, d, [this] { return done; });
  }

  const std::string model_path;
  std::atomic<int> stop{0};
  std::atomic<int> status{AI_CAMERA_STARTING};
  rknn_app_context_t rknn_app_ctx{};

 private:
  std::mutex lock;
  std::condition_variable wake;
  bool done = false;
};

yolo_pic_t* yolo_pic_buf = nullptr;
int yolo_pic_buf_size = 0;
std::mutex yolo_pic_mutex;
std::mutex running_mutex;
int ai_camera_running = 0;
// The running worker (while ai_camera_running), and one that stop_ai_camera
// left to end on its own; both under running_mutex.
std::shared_ptr<CameraWorker> ai_camera_worker;
std::shared_ptr<CameraWorker> ai_camera_ending;
std::thread ai_camera_thread;

void draw_detections(cv::Mat& frame, const cv::Mat& model_input,
                     const object_detect_result_list& results, LogLimiter& lines) {
  for (int i = 0; i < results.count; i++) {
    const object_detect_result& det = results.results[i];
    int x1 = det.box.left, y1 = det.box.top;
    int x2 = det.box.right, y2 = det.box.bottom;
    mapCoordinates(frame, model_input, &x1, &y1);
    mapCoordinates(frame, model_input, &x2, &y2);
    const char* label = coco_cls_to_name(det.cls_id);
    if (detection_line_allowed(lines))
      std::printf("%s @ (%d %d %d %d) %.3f\n", label, x1, y1, x2, y2, det.prop);
    cv::rectangle(frame, cv::Point(x1, y1), cv::Point(x2, y2), cv::Scalar(0, 255, 0), 3, 8);
    cv::putText(frame, format_label_text(label, det.prop), cv::Point(x1, y1 - 8),
                cv::FONT_HERSHEY_SIMPLEX, 1.5, cv::Scalar(0, 255, 0), 1, 8);
  }
}

// Loads the model and the labels and runs frames until the stop flag is
// set; what it loaded stays for the caller to release.
void run_camera(CameraWorker& w) {
  const char* model_path = w.model_path.c_str();
  rknn_app_context_t& rknn_app_ctx = w.rknn_app_ctx;
  if (init_yolov5_model(model_path, &rknn_app_ctx) != 0) {
    // No input memory to draw into and no model to run: the worker ends and
    // the service counts as running until stop_ai_camera.
    w.status.store(AI_CAMERA_NO_MODEL);
    return;
  }
  const size_t input_bytes =
      static_cast<size_t>(kModelInputWidth) * kModelInputHeight * kModelInputChannels;
  rknn_tensor_mem* input = rknn_app_ctx.input_mems[0];
  if (!input || !input->virt_addr || input->size < input_bytes) {
    std::printf("model input memory holds %u bytes, needs %zu\n", input ? input->size : 0u,
                input_bytes);
    w.status.store(AI_CAMERA_NO_MODEL);
    return;
  }
  std::printf("model_path: %s\n", model_path);
  init_post_process();

  cv::Mat disp(disp_height, disp_width, CV_16UC1, cv::Scalar(0));
  cv::Mat frame(disp_height, disp_width, CV_8UC3, cv::Scalar(0, 0, 0));
  cv::Mat model_input(kModelInputHeight, kModelInputWidth, CV_8UC3, input->virt_addr);

  aicam::VideoCapture cap;
  cap.set(3, camera_width);
  cap.set(4, camera_height);
  const bool opened = cap.open(0);
  if (!opened) w.status.store(AI_CAMERA_NO_CAMERA);

  float fps = 0;
  object_detect_result_list results;
  LogLimiter lines(&LogLimiter::Clock::now, kDetectionLineBurst, kDetectionLinesPerSecond);
  auto last_picture = std::chrono::steady_clock::now();
  while (!w.stop.load()) {
    auto start = std::chrono::steady_clock::now();
    // Without a camera the frame stays as it is and is still run.
    if (opened && !cap.read(frame)) {
      if (start - last_picture >= source_lost_after) {
        std::printf("camera gives no pictures\n");
        w.status.store(AI_CAMERA_NO_CAMERA);
        break;
      }
      if (w.wait_for_stop(start + frame_interval)) break;
      continue;
    }
    last_picture = start;
    cv::resize(frame, model_input, cv::Size(kModelInputWidth, kModelInputHeight), 0, 0,
               cv::INTER_LINEAR);
    std::memset(&results, 0, sizeof results);
    inference_yolov5_model(&rknn_app_ctx, &results);
    draw_detections(frame, model_input, results, lines);

    cv::resize(frame, frame, cv::Size(disp_width, disp_height), 0, 0, cv::INTER_LINEAR);
    char fps_text[32];
    std::snprintf(fps_text, sizeof fps_text, "fps=%.1f", fps);
    cv::putText(frame, fps_text, cv::Point(0, 20), cv::FONT_HERSHEY_SIMPLEX, 0.5,
                cv::Scalar(0, 255, 0), 1);
    cv::cvtColor(frame, disp, cv::COLOR_BGR2BGR565);
    {
      // A stopped worker no longer owns the picture, even when it is still
      // finishing a frame.
      std::lock_guard<std::mutex> lock(yolo_pic_mutex);
      if (yolo_pic_buf && !w.stop.load())
        std::memcpy(yolo_pic_buf, disp.data, disp_width * disp_height * 2);
    }
    int starting = AI_CAMERA_STARTING;
    w.status.compare_exchange_strong(starting, AI_CAMERA_PICTURES);
    long long us = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count();
    if (us != 0) fps = static_cast<float>(1000000 / us);
    if (w.wait_for_stop(start + frame_interval)) break;
  }
  flush_detection_lines(lines);
}

void _inference_loop(const std::shared_ptr<CameraWorker>& w) {
  // What OpenCV or an allocation throws ends the worker, not the process:
  // the picture stays as it was and stop_ai_camera joins as usual.
  try {
    run_camera(*w);
  } catch (const std::exception& e) {
    std::printf("AI camera worker stopped: %s\n", e.what());
    w->status.store(AI_CAMERA_FAILED);
  } catch (...) {
    std::printf("AI camera worker stopped: unknown error\n");
    w->status.store(AI_CAMERA_FAILED);
  }
  deinit_post_process();
  release_yolov5_model(&w->rknn_app_ctx);
  w->finish();
}

}  // namespace

bool detection_line_allowed(LogLimiter& lines) {
  const LogLimiter::Verdict verdict = lines.Admit(detection_kind);
  print_left_out(verdict);
  return verdict.write;
}

void flush_detection_lines(LogLimiter& lines) { print_left_out(lines.TakeLeftOut(detection_kind)); }

// Both pictures need a non-zero size. With a frame 320 wide and an input 640 wide the ratio is 2,
// so x = 101 becomes 50.5 and is cut to 50.
void mapCoordinates(const cv::Mat& frame, const cv::Mat& model_input, int* x, int* y) {
  float ratio_x = static_cast<float>(model_input.cols) / static_cast<float>(frame.cols);
  float ratio_y = static_cast<float>(model_input.rows) / static_cast<float>(frame.rows);
  *x = static_cast<int>(static_cast<float>(*x) / ratio_x);
  *y = static_cast<int>(static_cast<float>(*y) / ratio_y);
}

std::string format_label_text(const char* label, float score) {
  // The first call just measures. "person" with 0.876 gives "person 87.6%", 12 characters, so 13
  // bytes are reserved for the terminator and the last one is dropped again.
  int n = std::snprintf(nullptr, 0, "%s %.1f%%", label, score * 100);
  if (n < 0) return label;
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(&text[0], text.size(), "%s %.1f%%", label, score * 100);
  text.resize(static_cast<size_t>(n));
  return text;
}

extern "C" int start_ai_camera(const char* model_path) {
  std::lock_guard<std::mutex> running(running_mutex);
  if (ai_camera_running) {
    std::printf("AI camera is already running.\n");
    return -1;
  }
  // The model runner and the labels serve one worker at a time.
  if (ai_camera_ending && !ai_camera_ending->finished()) {
    std::printf("AI camera is still stopping.\n");
    return -1;
  }
  ai_camera_ending.reset();
  ai_camera_running = 1;
  {
    std::lock_guard<std::mutex> lock(yolo_pic_mutex);
    yolo_pic_buf_size = disp_width * disp_height * 2;
    // Black until the first picture is finished.
    yolo_pic_buf = new (std::nothrow) yolo_pic_t();
    if (!yolo_pic_buf) {
      std::printf("Failed to allocate memory for yolo_pic_buf.\n");
      ai_camera_running = 0;
      return -1;
    }
  }
  try {
    auto worker = std::make_shared<CameraWorker>(model_path);
    ai_camera_thread = std::thread(_inference_loop, worker);
    ai_camera_worker = std::move(worker);
  } catch (const std::exception&) {
    std::printf("Failed to create thread.\n");
    std::lock_guard<std::mutex> lock(yolo_pic_mutex);
    delete yolo_pic_buf;
    yolo_pic_buf = nullptr;
    ai_camera_running = 0;
    return -1;
  }
  return 0;
}

extern "C" int stop_ai_camera(void) {
  std::lock_guard<std::mutex> running(running_mutex);
  if (!ai_camera_running) {
    std::printf("AI camera is not running.\n");
    return -1;
  }
  std::shared_ptr<CameraWorker> worker = std::move(ai_camera_worker);
  ai_camera_worker.reset();
  worker->request_stop();
  if (worker->wait_finished(stop_wait)) {
    ai_camera_thread.join();
  } else {
    // Still inside a call that cannot be interrupted: it ends on its own,
    // releasing what it holds; the next start waits for that.
    ai_camera_thread.detach();
    ai_camera_ending = std::move(worker);
  }
  ai_camera_running = 0;
  std::lock_guard<std::mutex> lock(yolo_pic_mutex);
  delete yolo_pic_buf;
  yolo_pic_buf = nullptr;
  return 0;
}

// dst must have room for yolo_pic_buf_size bytes. The lock keeps the copy from mixing two
// pictures.
extern "C" void get_buf_data(void* dst) {
  std::lock_guard<std::mutex> lock(yolo_pic_mutex);
  if (yolo_pic_buf) {
    std::memcpy(dst, yolo_pic_buf, static_cast<size_t>(yolo_pic_buf_size));
  } else {
    std::printf("Error: yolo_pic_buf is not initialized.\n");
  }
}

extern "C" int get_ai_camera_status(void) {
  std::lock_guard<std::mutex> running(running_mutex);
  return ai_camera_worker ? ai_camera_worker->status.load() : AI_CAMERA_NOT_RUNNING;
}
