/*
 * Gives the desktop pages their common screen, transition, swipe and slider behaviour. The two
 * setters write the parameter record first and then pass the same value to the hardware call.
 */
#include "ui_page_common.h"

#include "ui.h"

lv_obj_t *ui_page_create_screen(void) {
  // A null parent makes the object a screen.
  lv_obj_t *screen = lv_obj_create(nullptr);
  lv_obj_remove_flag(screen, LV_OBJ_FLAG_SCROLLABLE);
  return screen;
}

void ui_page_load_screen(lv_obj_t *screen) { lv_screen_load_anim(screen, LV_SCR_LOAD_ANIM_MOVE_RIGHT, 100, 0, true); }

lv_dir_t ui_page_gesture_dir(lv_event_t *e) {
  LV_UNUSED(e);
  lv_indev_t *indev = lv_indev_active();
  // Without an active input device the direction is none, so callers do nothing.
  if (!indev) return LV_DIR_NONE;
  lv_indev_wait_release(indev);
  return lv_indev_get_gesture_dir(indev);
}

void ui_page_swipe_back_cb(lv_event_t *e) {
  lv_dir_t dir = ui_page_gesture_dir(e);
  if (dir == LV_DIR_LEFT || dir == LV_DIR_RIGHT) lv_lib_pm_OpenPrePage(&page_manager);
}

lv_obj_t *ui_page_slider_create(lv_obj_t *parent, int32_t value) {
  lv_obj_t *slider = lv_slider_create(parent);
  lv_slider_set_range(slider, 0, 100);
  lv_slider_set_value(slider, value, LV_ANIM_OFF);
  // A right pad of 8 becomes 9; a slider without a top pad keeps its own.
  if (lv_obj_get_style_pad_top(slider, LV_PART_MAIN) > 0)
    lv_obj_set_style_pad_right(slider, lv_obj_get_style_pad_right(slider, LV_PART_MAIN) + 1, LV_PART_MAIN);
  return slider;
}

void ui_page_set_brightness(int32_t value) {
  ui_system_para.brightness = static_cast<uint16_t>(value);
  sys_set_lcd_brightness(static_cast<int>(value));
}

void ui_page_set_sound(int32_t value) {
  ui_system_para.sound = static_cast<uint16_t>(value);
  sys_set_volume(static_cast<int>(value));
}
