// The calendar page: today and the month shown from the clock, the day
// names, the lunar names of Chinese mode, the scrolling screen and the
// swipes back.
#include <string>
#include <vector>

#include "page_fixture.h"
#include "ui_assets.h"

namespace {

using page_test::PageFixture;

class Calendar : public PageFixture {
 protected:
  // Start-up sets the clock from the parameter file; the test's date comes after.
  void open(int year = 2025, int month = 1, int day = 1, int hour = 12, int minute = 0) {
    start();
    reopen(year, month, day, hour, minute);
  }
  // Sets the clock and opens the page again.
  void reopen(int year, int month, int day, int hour = 12, int minute = 0) {
    set_clock(year, month, day, hour, minute, 0);
    open_page("CalendarPage");
    ASSERT_EQ("CalendarPage", current_page());
    calendar = find([](lv_obj_t *o) { return lv_obj_check_type(o, &lv_calendar_class); });
    ASSERT_NE(nullptr, calendar);
  }
  // Every cell text of the calendar's button matrix (day names first).
  std::vector<std::string> cells() {
    std::vector<std::string> out;
    lv_obj_t *m = lv_calendar_get_btnmatrix(calendar);
    for (uint32_t i = 0; i < 7 * 7; ++i) {
      const char *t = lv_buttonmatrix_get_button_text(m, i);
      out.push_back(t ? t : "");
    }
    return out;
  }
  bool has_cell(const std::string &text) {
    for (const std::string &c : cells())
      if (c == text) return true;
    return false;
  }
  lv_obj_t *year_dropdown() {
    lv_obj_t *header = find([](lv_obj_t *o) { return lv_obj_check_type(o, &lv_calendar_header_dropdown_class); });
    return header ? lv_obj_get_child(header, 0) : nullptr;
  }
  std::string selected_year() {
    char buf[8] = "";
    lv_dropdown_get_selected_str(year_dropdown(), buf, sizeof(buf));
    return buf;
  }
  // Opens the year list and taps the row of `year`, as a finger would.
  void pick_year(int year) {
    lv_obj_t *dd = year_dropdown();
    tap(dd);
    lv_obj_t *list = lv_dropdown_get_list(dd);
    ASSERT_NE(nullptr, list);
    const int32_t row = lv_dropdown_get_option_index(dd, std::to_string(year).c_str());
    ASSERT_GE(row, 0) << year << " is not in the list";
    const lv_font_t *font = lv_obj_get_style_text_font(list, LV_PART_MAIN);
    const int32_t line = lv_font_get_line_height(font);
    const int32_t pitch = line + lv_obj_get_style_text_line_space(list, LV_PART_MAIN);
    lv_obj_scroll_to_y(list, row * pitch, LV_ANIM_OFF);
    lv_obj_update_layout(list);
    lv_area_t la;
    lv_obj_get_coords(lv_obj_get_child(list, 0), &la);
    tap(la.x1 + 10, la.y1 + row * pitch + line / 2);
    run(50);
  }
  lv_obj_t *calendar = nullptr;
};

TEST_F(Calendar, OpensOnTodaysMonthInChineseMode) {
  open(2025, 1, 29, 9, 30);
  const lv_calendar_date_t *today = lv_calendar_get_today_date(calendar);
  EXPECT_EQ(2025, today->year);
  EXPECT_EQ(1, today->month);
  EXPECT_EQ(29, today->day);
  const lv_calendar_date_t *shown = lv_calendar_get_showed_date(calendar);
  EXPECT_EQ(2025, shown->year);
  EXPECT_EQ(1, shown->month);

  std::vector<std::string> c = cells();
  EXPECT_EQ((std::vector<std::string>{"日", "一", "二", "三", "四", "五", "六"}),
            std::vector<std::string>(c.begin(), c.begin() + 7));
  // Each day with its lunar name: New Year's Day, the Spring Festival on
  // the 29th, and the lunar day on the 30th (the second of the first month).
  EXPECT_TRUE(has_cell("1\n元旦"));
  EXPECT_TRUE(has_cell("29\n春节"));
  EXPECT_TRUE(has_cell("30\n初二"));
  EXPECT_EQ(&ui_font_heiti14, lv_obj_get_style_text_font(calendar, 0));

  lv_area_t a;
  lv_obj_get_coords(calendar, &a);
  EXPECT_EQ(320, lv_area_get_width(&a));
  EXPECT_EQ(320, lv_area_get_height(&a));
  EXPECT_EQ(0, a.y1);
  save_png("calendar_2025_01");
}

TEST_F(Calendar, YearListHoldsTheClocksYearAndPicksIt) {
  open();
  // Years a set clock reaches: the never-set board, this year, SNTP's last.
  for (int year : {1970, 2106, 2026}) {
    SCOPED_TRACE(year);
    swipe(LV_DIR_RIGHT);
    reopen(year, 3, 15);
    EXPECT_EQ(std::to_string(year), selected_year());
    EXPECT_EQ(year, static_cast<int>(lv_calendar_get_showed_date(calendar)->year));
  }
  const std::string opts = lv_dropdown_get_options(year_dropdown());
  EXPECT_EQ("2106\n2105", opts.substr(0, 9));
  EXPECT_EQ("1971\n1970", opts.substr(opts.size() - 9));

  pick_year(2025);
  EXPECT_EQ(2025, static_cast<int>(lv_calendar_get_showed_date(calendar)->year));
  EXPECT_EQ(3, static_cast<int>(lv_calendar_get_showed_date(calendar)->month));
  EXPECT_EQ("2025", selected_year());
  pick_year(2026);
  EXPECT_EQ(2026, static_cast<int>(lv_calendar_get_showed_date(calendar)->year));
  EXPECT_EQ("2026", selected_year());
  save_png("calendar_2026_03");
}

TEST_F(Calendar, TodayFollowsTheClockAtEachOpening) {
  open(2024, 2, 29, 23, 59);
  EXPECT_EQ(29, lv_calendar_get_today_date(calendar)->day);
  EXPECT_EQ(2, lv_calendar_get_showed_date(calendar)->month);
  swipe(LV_DIR_RIGHT);
  ASSERT_EQ("HomePage", current_page());
  reopen(2024, 3, 1, 0, 0);
  EXPECT_EQ(3, lv_calendar_get_showed_date(calendar)->month);
  EXPECT_EQ(1, lv_calendar_get_today_date(calendar)->day);
}

TEST_F(Calendar, VerticalDragScrollsAndSidewaysSwipesGoBack) {
  open();
  lv_obj_t *screen = lv_screen_active();
  EXPECT_EQ(0, lv_obj_get_scroll_y(screen));
  drag(160, 200, 160, 80, 400);
  run(600);
  EXPECT_GT(lv_obj_get_scroll_y(screen), 0);
  EXPECT_EQ("CalendarPage", current_page());
  save_png("calendar_scrolled");
  swipe(LV_DIR_LEFT);
  EXPECT_EQ("HomePage", current_page());
  open_page("CalendarPage");
  swipe(LV_DIR_RIGHT);
  EXPECT_EQ("HomePage", current_page());
}

}  // namespace
