// YOLOv5 model runner on the NPU: loads the model with zero-copy input and
// output memories, runs it and hands the raw outputs to the post-processing.
#ifndef AI_CAMERA_YOLOV5_H
#define AI_CAMERA_YOLOV5_H

#include "npu/rknn_runtime.h"

struct object_detect_result_list;

typedef struct {
  rknn_context rknn_ctx;
  rknn_input_output_num io_num;
  rknn_tensor_attr* input_attrs;
  rknn_tensor_attr* output_attrs;
  rknn_tensor_mem* input_mems[1];
  rknn_tensor_mem* output_mems[3];
  int model_channel;
  int model_width;
  int model_height;
  bool is_quant;
} rknn_app_context_t;

// Size of the camera's model input.
constexpr int kModelInputWidth = 640;
constexpr int kModelInputHeight = 640;
constexpr int kModelInputChannels = 3;
// The finest output grid a model may have: one cell per 8 x 8 input pixels,
// YOLOv5's finest stride.  It bounds the post-processing's work per frame
// (every anchor of every grid is looked at).
constexpr int kModelMinStride = 8;

void dump_tensor_attr(rknn_tensor_attr* attr);
int init_yolov5_model(const char* model_path, rknn_app_context_t* app_ctx);
int release_yolov5_model(rknn_app_context_t* app_ctx);
int inference_yolov5_model(rknn_app_context_t* app_ctx, object_detect_result_list* od_results);

#endif
