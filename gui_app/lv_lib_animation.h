// The one call through which every page animation of the desktop runs, and
// the exec callbacks it is used with.
#pragma once

#include <cstdint>

#include "lvgl.h"

lv_anim_t *lv_lib_anim_user_animation(lv_obj_t *obj, uint16_t delay, uint16_t time, int16_t start, int16_t end,
                                      uint16_t playback_delay, uint16_t playback_time, uint16_t repeat_delay,
                                      uint16_t repeat_count, lv_anim_path_cb_t path_cb, lv_anim_exec_xcb_t exec_cb,
                                      lv_anim_completed_cb_t completed_cb);

void lv_lib_anim_callback_set_x(void *obj, int32_t value);
void lv_lib_anim_callback_set_y(void *obj, int32_t value);
void lv_lib_anim_callback_set_hight(void *obj, int32_t value);
void lv_lib_anim_callback_set_width(void *obj, int32_t value);
void lv_lib_anim_callback_set_image_angle(void *obj, int32_t value);
void lv_lib_anim_callback_set_scale(void *obj, int32_t value);
void lv_lib_anim_callback_set_opacity(void *obj, int32_t value);
