/*
 * Makes and loads a screen with a centred title and no gesture handler; unlike
 * ui_page_create_screen it leaves scrolling on.
 */
#include "ui_pages.h"

lv_obj_t *ui_page_simple_screen(const char *title) {
  lv_obj_t *screen = lv_obj_create(nullptr);
  lv_obj_t *label = lv_label_create(screen);
  lv_label_set_text(label, title);
  lv_obj_align(label, LV_ALIGN_CENTER, 0, 0);
  lv_screen_load_anim(screen, LV_SCR_LOAD_ANIM_MOVE_RIGHT, 100, 0, true);
  return screen;
}
