/*
 * Counts taps on a wooden fish and plays a short animation for each one. A transparent panel on
 * top receives the tap, and ui_event_click starts the animation, raises the count in ui_muyu_para
 * and rewrites the total label. The record is global, so the count outlives the screen, and the
 * date check in _para_init must run before the label first shows it.
 */
#include "ui_GameMuyuPage.h"

#include "ui.h"
#include "ui_assets.h"
#include "ui_page_common.h"

// No real date has a -1 in it, so the first _para_init takes over the current date.
ui_muyu_para_t ui_muyu_para = {0, -1, -1, -1};
lv_obj_t *ui_MuyuImg;
lv_obj_t *ui_LabelTolal;
lv_obj_t *ui_LabelAdd;

namespace {

void show_count(void) { lv_label_set_text_fmt(ui_LabelTolal, "今日功德 %4d", ui_muyu_para.count); }

void animate(lv_obj_t *obj, uint16_t delay, uint16_t time, int16_t from, int16_t to, lv_anim_exec_xcb_t exec_cb) {
  lv_lib_anim_user_animation(obj, delay, time, from, to, 0, 0, 0, 0, lv_anim_path_ease_in_out, exec_cb, nullptr);
}

}  // namespace

// The date is compared when the page is built; a difference in day, month or year is enough to
// restart the count.
void _para_init(void) {
  int year = 0, month = 0, day = 0;
  sys_get_time(&year, &month, &day, nullptr, nullptr, nullptr);
  if (year != ui_muyu_para.year || month != ui_muyu_para.month || day != ui_muyu_para.day) {
    ui_muyu_para.year = year;
    ui_muyu_para.month = month;
    ui_muyu_para.day = day;
    ui_muyu_para.count = 0;
  }
}

// Each pair of animations runs back to back: the second waits 100, just as long as the first
// lasts. The fish shrinks from 256, LVGL's full size, to 226, about 88 percent, and returns.
// Meanwhile the label fades in and out while rising from its aligned offset of -70 to -90.
void _Click_Animation(void) {
  animate(ui_MuyuImg, 0, 100, 256, 226, lv_lib_anim_callback_set_scale);
  animate(ui_MuyuImg, 100, 100, 226, 256, lv_lib_anim_callback_set_scale);
  animate(ui_LabelAdd, 0, 100, 0, 255, lv_lib_anim_callback_set_opacity);
  animate(ui_LabelAdd, 100, 100, 255, 0, lv_lib_anim_callback_set_opacity);
  animate(ui_LabelAdd, 0, 200, -70, -90, lv_lib_anim_callback_set_y);
}

void ui_event_click(lv_event_t *e) {
  LV_UNUSED(e);
  _Click_Animation();
  ui_muyu_para.count = static_cast<int16_t>(ui_muyu_para.count + 1);
  show_count();
}

void ui_GameMuyuPage_init(void) {
  _para_init();
  lv_obj_t *screen = ui_page_create_screen();

  ui_MuyuImg = lv_image_create(screen);
  lv_image_set_src(ui_MuyuImg, &ui_img_muyu128_png);
  lv_obj_set_size(ui_MuyuImg, LV_SIZE_CONTENT, LV_SIZE_CONTENT);
  lv_obj_align(ui_MuyuImg, LV_ALIGN_CENTER, 0, 20);
  lv_obj_add_flag(ui_MuyuImg, LV_OBJ_FLAG_CLICKABLE);
  lv_obj_remove_flag(ui_MuyuImg, LV_OBJ_FLAG_SCROLLABLE);
  lv_image_set_scale(ui_MuyuImg, 256);

  ui_LabelTolal = lv_label_create(screen);
  lv_obj_align(ui_LabelTolal, LV_ALIGN_CENTER, 75, -85);
  lv_obj_set_style_text_color(ui_LabelTolal, lv_color_hex(0xF8BA14), 0);
  lv_obj_set_style_text_font(ui_LabelTolal, &ui_font_shuhei22, 0);
  show_count();

  ui_LabelAdd = lv_label_create(screen);
  lv_obj_align(ui_LabelAdd, LV_ALIGN_CENTER, -70, -70);
  lv_label_set_text(ui_LabelAdd, "功德 + 1");
  lv_obj_set_style_text_color(ui_LabelAdd, lv_color_white(), 0);
  lv_obj_set_style_text_opa(ui_LabelAdd, 208, 0);
  lv_obj_set_style_text_font(ui_LabelAdd, &ui_font_shuhei22, 0);
  // The whole label starts transparent, so it is seen only while a tap's animation raises its
  // opacity.
  lv_obj_set_style_opa(ui_LabelAdd, LV_OPA_TRANSP, 0);

  // The touch panel over everything takes the taps. Its swipes reach the
  // screen (gestures bubble up), which goes back on a left or right one; the
  // gesture handler waits for the release, so a swipe never counts as a tap.
  lv_obj_t *panel = lv_obj_create(screen);
  lv_obj_set_size(panel, 320, 240);
  lv_obj_center(panel);
  lv_obj_remove_flag(panel, LV_OBJ_FLAG_SCROLLABLE);
  lv_obj_set_style_bg_opa(panel, LV_OPA_TRANSP, 0);
  lv_obj_set_style_border_opa(panel, LV_OPA_TRANSP, 0);
  lv_obj_add_event_cb(panel, ui_event_click, LV_EVENT_CLICKED, nullptr);
  lv_obj_add_event_cb(screen, ui_page_swipe_back_cb, LV_EVENT_GESTURE, nullptr);

  ui_page_load_screen(screen);
}

void ui_GameMuyuPage_deinit(void) {}
