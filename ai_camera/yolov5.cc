/*
 * Loads a detection model into the NPU runtime, refuses one whose tensors have an unsupported
 * shape, and runs it frame by frame. Loading creates the input and output memories and binds them
 * to the runtime context, so nothing is copied here: the caller fills the input memory, inference
 * runs the network, and post_process gets the output memories. The application context carries
 * this state between calls; it must be zeroed before loading, and releasing it gives the memories,
 * the runtime context and the attribute arrays back.
 */
#include "yolov5.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "postprocess.h"

namespace {

// The table is indexed by the enum's value, so its order has to follow the runtime's enum:
// RKNN_TENSOR_INT8 is 2 and gives names[2]. The unsigned cast turns a negative value into a huge
// one, so one comparison covers both ends.
const char* get_type_string(rknn_tensor_type type) {
  static const char* const names[] = {"FP32",  "FP16",   "INT8",  "UINT8", "INT16", "UINT16",
                                      "INT32", "UINT32", "INT64", "BOOL",  "INT4"};
  unsigned t = static_cast<unsigned>(type);
  return t < sizeof names / sizeof names[0] ? names[t] : "UNKNOW";
}

const char* get_qnt_type_string(rknn_tensor_qnt_type type) {
  static const char* const names[] = {"NONE", "DFP", "AFFINE"};
  unsigned t = static_cast<unsigned>(type);
  return t < sizeof names / sizeof names[0] ? names[t] : "UNKNOW";
}

const char* get_format_string(rknn_tensor_format fmt) {
  static const char* const names[] = {"NCHW", "NHWC", "NC1HWC2", "UNDEFINED"};
  unsigned t = static_cast<unsigned>(fmt);
  return t < sizeof names / sizeof names[0] ? names[t] : "UNKNOW";
}

bool is_8bit(rknn_tensor_type t) { return t == RKNN_TENSOR_INT8 || t == RKNN_TENSOR_UINT8; }

// The camera worker and the post-processing rely on this shape: one 8-bit
// 640 x 640 x 3 input and three affine-quantised INT8 outputs (the only kind
// the post-processing decodes) of 255 channels, each one grid of at most one
// cell per kModelMinStride input pixels each way, whose memories hold the
// whole grid.
bool model_shape_supported(const rknn_input_output_num& io, const rknn_tensor_attr* in,
                           const rknn_tensor_attr* out) {
  if (io.n_input != 1 || io.n_output != 3) return false;
  if (in[0].n_dims != 4 || in[0].dims[1] != static_cast<uint32_t>(kModelInputHeight) ||
      in[0].dims[2] != static_cast<uint32_t>(kModelInputWidth) ||
      in[0].dims[3] != static_cast<uint32_t>(kModelInputChannels) || !is_8bit(in[0].type) ||
      in[0].size_with_stride <
          static_cast<uint32_t>(kModelInputHeight * kModelInputWidth * kModelInputChannels))
    return false;
  for (uint32_t i = 0; i < 3; ++i) {
    const rknn_tensor_attr& o = out[i];
    // 255 channels are 3 anchors of PROP_BOX_SIZE = 5 + 80 = 85 values. With 640 / 8 = 80, a grid
    // has at most 80 x 80 cells.
    if (o.n_dims != 4 || o.dims[0] != 1 || o.dims[3] != 255 || o.dims[1] == 0 ||
        o.dims[2] == 0 || o.dims[1] > static_cast<uint32_t>(kModelInputWidth / kModelMinStride) ||
        o.dims[2] > static_cast<uint32_t>(kModelInputHeight / kModelMinStride))
      return false;
    if (o.type != RKNN_TENSOR_INT8 || o.qnt_type != RKNN_TENSOR_QNT_AFFINE_ASYMMETRIC) return false;
    // The largest grid needs 80 * 80 * 255 = 1632000 bytes; with a smaller memory, decoding would
    // read past its end.
    if (static_cast<uint64_t>(o.dims[1]) * o.dims[2] * 255 > o.size_with_stride) return false;
  }
  return true;
}

// Hands back what a load created before it failed; leaves app_ctx cleared.
void undo_load(rknn_context ctx, rknn_app_context_t* app_ctx, rknn_tensor_attr* input_attrs,
               rknn_tensor_attr* output_attrs) {
  // Null entries are skipped, so this works at any stage of a load, provided app_ctx came in
  // zeroed: a stale pointer would be destroyed as well. The memories go before the context they
  // were created in.
  if (app_ctx->input_mems[0]) rknn_destroy_mem(ctx, app_ctx->input_mems[0]);
  for (rknn_tensor_mem*& m : app_ctx->output_mems)
    if (m) rknn_destroy_mem(ctx, m);
  rknn_destroy(ctx);
  std::free(input_attrs);
  std::free(output_attrs);
  std::memset(app_ctx, 0, sizeof(*app_ctx));
}

}  // namespace

