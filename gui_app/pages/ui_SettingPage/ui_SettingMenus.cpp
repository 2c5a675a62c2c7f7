// The settings sub-menus: common settings, time and date, location, and
// the information pages.
#include <string>

#include "app_SettingPage.h"
#include "ui.h"
#include "ui_SettingFrame.h"
#include "ui_SettingPage.h"
#include "ui_assets.h"
#include "ui_page_common.h"

// Set when the location menu is built; IPlocatiing_event_cb writes the new city through it, so it
// is used only while that page exists.
lv_obj_t *ui_LabelLocationName = nullptr;
// The same for the area code menu, written by adcode_set_confirm_cb.
lv_obj_t *ui_LabelLocationName2 = nullptr;

namespace {

constexpr lv_style_selector_t kDefault = LV_PART_MAIN | LV_STATE_DEFAULT;

// These are private use code points that have a picture only in the icon font, so they must go
// through ui_setting_icon_create or a caption and not through a text label.
const char *const kGlyphSync = "\uE641";
const char *const kGlyphClock = "\uE6CA";
const char *const kGlyphCalendar = "\uE652";
const char *const kGlyphLocation = "\uE679";
const char *const kGlyphInfo = "\uE691";
const char *const kGlyphBrightness = "\uE67A";
const char *const kGlyphSpeaker = "\uE605";

// Left edges of the six digit rollers, first digit leftmost. They are 49 or 50 apart and the
// rollers are 40 wide, which leaves a gap of about 10.
const int32_t kAdcodeRollerX[APP_SETTING_ADCODE_DIGITS] = {-7, 42, 92, 142, 192, 242};

void show(const app_setting_note_t &note) { ui_msgbox_info(note.ok ? "Note" : "Error", note.text); }

// Group A of the time and location menus: the switch of the automatic
// setting, which hides `hidden` (group B) while it is on.
void auto_switch(lv_obj_t *group, bool on, lv_event_cb_t cb, lv_obj_t *hidden) {
  lv_obj_t *sw = lv_switch_create(group);
  lv_obj_set_size(sw, 50, 25);
  lv_obj_align(sw, LV_ALIGN_RIGHT_MID, 0, 0);
  // Gives the switch its stored position. The group must be hidden here as well, because
  // switch_turned acts only on later turns by the user.
  if (on) {
    lv_obj_add_state(sw, LV_STATE_CHECKED);
    lv_obj_add_flag(hidden, LV_OBJ_FLAG_HIDDEN);
  }
  // The callback gets every event of the switch and relies on switch_turned to filter them. The
  // hidden group travels as user data, so it must be created before this call.
  lv_obj_add_event_cb(sw, cb, LV_EVENT_ALL, hidden);
}

// A switch of group A turned (VALUE_CHANGED): hides group B while it is on,
// shows it again when it is off; its new position, 1 on or 0 off, or -1
// for any other event.
int switch_turned(lv_event_t *e) {
  if (lv_event_get_code(e) != LV_EVENT_VALUE_CHANGED) return -1;
  // LVGL has already changed the checked state when it sends VALUE_CHANGED, so this reads the new
  // position.
  int on = lv_obj_has_state(lv_event_get_target_obj(e), LV_STATE_CHECKED) ? 1 : 0;
  lv_obj_update_flag(static_cast<lv_obj_t *>(lv_event_get_user_data(e)), LV_OBJ_FLAG_HIDDEN, on == 1);
  return on;
}

// The label keeps its own copy of the city name. A later change of the record shows only after the
// text is set again, as the callbacks do.
lv_obj_t *place_name_label(lv_obj_t *list, int32_t y) {
  lv_obj_t *label = lv_label_create(list);
  lv_label_set_text(label, ui_system_para.location.city);
  lv_obj_set_style_text_font(label, &ui_font_heiti22, kDefault);
  lv_obj_align(label, LV_ALIGN_CENTER, 0, y);
  return label;
}

// The time and date menus: three rollers side by side and the "Set" button.
void three_rollers(const std::string (&options)[3], const uint32_t (&selected)[3], lv_event_cb_t confirm) {
  ui_setting_frame_t frame = ui_setting_frame_create(false);
  lv_obj_t *group = ui_setting_group_create(frame.list, 300, 130, 0, -10);
  for (int i = 0; i < 3; ++i) {
    lv_obj_t *roller = ui_setting_roller_create(group, options[i].c_str(), selected[i], 85, 110);
    // The centres lie at -95, 0 and 95; with rollers 85 wide this leaves 10 between them.
    lv_obj_align(roller, LV_ALIGN_CENTER, -95 + 95 * i, 0);
  }
  ui_setting_set_button_create(frame.list, confirm, group);
  ui_page_load_screen(frame.screen);
}

// Children are numbered in order of creation and these groups hold nothing but rollers, so index 0
// is the leftmost one. Any other widget added to such a group before the rollers would shift the
// numbers. The result is the entry's position from 0, not the value it displays.
uint32_t roller_value(lv_obj_t *group, int32_t index) { return lv_roller_get_selected(lv_obj_get_child(group, index)); }

// Each roller lists 0 to 9, so a digit is also its entry index. The group must already hold all
// six rollers.
void show_adcode(lv_obj_t *group, const char *adcode) {
  uint32_t digits[APP_SETTING_ADCODE_DIGITS];
  app_setting_adcode_digits(adcode, digits);
  for (int i = 0; i < APP_SETTING_ADCODE_DIGITS; ++i)
    lv_roller_set_selected(lv_obj_get_child(group, i), digits[i], LV_ANIM_OFF);
}

void info_page(const char *text) {
  ui_setting_frame_t frame = ui_setting_frame_create(false);
  lv_obj_t *label = ui_setting_label_create(frame.list, text);
  lv_obj_set_size(label, LV_SIZE_CONTENT, LV_SIZE_CONTENT);
  ui_page_load_screen(frame.screen);
}

}  // namespace

