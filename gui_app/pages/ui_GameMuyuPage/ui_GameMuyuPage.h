// The wooden fish: a tapping counter of merit. Every tap bounces the fish,
// floats a "功德 + 1" and counts; the count starts again each day.
#pragma once

#include <cstdint>

#include "lvgl.h"

// Taps of the day the record belongs to. It lives as long as the process and
// is not saved.
typedef struct {
  int16_t count;  // wraps from 32767 to -32768
  int32_t day;    // day of month of the count, -1 before the first visit
  int32_t month;
  int32_t year;
} ui_muyu_para_t;

extern ui_muyu_para_t ui_muyu_para;
extern lv_obj_t *ui_MuyuImg;
extern lv_obj_t *ui_LabelTolal;
extern lv_obj_t *ui_LabelAdd;

// Builds the page's screen and loads it; tears down what the screen does not own.
void ui_GameMuyuPage_init(void);
void ui_GameMuyuPage_deinit(void);

// Starts the count again at 0 when the date differs from the record's.
void _para_init(void);
void ui_event_click(lv_event_t *e);  // a tap on the touch panel
void _Click_Animation(void);