// Prints four dims whatever n_dims says. Loading calls this before the shape check, so the log
// also shows the tensors of a model that is then refused.
void dump_tensor_attr(rknn_tensor_attr* attr) {
  std::printf(
      "  index=%d, name=%s, n_dims=%d, dims=[%d, %d, %d, %d], n_elems=%d, size=%d, fmt=%s, "
      "type=%s, qnt_type=%s, zp=%d, scale=%f\n",
      attr->index, attr->name, attr->n_dims, attr->dims[0], attr->dims[1], attr->dims[2],
      attr->dims[3], attr->n_elems, attr->size, get_format_string(attr->fmt),
      get_type_string(attr->type), get_qnt_type_string(attr->qnt_type), attr->zp, attr->scale);
}

// Returns 0 on success and -1 on failure. A failed rknn_init leaves app_ctx untouched; each later
// failure goes through undo_load, which clears it.
int init_yolov5_model(const char* model_path, rknn_app_context_t* app_ctx) {
  int ret;
  rknn_context ctx = 0;

  // A size of 0 makes the runtime take the pointer as a file path instead of model data in memory.
  ret = rknn_init(&ctx, const_cast<char*>(model_path), 0, 0, nullptr);
  if (ret < 0) {
    std::printf("rknn_init fail! ret=%d\n", ret);
    return -1;
  }

  rknn_input_output_num io_num;
  std::memset(&io_num, 0, sizeof io_num);
  ret = rknn_query(ctx, RKNN_QUERY_IN_OUT_NUM, &io_num, sizeof(io_num));
  if (ret != RKNN_SUCC) {
    std::printf("rknn_query fail! ret=%d\n", ret);
    undo_load(ctx, app_ctx, nullptr, nullptr);
    return -1;
  }
  // Has to come before the loops below, because app_ctx has room for exactly one input and three
  // output memories.
  if (io_num.n_input != 1 || io_num.n_output != 3) {
    std::printf("unsupported model: %u inputs, %u outputs (need 1 and 3)\n", io_num.n_input,
                io_num.n_output);
    undo_load(ctx, app_ctx, nullptr, nullptr);
    return -1;
  }

  auto* input_attrs =
      static_cast<rknn_tensor_attr*>(std::calloc(io_num.n_input, sizeof(rknn_tensor_attr)));
  auto* output_attrs =
      static_cast<rknn_tensor_attr*>(std::calloc(io_num.n_output, sizeof(rknn_tensor_attr)));
  if (!input_attrs || !output_attrs) {
    std::printf("rknn_query fail! ret=%d\n", RKNN_ERR_MALLOC_FAIL);
    undo_load(ctx, app_ctx, input_attrs, output_attrs);
    return -1;
  }
  for (uint32_t i = 0; i < io_num.n_input; i++) {
    input_attrs[i].index = i;
    ret = rknn_query(ctx, RKNN_QUERY_NATIVE_INPUT_ATTR, &input_attrs[i], sizeof(rknn_tensor_attr));
    if (ret != RKNN_SUCC) {
      std::printf("rknn_query fail! ret=%d\n", ret);
      undo_load(ctx, app_ctx, input_attrs, output_attrs);
      return -1;
    }
    dump_tensor_attr(&input_attrs[i]);
  }
  for (uint32_t i = 0; i < io_num.n_output; i++) {
    // The index tells the query which tensor is meant, so it is set first. The NHWC query gives
    // the dims as batch, height, width, channels, the order the shape check expects.
    output_attrs[i].index = i;
    ret = rknn_query(ctx, RKNN_QUERY_NATIVE_NHWC_OUTPUT_ATTR, &output_attrs[i],
                     sizeof(rknn_tensor_attr));
    if (ret != RKNN_SUCC) {
      std::printf("rknn_query fail! ret=%d\n", ret);
      undo_load(ctx, app_ctx, input_attrs, output_attrs);
      return -1;
    }
    dump_tensor_attr(&output_attrs[i]);
  }
  if (!model_shape_supported(io_num, input_attrs, output_attrs)) {
    std::printf("unsupported model: input must be %d x %d x %d 8-bit NHWC, outputs affine INT8 "
                "with 255 channels on grids of at most %d x %d\n",
                kModelInputHeight, kModelInputWidth, kModelInputChannels,
                kModelInputHeight / kModelMinStride, kModelInputWidth / kModelMinStride);
    undo_load(ctx, app_ctx, input_attrs, output_attrs);
    return -1;
  }

  // The camera worker writes 8-bit BGR pixels row by row.
  input_attrs[0].type = RKNN_TENSOR_UINT8;
  input_attrs[0].fmt = RKNN_TENSOR_NHWC;

  app_ctx->input_mems[0] = rknn_create_mem(ctx, input_attrs[0].size_with_stride);
  // A null memory becomes a negative code, so the single check below covers both a failed
  // allocation and a failed binding. The memory is already stored in app_ctx, where undo_load
  // finds it.
  ret = app_ctx->input_mems[0] ? rknn_set_io_mem(ctx, app_ctx->input_mems[0], &input_attrs[0])
                               : RKNN_ERR_MALLOC_FAIL;
  if (ret < 0) {
    std::printf("input_mems rknn_set_io_mem fail! ret=%d\n", ret);
    undo_load(ctx, app_ctx, input_attrs, output_attrs);
    return -1;
  }

  for (uint32_t i = 0; i < io_num.n_output; ++i) {
    app_ctx->output_mems[i] = rknn_create_mem(ctx, output_attrs[i].size_with_stride);
    ret = app_ctx->output_mems[i]
              ? rknn_set_io_mem(ctx, app_ctx->output_mems[i], &output_attrs[i])
              : RKNN_ERR_MALLOC_FAIL;
    if (ret < 0) {
      std::printf("output_mems rknn_set_io_mem fail! ret=%d\n", ret);
      undo_load(ctx, app_ctx, input_attrs, output_attrs);
      return -1;
    }
  }

  // Filled in only once nothing can fail any more. The attribute arrays now belong to app_ctx, and
  // release_yolov5_model frees them.
  app_ctx->rknn_ctx = ctx;
  app_ctx->is_quant = output_attrs[0].qnt_type == RKNN_TENSOR_QNT_AFFINE_ASYMMETRIC;
  app_ctx->io_num = io_num;
  app_ctx->input_attrs = input_attrs;
  app_ctx->output_attrs = output_attrs;

  std::printf("model is NHWC input fmt\n");
  app_ctx->model_height = static_cast<int>(input_attrs[0].dims[1]);
  app_ctx->model_width = static_cast<int>(input_attrs[0].dims[2]);
  app_ctx->model_channel = static_cast<int>(input_attrs[0].dims[3]);
  std::printf("model input height=%d, width=%d, channel=%d\n", app_ctx->model_height,
              app_ctx->model_width, app_ctx->model_channel);
  return 0;
}