void ui_CommonMenu_init(void) {
  ui_setting_frame_t frame = ui_setting_frame_create(false);
  lv_obj_t *group = ui_setting_group_create(frame.list, 300, 130, 0, -10);
  lv_obj_align(ui_setting_label_create(group, "Brightness"), LV_ALIGN_LEFT_MID, 0, -40);
  ui_setting_icon_create(group, kGlyphBrightness, 0, -15);
  lv_obj_t *light = ui_page_slider_create(group, ui_system_para.brightness);
  lv_obj_set_size(light, 240, 15);
  lv_obj_align(light, LV_ALIGN_CENTER, 15, -15);
  // Brightness follows the finger, as the handler runs at each change of the value during a drag.
  lv_obj_add_event_cb(light, light_slider_event_cb, LV_EVENT_VALUE_CHANGED, nullptr);
  lv_obj_t *sound = ui_page_slider_create(group, ui_system_para.sound);
  lv_obj_set_size(sound, 240, 15);
  lv_obj_align(sound, LV_ALIGN_CENTER, 15, 45);
  // Sound is set once, when the slider is let go, and not at each step of the drag.
  lv_obj_add_event_cb(sound, sound_slider_event_cb, LV_EVENT_RELEASED, nullptr);
  ui_setting_icon_create(group, kGlyphSpeaker, 0, 45);
  lv_obj_align(ui_setting_label_create(group, "Sound"), LV_ALIGN_LEFT_MID, 0, 20);
  ui_page_load_screen(frame.screen);
}

