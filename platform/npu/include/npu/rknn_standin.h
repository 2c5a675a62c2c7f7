/*
 * Test controls of the NPU runtime stand-in (not part of the board's runtime).
 *
 * Model file format (text, one record per line, '#' starts a comment):
 *   input  NAME D0,D1,... TYPE FMT QNT ZP SCALE
 *   output NAME D0,D1,... TYPE FMT QNT ZP SCALE
 *   fill Q                      value written to every output byte on each run
 *   anchor B R C A X Y W H OBJ [CLASS:Q ...]
 *       quantised values of one anchor of output B at grid row R, column C,
 *       anchor A (0..2): offset 255 * (R * D1 + C) + 85 * A of that output;
 *       classes not listed keep the fill value.
 * TYPE is FP32 FP16 INT8 UINT8 INT16 UINT16 INT32 UINT32 INT64 BOOL INT4,
 * FMT NCHW NHWC NC1HWC2 UNDEFINED, QNT NONE DFP AFFINE.
 */
#ifndef NPU_RKNN_STANDIN_H
#define NPU_RKNN_STANDIN_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Makes the named call ("rknn_init", "rknn_query", "rknn_create_mem",
 * "rknn_set_io_mem", "rknn_run", "rknn_destroy_mem", "rknn_destroy") fail
 * once with `code` after `skip` further successful calls of it
 * (rknn_create_mem then returns null). */
void rknn_standin_fail(const char* call, int skip, int code);
/* Clears every pending injected failure. */
void rknn_standin_clear_failures(void);
/* While `hold` is non-zero, rknn_run waits (like a run that does not come
 * back) until it is set to zero again. */
void rknn_standin_hold_runs(int hold);
/* Calls of rknn_run waiting now. */
int rknn_standin_held_runs(void);
/* Contexts and memories that exist now. */
int rknn_standin_live_contexts(void);
int rknn_standin_live_mems(void);
/* Number of successful rknn_run calls since the process started. */
long rknn_standin_runs(void);
/* Copies up to `size` bytes of the input memory as it was at the last
 * successful run; returns the byte count copied (0 before any run). */
size_t rknn_standin_last_input(void* dst, size_t size);

#ifdef __cplusplus
}
#endif

#endif
