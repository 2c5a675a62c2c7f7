/*
 * NPU runtime interface used by the camera's model runner.
 *
 * On the board the runtime is the closed library librknnmrt; on other machines
 * the stand-in in platform/npu/src implements the same calls.  This header is
 * the ONLY place that states the runtime's record layouts, type widths and
 * numeric codes.  Everything below marked "CHECK ON BOARD" is an assumption
 * about the board's runtime ABI that has to be confirmed against the board's
 * library before ROBOT_NPU_VENDOR is switched on.
 *
 * Plain C, so it compiles as C11 and as C++17.
 */
#ifndef NPU_RKNN_RUNTIME_H
#define NPU_RKNN_RUNTIME_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* CHECK ON BOARD: the context handle is a 32-bit integer on the 32-bit board. */
typedef uint32_t rknn_context;

/* CHECK ON BOARD: result codes (0 success, negative failure). */
#define RKNN_SUCC 0
#define RKNN_ERR_FAIL -1
#define RKNN_ERR_TIMEOUT -2
#define RKNN_ERR_DEVICE_UNAVAILABLE -3
#define RKNN_ERR_MALLOC_FAIL -4
#define RKNN_ERR_PARAM_INVALID -5
#define RKNN_ERR_MODEL_INVALID -6
#define RKNN_ERR_CTX_INVALID -7
#define RKNN_ERR_INPUT_INVALID -8
#define RKNN_ERR_OUTPUT_INVALID -9

/* CHECK ON BOARD: array sizes inside the tensor attribute record. */
#define RKNN_MAX_DIMS 16
#define RKNN_MAX_NAME_LEN 256

/* CHECK ON BOARD: query codes used by the runner. */
typedef enum _rknn_query_cmd {
  RKNN_QUERY_IN_OUT_NUM = 0,
  RKNN_QUERY_NATIVE_INPUT_ATTR = 8,
  RKNN_QUERY_NATIVE_NHWC_OUTPUT_ATTR = 11
} rknn_query_cmd;

/* CHECK ON BOARD: tensor element types 0..10. */
typedef enum _rknn_tensor_type {
  RKNN_TENSOR_FLOAT32 = 0,
  RKNN_TENSOR_FLOAT16,
  RKNN_TENSOR_INT8,
  RKNN_TENSOR_UINT8,
  RKNN_TENSOR_INT16,
  RKNN_TENSOR_UINT16,
  RKNN_TENSOR_INT32,
  RKNN_TENSOR_UINT32,
  RKNN_TENSOR_INT64,
  RKNN_TENSOR_BOOL,
  RKNN_TENSOR_INT4,
  RKNN_TENSOR_TYPE_MAX
} rknn_tensor_type;

/* CHECK ON BOARD: quantisation kinds. */
typedef enum _rknn_tensor_qnt_type {
  RKNN_TENSOR_QNT_NONE = 0,
  RKNN_TENSOR_QNT_DFP,
  RKNN_TENSOR_QNT_AFFINE_ASYMMETRIC,
  RKNN_TENSOR_QNT_MAX
} rknn_tensor_qnt_type;

/* CHECK ON BOARD: tensor layouts. */
typedef enum _rknn_tensor_format {
  RKNN_TENSOR_NCHW = 0,
  RKNN_TENSOR_NHWC,
  RKNN_TENSOR_NC1HWC2,
  RKNN_TENSOR_UNDEFINED,
  RKNN_TENSOR_FORMAT_MAX
} rknn_tensor_format;

/* CHECK ON BOARD: answer record of RKNN_QUERY_IN_OUT_NUM. */
typedef struct _rknn_input_output_num {
  uint32_t n_input;
  uint32_t n_output;
} rknn_input_output_num;

/* CHECK ON BOARD: field order, widths and padding of the tensor attribute
 * record; the runner reads index, n_dims, dims, name, n_elems, size, fmt,
 * type, qnt_type, zp, scale and size_with_stride, and writes index, fmt and
 * type. */
typedef struct _rknn_tensor_attr {
  uint32_t index;
  uint32_t n_dims;
  uint32_t dims[RKNN_MAX_DIMS];
  char name[RKNN_MAX_NAME_LEN];
  uint32_t n_elems;
  uint32_t size;
  rknn_tensor_format fmt;
  rknn_tensor_type type;
  rknn_tensor_qnt_type qnt_type;
  int8_t fl;
  int32_t zp;
  float scale;
  uint32_t w_stride;
  uint32_t size_with_stride;
  uint8_t pass_through;
  uint32_t h_stride;
} rknn_tensor_attr;

/* CHECK ON BOARD: memory record; the runner relies only on virt_addr being the
 * first field.  The runtime owns the record: rknn_destroy_mem frees it. */
typedef struct _rknn_tensor_mem {
  void* virt_addr;
  uint64_t phys_addr;
  int32_t fd;
  int32_t offset;
  uint32_t size;
  uint32_t flags;
  void* priv_data;
} rknn_tensor_mem;

/* Opaque extension records; the runner always passes null. */
typedef struct _rknn_init_extend rknn_init_extend;
typedef struct _rknn_run_extend rknn_run_extend;

/* CHECK ON BOARD: the seven entry points and their argument types. */
int rknn_init(rknn_context* context, void* model, uint32_t size, uint32_t flag,
              rknn_init_extend* extend);
int rknn_query(rknn_context context, rknn_query_cmd cmd, void* info, uint32_t size);
rknn_tensor_mem* rknn_create_mem(rknn_context context, uint32_t size);
int rknn_set_io_mem(rknn_context context, rknn_tensor_mem* mem, rknn_tensor_attr* attr);
int rknn_run(rknn_context context, rknn_run_extend* extend);
int rknn_destroy_mem(rknn_context context, rknn_tensor_mem* mem);
int rknn_destroy(rknn_context context);

#ifdef __cplusplus
}
#endif

#endif
