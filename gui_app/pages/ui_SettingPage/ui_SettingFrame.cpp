/*
 * Builds the widgets the settings pages have in common. A page first makes a frame, then puts
 * groups on its list and rows, captions or rollers in the groups, and loads the screen itself once
 * it is filled. Touches go to callbacks that receive what they need as event user data: a page
 * name, a roller group or the mark of the root menu's back button.
 */
#include "ui_SettingFrame.h"

#include "ui_SettingPage.h"
#include "ui_assets.h"
#include "ui_page_common.h"

namespace {

// The root menu's back button carries this as its user data.
char g_saving_back;

constexpr lv_style_selector_t kDefault = LV_PART_MAIN | LV_STATE_DEFAULT;
constexpr lv_style_selector_t kPressed = LV_PART_MAIN | LV_STATE_PRESSED;

// The pressed colour appears only on objects that take touches, so it gives rows their feedback,
// while groups have clicking switched off.
void group_look(lv_obj_t *obj) {
  lv_obj_remove_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
  lv_obj_set_style_bg_color(obj, lv_color_hex(0x404040), kDefault);
  lv_obj_set_style_bg_opa(obj, LV_OPA_COVER, kDefault);
  lv_obj_set_style_bg_color(obj, lv_color_hex(0x606060), kPressed);
  lv_obj_set_style_bg_opa(obj, LV_OPA_COVER, kPressed);
  lv_obj_set_style_border_opa(obj, LV_OPA_TRANSP, kDefault);
}

}  // namespace

// Only the address of the mark counts, its value is never read. Other back buttons carry null and
// so compare unequal.
bool ui_setting_back_saves(lv_event_t *e) { return lv_event_get_user_data(e) == &g_saving_back; }

ui_setting_frame_t ui_setting_frame_create(bool saves) {
  ui_setting_frame_t frame;
  frame.screen = ui_page_create_screen();

  lv_obj_t *back = lv_button_create(frame.screen);
  lv_obj_set_size(back, 50, 45);
  lv_obj_align(back, LV_ALIGN_TOP_LEFT, 5, 0);
  lv_obj_add_flag(back, LV_OBJ_FLAG_SCROLL_ON_FOCUS);
  lv_obj_remove_flag(back, LV_OBJ_FLAG_SCROLLABLE);
  lv_obj_set_style_bg_color(back, lv_color_hex(0xFFFFFF), kDefault);
  lv_obj_set_style_bg_opa(back, LV_OPA_TRANSP, kDefault);
  lv_obj_set_style_bg_color(back, lv_color_hex(0xFFFFFF), kPressed);
  // A press shows as a white veil of about a quarter opacity (64 of 255) over the otherwise
  // transparent button.
  lv_obj_set_style_bg_opa(back, 64, kPressed);
  lv_obj_set_style_border_opa(back, LV_OPA_TRANSP, kDefault);
  lv_obj_t *arrow = lv_label_create(back);
  lv_label_set_text(arrow, LV_SYMBOL_LEFT);
  lv_obj_set_style_text_font(arrow, &lv_font_montserrat_26, kDefault);
  lv_obj_center(arrow);
  lv_obj_add_event_cb(back, back_event_handler, LV_EVENT_CLICKED, saves ? &g_saving_back : nullptr);

  frame.list = lv_obj_create(frame.screen);
  lv_obj_set_size(frame.list, 320, 200);
  lv_obj_align(frame.list, LV_ALIGN_TOP_MID, 0, 40);
  lv_obj_set_scroll_dir(frame.list, LV_DIR_VER);
  lv_obj_set_style_bg_color(frame.list, lv_color_hex(0x404040), kDefault);
  lv_obj_set_style_bg_opa(frame.list, LV_OPA_TRANSP, kDefault);
  lv_obj_set_style_border_opa(frame.list, LV_OPA_TRANSP, kDefault);
  return frame;
}

