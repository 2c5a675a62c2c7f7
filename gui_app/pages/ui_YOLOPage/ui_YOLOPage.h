// The camera page: the live picture of the AI camera with its detections,
// copied to the screen every 30 ms; a left or right swipe goes back.
#pragma once

#include <cstdint>

#include "lvgl.h"

// The camera picture shown (RGB565, 320 x 240); its data exists from the
// first timer tick of a visit until the page is left.
extern lv_image_dsc_t img_dsc;

// Builds the page's screen and loads it; tears down what the screen does not own.
void ui_YOLOPage_init(void);
void ui_YOLOPage_deinit(void);

// The page's 30 ms timer: starts the camera at its first tick, then copies
// the camera's latest picture into the image.
void timer_flash(lv_timer_t *timer);
void _ai_camera_init(void);
void _ai_camera_deinit(void);