void ui_TimeDateMenu_init(void) {
  ui_setting_frame_t frame = ui_setting_frame_create(false);
  lv_obj_t *group_a = ui_setting_group_create(frame.list, 300, 50, 0, -10);
  ui_setting_caption_create(group_a, kGlyphSync, "Auto Update");
  lv_obj_t *group_b = ui_setting_group_create(frame.list, 300, 80, 0, 80);
  // The two rows sit at -15 and 25, 40 apart, which is exactly the height of a row, so they touch
  // without overlapping.
  ui_setting_row_create(group_b, -15, kGlyphClock, "Time Set", "TimeSetMenu");
  ui_setting_row_create(group_b, 25, kGlyphCalendar, "Date Set", "DateSetMenu");
  // Comes after both groups exist, since a stored automatic setting hides the manual rows at once.
  auto_switch(group_a, ui_system_para.auto_time, AutoTime_event_cb, group_b);
  ui_page_load_screen(frame.screen);
}

void ui_LocationMenu_init(void) {
  ui_setting_frame_t frame = ui_setting_frame_create(false);
  lv_obj_t *group_a = ui_setting_group_create(frame.list, 300, 50, 0, -10);
  ui_setting_caption_create(group_a, kGlyphSync, "IP Locating");
  // The city name is a child of the list and not of group B, so it stays visible while automatic
  // location hides the manual row.
  ui_LabelLocationName = place_name_label(frame.list, -25);
  lv_obj_t *group_b = ui_setting_group_create(frame.list, 300, 40, 0, 80);
  ui_setting_row_create(group_b, -15, kGlyphLocation, "adcode set", "AdcodeSetMenu");
  auto_switch(group_a, ui_system_para.auto_location, IPlocatiing_event_cb, group_b);
  ui_page_load_screen(frame.screen);
}

void ui_AboutMenu_init(void) {
  ui_setting_frame_t frame = ui_setting_frame_create(false);
  lv_obj_t *group = ui_setting_group_create(frame.list, 300, 80, 0, -10);
  ui_setting_row_create(group, -15, kGlyphInfo, "Software Info", "SoftwareInfoMenu");
  ui_setting_row_create(group, 25, kGlyphInfo, "Legal Info", "LegalInfoMenu");
  ui_page_load_screen(frame.screen);
}

void ui_TimeSetMenu_init(void) {
  const std::string options[3] = {app_setting_roller_options(0, 24, 2), app_setting_roller_options(0, 60, 2),
                                  app_setting_roller_options(0, 60, 2)};
  // Both rollers start at 0, so the entry index equals the hour or minute, and the confirm
  // callback needs no offset.
  const uint32_t selected[3] = {app_setting_roller_index(ui_system_para.hour, 0, 24),
                                app_setting_roller_index(ui_system_para.minute, 0, 60), 0};
  three_rollers(options, selected, time_set_confirm_cb);
}

void ui_DateSetMenu_init(void) {
  // The years run from 2025 to 2040. The day roller offers 31 entries whatever the month, and
  // app_setting_date_set refuses a date that does not exist.
  const std::string options[3] = {app_setting_roller_options(APP_SETTING_FIRST_YEAR, APP_SETTING_YEARS, 4),
                                  app_setting_roller_options(1, 12, 2), app_setting_roller_options(1, 31, 2)};
  // The index is the distance from the roller's first number: a stored month of 8 selects entry 7.
  // A year outside the range selects the nearest end.
  const uint32_t selected[3] = {
      app_setting_roller_index(ui_system_para.year, APP_SETTING_FIRST_YEAR, APP_SETTING_YEARS),
      app_setting_roller_index(ui_system_para.month, 1, 12), app_setting_roller_index(ui_system_para.day, 1, 31)};
  three_rollers(options, selected, date_set_confirm_cb);
}

void ui_AdcodeSetMenu_init(void) {
  ui_setting_frame_t frame = ui_setting_frame_create(false);
  lv_obj_t *group = ui_setting_group_create(frame.list, 305, 105, 0, -10);
  const std::string digits = app_setting_roller_options(0, 10, 1);
  for (int32_t x : kAdcodeRollerX) {
    lv_obj_t *roller = ui_setting_roller_create(group, digits.c_str(), 0, 40, 90);
    lv_obj_align(roller, LV_ALIGN_LEFT_MID, x, 0);
  }
  // Runs after the loop because it looks the rollers up as children 0 to 5; until then they all
  // show 0.
  show_adcode(group, ui_system_para.location.adcode);
  ui_setting_set_button_create(frame.list, adcode_set_confirm_cb, group);
  // Placed on the list and not in the group, whose children must stay the six rollers.
  ui_LabelLocationName2 = place_name_label(frame.list, 25);
  ui_page_load_screen(frame.screen);
}