// The position is relative to the top middle of the list's content area, so a negative y moves the
// group up into the list's padding.
lv_obj_t *ui_setting_group_create(lv_obj_t *list, int32_t w, int32_t h, int32_t x, int32_t y) {
  lv_obj_t *group = lv_obj_create(list);
  lv_obj_set_size(group, w, h);
  lv_obj_align(group, LV_ALIGN_TOP_MID, x, y);
  lv_obj_remove_flag(group, LV_OBJ_FLAG_CLICKABLE);
  group_look(group);
  return group;
}

lv_obj_t *ui_setting_icon_create(lv_obj_t *parent, const char *glyph, int32_t x, int32_t y) {
  lv_obj_t *icon = lv_label_create(parent);
  lv_label_set_text(icon, glyph);
  lv_obj_set_style_text_font(icon, &ui_font_iconfont20, kDefault);
  lv_obj_align(icon, LV_ALIGN_LEFT_MID, x, y);
  return icon;
}

void ui_setting_caption_create(lv_obj_t *parent, const char *glyph, const char *text) {
  ui_setting_icon_create(parent, glyph, 0, 0);
  // The text starts 30 pixels right of the icon's left edge, which leaves room for the glyph.
  lv_obj_align(ui_setting_label_create(parent, text), LV_ALIGN_LEFT_MID, 30, 0);
}

lv_obj_t *ui_setting_row_create(lv_obj_t *group, int32_t y, const char *glyph, const char *text, const char *page) {
  lv_obj_t *row = lv_obj_create(group);
  lv_obj_set_size(row, 300, 40);
  lv_obj_align(row, LV_ALIGN_TOP_MID, 0, y);
  group_look(row);
  ui_setting_caption_create(row, glyph, text);
  // LVGL stores just the pointer, so the page name must outlive the row; a string literal does.
  // The cast is needed because user data is a void pointer, not const.
  lv_obj_add_event_cb(row, sub_menu_click_cb, LV_EVENT_CLICKED, const_cast<char *>(page));
  return row;
}

lv_obj_t *ui_setting_label_create(lv_obj_t *parent, const char *text) {
  lv_obj_t *label = lv_label_create(parent);
  lv_label_set_text(label, text);
  lv_obj_set_style_text_font(label, &lv_font_montserrat_20, kDefault);
  return label;
}

lv_obj_t *ui_setting_roller_create(lv_obj_t *group, const char *options, uint32_t selected, int32_t w, int32_t h) {
  lv_obj_t *roller = lv_roller_create(group);
  // LVGL copies the option text, so the caller may free its string afterwards. Infinite mode
  // repeats the list to let it wrap around, yet lv_roller_get_selected still answers with an index
  // into the original entries.
  lv_roller_set_options(roller, options, LV_ROLLER_MODE_INFINITE);
  // This has to follow the options, because setting them puts the selection back to the first
  // entry.
  lv_roller_set_selected(roller, selected, LV_ANIM_OFF);
  lv_obj_set_size(roller, w, h);
  lv_obj_set_style_text_font(roller, &lv_font_montserrat_20, kDefault);
  // The selected row is a separate part with its own style, so it gets the same font explicitly.
  lv_obj_set_style_text_font(roller, &lv_font_montserrat_20, LV_PART_SELECTED | LV_STATE_DEFAULT);
  return roller;
}

lv_obj_t *ui_setting_set_button_create(lv_obj_t *list, lv_event_cb_t cb, lv_obj_t *group) {
  lv_obj_t *btn = lv_button_create(list);
  lv_obj_set_size(btn, 75, 45);
  lv_obj_align(btn, LV_ALIGN_BOTTOM_MID, 0, 0);
  lv_obj_center(ui_setting_label_create(btn, "Set"));
  // The group travels as user data so that the callback can read the rollers, which are the
  // group's children.
  lv_obj_add_event_cb(btn, cb, LV_EVENT_CLICKED, group);
  return btn;
}
