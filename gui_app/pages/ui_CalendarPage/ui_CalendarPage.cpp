#include "ui_CalendarPage.h"

#include <algorithm>
#include <string>

#include "ui.h"
#include "ui_assets.h"
#include "ui_page_common.h"

namespace {

const char *day_names[7] = {"日", "一", "二", "三", "四", "五", "六"};

// The years the clock can show, newest first. The clock starts from 1970 (a
// board whose clock was never set shows it; setting the time refuses earlier
// years), and SNTP's 32-bit second count, read past its 2036 wrap, ends in
// February 2106; the time settings only set years in between. A clock outside
// them all the same still finds its year in the list.
constexpr int kFirstYear = 2106;
constexpr int kLastYear = 1970;

std::string year_list(int year) {
  const int first = std::max(kFirstYear, year);
  std::string list;
  for (int y = first; y >= std::min(kLastYear, year); --y) {
    if (y != first) list += '\n';
    list += std::to_string(y);
  }
  return list;
}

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
  lv_calendar_header_dropdown_set_year_list(calendar, year_list(year).c_str());
  // The new list's selection follows the shown date once it is shown again.
  lv_calendar_set_showed_date(calendar, static_cast<uint32_t>(year), static_cast<uint32_t>(month));

  lv_obj_add_event_cb(screen, ui_page_swipe_back_cb, LV_EVENT_GESTURE, nullptr);
  ui_page_load_screen(screen);
}

void ui_CalendarPage_deinit(void) {}
