// The drawing page: a 320 x 240 canvas for finger drawing with three pen
// colours and four pen widths; its "Back" button is the only way back.
#pragma once

#include <cstdint>

#include "lvgl.h"

typedef struct {
  int32_t width;        // pen width in pixels, 2..5
  lv_color_t color;     // pen colour
  uint8_t color_index;  // 0 red, 1 blue, 2 black
} ui_draw_para_t;

extern ui_draw_para_t ui_Draw_para;

// Builds the page's screen and loads it; tears down what the screen does not own.
void ui_DrawPage_init(void);
void ui_DrawPage_deinit(void);

// Screen events: one line segment per PRESSING from the last point; a
// new press, a release or a lost press forgets the last point.
void ui_canvas_event(lv_event_t *e);
void ui_event_clear_btn(lv_event_t *e);
void ui_event_back_btn(lv_event_t *e);
void ui_event_color_btn(lv_event_t *e);
void ui_event_width_btn(lv_event_t *e);
// Fills the canvas white, opaque.
void _ui_Draw_clear(void);
