// What every desktop page shares: its screen, the page transition, and the
// handling of the swipes that take a page back.
#pragma once

#include "lvgl.h"

// A new, empty page screen that does not scroll.
lv_obj_t *ui_page_create_screen(void);

// Loads `screen` with the page transition: move right, 100 ms, no delay, the
// previous screen deleted once the new one is shown.
void ui_page_load_screen(lv_obj_t *screen);

// For a GESTURE handler: waits for the release of the press that made the
// swipe, so that it never also clicks what lies under the finger, and returns
// the swipe's direction. Every gesture handler of the desktop starts with it.
lv_dir_t ui_page_gesture_dir(lv_event_t *e);

// GESTURE handler of the pages that go back on a left or right swipe: returns
// to the previous page.
void ui_page_swipe_back_cb(lv_event_t *e);

// A slider of the range 0 to 100 showing `value`; as the desktop's sliders
// are, its right pad is one larger when it has a top pad.
lv_obj_t *ui_page_slider_create(lv_obj_t *parent, int32_t value);

// A brightness slider's change: the record's brightness and the backlight
// follow the slider on every change.
void ui_page_set_brightness(int32_t value);

// A volume slider's release: the record's sound and the mixer take the
// value, once per drag.
void ui_page_set_sound(int32_t value);
