// The calculator page: a 4 x 4 keypad, a right-aligned display of the
// expression and its result, and a backspace button.
#pragma once

#include "lvgl.h"

extern lv_obj_t *ui_CompageBtnM;

// Builds the page's screen and loads it; tears down what the screen does not own.
void ui_CalculatorPage_init(void);
void ui_CalculatorPage_deinit(void);

// Keypad (user data: the display): draws the operator keys as blue circles
// and takes the key presses.
void ui_CompageBtnM_event_cb(lv_event_t *e);
// Backspace (user data: the display): a click removes the last key, or clears
// the display after a result and unlocks the keypad; a long press clears the
// expression.
void ui_CompageBackBtn_event_cb(lv_event_t *e);
