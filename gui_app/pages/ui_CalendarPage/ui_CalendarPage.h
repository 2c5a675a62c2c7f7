// The calendar page: the month of today with the Chinese lunar calendar,
// today marked; a left or right swipe goes back.
#pragma once

#include "lvgl.h"

// Builds the page's screen and loads it; tears down what the screen does not own.
void ui_CalendarPage_init(void);
void ui_CalendarPage_deinit(void);
