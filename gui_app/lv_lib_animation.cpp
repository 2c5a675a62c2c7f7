/*
 * Fills an LVGL animation descriptor from plain arguments and starts it; LVGL then calls the
 * chosen exec callback with each interpolated value. The callbacks adapt LVGL's untyped object
 * pointer to one property setter each.
 */
#include "lv_lib_animation.h"

// The descriptor may live on the stack because lv_anim_start copies it; the returned pointer is to
// LVGL's own copy.
lv_anim_t *lv_lib_anim_user_animation(lv_obj_t *obj, uint16_t delay, uint16_t time, int16_t start, int16_t end,
                                      uint16_t playback_delay, uint16_t playback_time, uint16_t repeat_delay,
                                      uint16_t repeat_count, lv_anim_path_cb_t path_cb, lv_anim_exec_xcb_t exec_cb,
                                      lv_anim_completed_cb_t completed_cb) {
  lv_anim_t a;
  lv_anim_init(&a);
  lv_anim_set_var(&a, obj);
  lv_anim_set_delay(&a, delay);
  lv_anim_set_duration(&a, time);
  lv_anim_set_values(&a, start, end);
  lv_anim_set_playback_delay(&a, playback_delay);
  lv_anim_set_playback_duration(&a, playback_time);
  lv_anim_set_repeat_delay(&a, repeat_delay);
  lv_anim_set_repeat_count(&a, repeat_count);
  // Without a path callback the linear path set by lv_anim_init stays.
  if (path_cb) lv_anim_set_path_cb(&a, path_cb);
  lv_anim_set_exec_cb(&a, exec_cb);
  lv_anim_set_completed_cb(&a, completed_cb);
  // The start value is not applied during the delay, so the object keeps its present look until
  // then.
  lv_anim_set_early_apply(&a, false);
  return lv_anim_start(&a);
}

void lv_lib_anim_callback_set_x(void *obj, int32_t value) { lv_obj_set_x(static_cast<lv_obj_t *>(obj), value); }

void lv_lib_anim_callback_set_y(void *obj, int32_t value) { lv_obj_set_y(static_cast<lv_obj_t *>(obj), value); }

void lv_lib_anim_callback_set_hight(void *obj, int32_t value) {
  lv_obj_set_height(static_cast<lv_obj_t *>(obj), value);
}

void lv_lib_anim_callback_set_width(void *obj, int32_t value) {
  lv_obj_set_width(static_cast<lv_obj_t *>(obj), value);
}

// The angle is in tenths of a degree: 900 is a quarter turn.
void lv_lib_anim_callback_set_image_angle(void *obj, int32_t value) {
  lv_image_set_rotation(static_cast<lv_obj_t *>(obj), value);
}

// 256 is the original size, 128 half of it.
void lv_lib_anim_callback_set_scale(void *obj, int32_t value) {
  lv_image_set_scale(static_cast<lv_obj_t *>(obj), static_cast<uint32_t>(value));
}

void lv_lib_anim_callback_set_opacity(void *obj, int32_t value) {
  lv_obj_set_style_opa(static_cast<lv_obj_t *>(obj), static_cast<lv_opa_t>(value), LV_PART_MAIN | LV_STATE_DEFAULT);
}