void ui_SoftWareInfoMenu_init(void) { info_page("this Software version is V1.1\n\n\n\n\n"); }

void ui_LegalInfoMenu_init(void) { info_page("legal info: ..."); }

void ui_CommonMenu_deinit(void) {}
void ui_TimeDateMenu_deinit(void) {}
void ui_LocationMenu_deinit(void) {}
void ui_AboutMenu_deinit(void) {}
void ui_TimeSetMenu_deinit(void) {}
void ui_DateSetMenu_deinit(void) {}
void ui_AdcodeSetMenu_deinit(void) {}
void ui_SoftWareInfoMenu_deinit(void) {}
void ui_LegalInfoMenu_deinit(void) {}

void light_slider_event_cb(lv_event_t *e) { ui_page_set_brightness(lv_slider_get_value(lv_event_get_target_obj(e))); }

void sound_slider_event_cb(lv_event_t *e) { ui_page_set_sound(lv_slider_get_value(lv_event_get_target_obj(e))); }

// The record takes the switch position before the time is fetched, and keeps it if the fetch
// fails; the user then sees the error note. Switching off changes the flag and shows the manual
// rows, with no message.
void AutoTime_event_cb(lv_event_t *e) {
  int on = switch_turned(e);
  if (on < 0) return;
  ui_system_para.auto_time = static_cast<uint8_t>(on);
  if (on) show(app_setting_auto_time());
}

void IPlocatiing_event_cb(lv_event_t *e) {
  int on = switch_turned(e);
  if (on < 0) return;
  ui_system_para.auto_location = static_cast<uint8_t>(on);
  // Switching off needs no lookup, and the location found last stays in the record.
  if (!on) return;
  app_setting_note_t note = app_setting_auto_location();
  // The label is rewritten only after a successful lookup, so on failure it goes on showing the
  // earlier city.
  if (note.ok) lv_label_set_text(ui_LabelLocationName, ui_system_para.location.city);
  show(note);
}

void time_set_confirm_cb(lv_event_t *e) {
  auto *group = static_cast<lv_obj_t *>(lv_event_get_user_data(e));
  show(app_setting_time_set(static_cast<int>(roller_value(group, 0)), static_cast<int>(roller_value(group, 1))));
}

void date_set_confirm_cb(lv_event_t *e) {
  auto *group = static_cast<lv_obj_t *>(lv_event_get_user_data(e));
  // Entries count from 0 while years start at 2025 and months and days at 1, so each gets its
  // first number added back. Entries 1, 4 and 9 give the year 2026, month 5, day 10.
  show(app_setting_date_set(APP_SETTING_FIRST_YEAR + static_cast<int>(roller_value(group, 0)),
                            1 + static_cast<int>(roller_value(group, 1)),
                            1 + static_cast<int>(roller_value(group, 2))));
}

void adcode_set_confirm_cb(lv_event_t *e) {
  auto *group = static_cast<lv_obj_t *>(lv_event_get_user_data(e));
  uint32_t digits[APP_SETTING_ADCODE_DIGITS];
  // The roller order is the digit order, so the leftmost roller gives the first character of the
  // code.
  for (int i = 0; i < APP_SETTING_ADCODE_DIGITS; ++i) digits[i] = roller_value(group, i);
  app_setting_note_t note = app_setting_adcode_set(digits);
  if (note.ok) {
    lv_label_set_text(ui_LabelLocationName2, ui_system_para.location.city);
  } else {
    // The rollers show the code the record keeps.
    show_adcode(group, ui_system_para.location.adcode);
  }
  // The message comes last, when the label or the rollers already match the record.
  show(note);
}
