#include "ui_CalendarPage.h"

#include "ui.h"
#include "ui_assets.h"
#include "ui_page_common.h"

namespace {

const char *day_names[7] = {"日", "一", "二", "三", "四", "五", "六"};

}  // namespace

void ui_CalendarPage_init(void) {
  // The calendar is taller than the screen: the screen scrolls vertically.
  lv_obj_t *screen = lv_obj_create(nullptr);

  lv_obj_t *calendar = lv_calendar_create(screen);
  lv_obj_set_size(calendar, 320, 320);
  lv_obj_align(calendar, LV_ALIGN_TOP_MID, 0, 0);

  int year = 0, month = 0, day = 0;
  sys_get_time(&year, &month, &day, nullptr, nullptr, nullptr);
  lv_calendar_set_today_date(calendar, static_cast<uint32_t>(year), static_cast<uint32_t>(month),
                             static_cast<uint32_t>(day));
  lv_calendar_set_showed_date(calendar, static_cast<uint32_t>(year), static_cast<uint32_t>(month));

  lv_calendar_set_day_names(calendar, day_names);
  lv_calendar_set_chinese_mode(calendar, true);
  lv_obj_set_style_text_font(calendar, &ui_font_heiti14, 0);

  lv_obj_t *header = lv_calendar_header_dropdown_create(calendar);
  lv_obj_set_style_text_font(header, &lv_font_montserrat_14, 0);

  lv_obj_add_event_cb(screen, ui_page_swipe_back_cb, LV_EVENT_GESTURE, nullptr);
  ui_page_load_screen(screen);
}

void ui_CalendarPage_deinit(void) {}
