/*
 * Builds and loads page screens and takes swipes back to the previous page. ui_page_placeholder
 * hooks the gesture handler before it loads the screen; a later swipe reaches
 * ui_page_swipe_back_cb, which gets the direction from ui_page_gesture_dir and hands the return to
 * page_manager.
 */
#include "ui_page_common.h"

#include "ui.h"

lv_obj_t *ui_page_create_screen(void) {
  lv_obj_t *screen = lv_obj_create(nullptr);
  lv_obj_remove_flag(screen, LV_OBJ_FLAG_SCROLLABLE);
  return screen;
}

// The old screen is deleted with its widgets, so pointers kept to them are invalid after the
// animation.
void ui_page_load_screen(lv_obj_t *screen) { lv_screen_load_anim(screen, LV_SCR_LOAD_ANIM_MOVE_RIGHT, 100, 0, true); }

lv_dir_t ui_page_gesture_dir(lv_event_t *e) {
  LV_UNUSED(e);
  lv_indev_t *indev = lv_indev_active();
  if (!indev) return LV_DIR_NONE;
  lv_indev_wait_release(indev);
  return lv_indev_get_gesture_dir(indev);
}

void ui_page_swipe_back_cb(lv_event_t *e) {
  lv_dir_t dir = ui_page_gesture_dir(e);
  if (dir == LV_DIR_LEFT || dir == LV_DIR_RIGHT) lv_lib_pm_OpenPrePage(&page_manager);
}

lv_obj_t *ui_page_placeholder(const char *title, lv_event_cb_t gesture_cb) {
  lv_obj_t *screen = ui_page_create_screen();
  lv_obj_t *label = lv_label_create(screen);
  lv_label_set_text(label, title);
  lv_obj_align(label, LV_ALIGN_CENTER, 0, 0);
  if (gesture_cb) lv_obj_add_event_cb(screen, gesture_cb, LV_EVENT_GESTURE, nullptr);
  ui_page_load_screen(screen);
  return screen;
}
