// The look every settings page shares: a back button at the top left and
// under it a vertically scrolling list area holding groups of rows.
#pragma once

#include <cstdint>

#include "lvgl.h"

typedef struct {
  lv_obj_t *screen;
  lv_obj_t *list;  // the list area
} ui_setting_frame_t;

// A new settings screen with its back button and list area; `saves` makes
// the back button the root menu's, which saves the parameter file.
ui_setting_frame_t ui_setting_frame_create(bool saves);
// For the back buttons' handler: the button is the root menu's.
bool ui_setting_back_saves(lv_event_t *e);
// A group of rows on the list area, w x h at (x, y) from its top middle.
lv_obj_t *ui_setting_group_create(lv_obj_t *list, int32_t w, int32_t h, int32_t x, int32_t y);
// A row of a group at y: its icon glyph and its text; a touch opens `page`
// (none when null).
lv_obj_t *ui_setting_row_create(lv_obj_t *group, int32_t y, const char *glyph, const char *text, const char *page);
// An icon glyph of the settings' icon font, left-middle at (x, y).
lv_obj_t *ui_setting_icon_create(lv_obj_t *parent, const char *glyph, int32_t x, int32_t y);
// An icon glyph and a text at the left of a group, as rows have them.
void ui_setting_caption_create(lv_obj_t *parent, const char *glyph, const char *text);
// A label in the settings' text font.
lv_obj_t *ui_setting_label_create(lv_obj_t *parent, const char *text);
// A roller of the number options, w x h, showing entry `selected`.
lv_obj_t *ui_setting_roller_create(lv_obj_t *group, const char *options, uint32_t selected, int32_t w, int32_t h);
// The "Set" button at the bottom of the list area; a touch calls `cb` with
// `group` as user data.
lv_obj_t *ui_setting_set_button_create(lv_obj_t *list, lv_event_cb_t cb, lv_obj_t *group);