// Each handle is reset after it is given back, so a second call, or one after a load that
// undo_load cleared, finds nothing left to destroy.
int release_yolov5_model(rknn_app_context_t* app_ctx) {
  for (rknn_tensor_mem*& m : app_ctx->input_mems) {
    if (m) {
      rknn_destroy_mem(app_ctx->rknn_ctx, m);
      m = nullptr;
    }
  }
  for (rknn_tensor_mem*& m : app_ctx->output_mems) {
    if (m) {
      rknn_destroy_mem(app_ctx->rknn_ctx, m);
      m = nullptr;
    }
  }
  if (app_ctx->rknn_ctx != 0) {
    rknn_destroy(app_ctx->rknn_ctx);
    app_ctx->rknn_ctx = 0;
  }
  std::free(app_ctx->input_attrs);
  app_ctx->input_attrs = nullptr;
  std::free(app_ctx->output_attrs);
  app_ctx->output_attrs = nullptr;
  return 0;
}

// The frame must already be in input_mems[0]. When the run fails, the result is -1 and od_results
// is left as it was.
int inference_yolov5_model(rknn_app_context_t* app_ctx, object_detect_result_list* od_results) {
  int ret = rknn_run(app_ctx->rknn_ctx, nullptr);
  if (ret < 0) {
    std::printf("rknn_run fail! ret=%d\n", ret);
    return -1;
  }
  // Passes the array of three memory pointers, not the tensor data itself, with 0.25 as confidence
  // and 0.45 as overlap threshold.
  post_process(app_ctx, app_ctx->output_mems, BOX_THRESH, NMS_THRESH, od_results);
  return ret;
}
