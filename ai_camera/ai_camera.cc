/*
 * Runs camera capture and YOLOv5 detection on one worker thread and hands finished RGB565 pictures
 * over through one shared buffer. start_ai_camera allocates the buffer and starts the thread,
 * which loads the model and then loops over capture, scaling, inference, drawing and colour
 * conversion. running_mutex serialises start and stop, while yolo_pic_mutex guards the buffer
 * against get_buf_data copying during an update. Stopping sets a flag that the loop tests once per
 * frame, joins the thread and then frees the buffer.
 */
#include "ai_camera.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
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

yolo_pic_t* yolo_pic_buf = nullptr;
int yolo_pic_buf_size = 0;
std::mutex yolo_pic_mutex;
// Where both mutexes are held, this one is taken first. The worker takes yolo_pic_mutex alone, so
// stop_ai_camera can join it while holding this one without a deadlock.
std::mutex running_mutex;
int ai_camera_running = 0;
std::atomic<int> ai_camera_stop{0};
std::thread ai_camera_thread;
rknn_app_context_t rknn_app_ctx;

// Boxes arrive in model-input pixels, so both corners are mapped to the frame before drawing. The
// frame must still have its captured size here.
void draw_detections(cv::Mat& frame, const cv::Mat& model_input,
                     const object_detect_result_list& results) {
  for (int i = 0; i < results.count; i++) {
    const object_detect_result& det = results.results[i];
    int x1 = det.box.left, y1 = det.box.top;
    int x2 = det.box.right, y2 = det.box.bottom;
    mapCoordinates(frame, model_input, &x1, &y1);
    mapCoordinates(frame, model_input, &x2, &y2);
    const char* label = coco_cls_to_name(det.cls_id);
    std::printf("%s @ (%d %d %d %d) %.3f\n", label, x1, y1, x2, y2, det.prop);
    cv::rectangle(frame, cv::Point(x1, y1), cv::Point(x2, y2), cv::Scalar(0, 255, 0), 3, 8);
    // The point is the text's lower left corner, so the label sits 8 pixels above the box.
    cv::putText(frame, format_label_text(label, det.prop), cv::Point(x1, y1 - 8),
                cv::FONT_HERSHEY_SIMPLEX, 1.5, cv::Scalar(0, 255, 0), 1, 8);
  }
}

// Loads the model and the labels and runs frames until the stop flag is
// set; what it loaded stays for the caller to release.
void run_camera(const char* model_path) {
  if (init_yolov5_model(model_path, &rknn_app_ctx) != 0) {
    // No input memory to draw into and no model to run: the worker ends and
    // the service counts as running until stop_ai_camera.
    return;
  }
  const size_t input_bytes =
      static_cast<size_t>(kModelInputWidth) * kModelInputHeight * kModelInputChannels;
  rknn_tensor_mem* input = rknn_app_ctx.input_mems[0];
  // A cv::Mat built over foreign memory does not know how much there is; with less than a full
  // input, the resize would write past its end.
  if (!input || !input->virt_addr || input->size < input_bytes) {
    std::printf("model input memory holds %u bytes, needs %zu\n", input ? input->size : 0u,
                input_bytes);
    return;
  }
  std::printf("model_path: %s\n", model_path);
  init_post_process();

  cv::Mat disp(disp_height, disp_width, CV_16UC1, cv::Scalar(0));
  cv::Mat frame(disp_height, disp_width, CV_8UC3, cv::Scalar(0, 0, 0));
  // Wraps the model's input memory instead of owning pixels, so the resize below writes straight
  // to where the model reads.
  cv::Mat model_input(kModelInputHeight, kModelInputWidth, CV_8UC3, input->virt_addr);

  aicam::VideoCapture cap;
  cap.set(3, camera_width);
  cap.set(4, camera_height);
  cap.open(0);

  float fps = 0;
  object_detect_result_list results;
  while (!ai_camera_stop.load()) {
    auto start = std::chrono::steady_clock::now();
    cap >> frame;
    // The frame is stretched to the input without borders, which is why mapCoordinates uses a
    // separate ratio for each axis.
    cv::resize(frame, model_input, cv::Size(kModelInputWidth, kModelInputHeight), 0, 0,
               cv::INTER_LINEAR);
    std::memset(&results, 0, sizeof results);
    inference_yolov5_model(&rknn_app_ctx, &results);
    draw_detections(frame, model_input, results);

    // Shrinking comes after the boxes, which are placed in captured pixels, and before the fps
    // text, which is laid out for the small picture.
    cv::resize(frame, frame, cv::Size(disp_width, disp_height), 0, 0, cv::INTER_LINEAR);
    char fps_text[32];
    std::snprintf(fps_text, sizeof fps_text, "fps=%.1f", fps);
    cv::putText(frame, fps_text, cv::Point(0, 20), cv::FONT_HERSHEY_SIMPLEX, 0.5,
                cv::Scalar(0, 255, 0), 1);
    cv::cvtColor(frame, disp, cv::COLOR_BGR2BGR565);
    {
      // Held for the copy alone, so a reader does not wait for capture or inference.
      std::lock_guard<std::mutex> lock(yolo_pic_mutex);
      if (yolo_pic_buf) std::memcpy(yolo_pic_buf, disp.data, disp_width * disp_height * 2);
    }
    long long us = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count();
    // Whole-number division: 30,000 us gives 33, and more than a second gives 0. The value appears
    // on the next picture.
    if (us != 0) fps = static_cast<float>(1000000 / us);
  }
}

void _inference_loop(const char* model_path) {
  // The release below runs on every way out, also after a failed load, so the context must start
  // from a known state.
  std::memset(&rknn_app_ctx, 0, sizeof(rknn_app_ctx));
  // What OpenCV or an allocation throws ends the worker, not the process:
  // the picture stays as it was and stop_ai_camera joins as usual.
  try {
    run_camera(model_path);
  } catch (const std::exception& e) {
    std::printf("AI camera worker stopped: %s\n", e.what());
  } catch (...) {
    std::printf("AI camera worker stopped: unknown error\n");
  }
  deinit_post_process();
  release_yolov5_model(&rknn_app_ctx);
}

}  // namespace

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

// Returns as soon as the thread exists; a model that fails to load later does not show in the
// result.
extern "C" int start_ai_camera(const char* model_path) {
  std::lock_guard<std::mutex> running(running_mutex);
  if (ai_camera_running) {
    std::printf("AI camera is already running.\n");
    return -1;
  }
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
    ai_camera_stop.store(0);
    ai_camera_thread = std::thread(_inference_loop, model_path);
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
  ai_camera_stop.store(1);
  // Joined without yolo_pic_mutex held, because the worker may still need it to finish its current
  // frame.
  if (ai_camera_thread.joinable()) ai_camera_thread.join();
  ai_camera_running = 0;
  ai_camera_stop.store(0);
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
