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

TEST_F(Calendar, TodayFollowsTheClockAtEachOpening) {
  open(2024, 2, 29, 23, 59);
  EXPECT_EQ(29, lv_calendar_get_today_date(calendar)->day);
  EXPECT_EQ(2, lv_calendar_get_showed_date(calendar)->month);
  swipe(LV_DIR_RIGHT);
  ASSERT_EQ("HomePage", current_page());
  set_clock(2024, 3, 1, 0, 0, 30);
  open_page("CalendarPage");
  calendar = find([](lv_obj_t *o) { return lv_obj_check_type(o, &lv_calendar_class); });
  ASSERT_NE(nullptr, calendar);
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
