/*
 * Camera service for the GUI: live YOLOv5 detection on the camera picture,
 * handed over as ready-to-show 320 x 240 RGB565 pictures.  Plain C entry
 * points, called from the GUI's main thread only.
 */
#ifndef AI_CAMERA_AI_CAMERA_H
#define AI_CAMERA_AI_CAMERA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 240 rows of 320 RGB565 pixels (red in bits 15..11), rows back to back,
 * 153,600 bytes. */
typedef struct {
  uint16_t data[240][320];
} yolo_pic_t;

/* Starts the camera worker with the model file at model_path (copied).
 * 0 started, -1 already running, a stopped worker still ending, or failed. */
int start_ai_camera(const char* model_path);
/* Stops the worker and frees the picture; returns within about half a second
 * whatever the worker is doing (one stuck in a call ends on its own and
 * releases what it holds).  0 stopped, -1 not running. */
int stop_ai_camera(void);
/* Copies the last picture (153,600 bytes) to dst; prints a note and leaves dst
 * unchanged when the camera is not started. */
void get_buf_data(void* dst);

/* How far the worker has come, for the page that shows the pictures:
 *   AI_CAMERA_PICTURES     pictures of the camera are being handed over
 *   AI_CAMERA_STARTING     started, no picture yet
 *   AI_CAMERA_NOT_RUNNING  not started (or stopped)
 *   AI_CAMERA_NO_MODEL     the model did not load; the worker has ended
 *   AI_CAMERA_NO_CAMERA    the camera did not open (the worker still hands
 *                          over its camera-less pictures until stopped), or
 *                          it gave no picture for a second (the worker has
 *                          ended)
 *   AI_CAMERA_FAILED       the worker ended on an error */
enum {
  AI_CAMERA_FAILED = -4,
  AI_CAMERA_NO_CAMERA = -3,
  AI_CAMERA_NO_MODEL = -2,
  AI_CAMERA_NOT_RUNNING = -1,
  AI_CAMERA_STARTING = 0,
  AI_CAMERA_PICTURES = 1
};
int get_ai_camera_status(void);

#ifdef __cplusplus
}
#endif

#endif
