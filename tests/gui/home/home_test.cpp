// The home page in-process, where a run of the robot would take minutes or
// cannot look inside: every icon opens its page by name, the clock label
// and the record follow the clock within one 5 s tick, the network icon
// follows the probe's flag, and the drag bar stays on the screen.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "page_fixture.h"
#include "ui_HomePage/ui_HomePage.h"

namespace {

using page_test::PageFixture;

class Home : public PageFixture {
 protected:
  // The icon page shown is kept for the life of the process; each test
  // starts on the first.
  void SetUp() override {
    PageFixture::SetUp();
    ui_desktop_data.current_page = 0;
  }
  // The icon button at a cell of the icon container.
  lv_obj_t *icon(int32_t x, int32_t y) {
    return find([&](lv_obj_t *o) {
      return lv_obj_check_type(o, &lv_button_class) && lv_obj_get_width(lv_obj_get_parent(o)) == 640 &&
             lv_obj_get_x_aligned(o) == x && lv_obj_get_y_aligned(o) == y;
    });
  }
  lv_obj_t *clock_label() { return lv_obj_get_child(lv_screen_active(), 1); }
  lv_obj_t *drag_bar() {
    return find([](lv_obj_t *o) { return lv_obj_get_width(o) == 320 && lv_obj_get_height(o) == 30; });
  }
  std::string clock_text() { return lv_label_get_text(clock_label()); }
};

struct IconCase {
  int icon_page;
  int32_t x, y;
  const char *page;
  bool registered;
};

const IconCase kIcons[] = {
    {0, 15, -45, "SettingPage", true},    {0, 110, -45, "WeatherPage", true}, {0, 205, -45, "CalendarPage", true},
    {0, 15, 55, "MemoPage", false},       {0, 110, 55, "GameMuyuPage", true}, {0, 205, 55, "Game2048Page", true},
    {1, 335, -45, "ChatBotPage", true},   {1, 430, -45, "CameraPage", false}, {1, 525, -45, "YOLOPage", true},
    {1, 335, 55, "GameMemoryPage", true}, {1, 430, 55, "DrawPage", true},     {1, 525, 55, "CalculatorPage", true},
};

TEST_F(Home, EveryIconOpensItsPageByName) {
  start();
  for (const IconCase &c : kIcons) {
    SCOPED_TRACE(c.page);
    if (ui_desktop_data.current_page != c.icon_page) swipe(c.icon_page ? LV_DIR_LEFT : LV_DIR_RIGHT);
    ASSERT_EQ(c.icon_page, ui_desktop_data.current_page);
    lv_obj_t *btn = icon(c.x, c.y);
    ASSERT_NE(nullptr, btn);
    log.clear();
    tap(btn);
    run(200);
    if (!c.registered) {
      EXPECT_EQ("HomePage", current_page());
      EXPECT_TRUE(logged(std::string("Page with name '") + c.page + "' not found."));
      continue;
    }
    EXPECT_EQ(c.page, current_page());
    // A page may report with a box (the camera finds no model here); the
    // user closes it before going back.
    if (mbox_exist) {
      lv_msgbox_close(current_mbox);
      mbox_exist = 0;
    }
    lv_lib_pm_OpenPrePage(&page_manager);
    run(200);
    ASSERT_EQ("HomePage", current_page());
    // Back on the icon page it was left from.
    EXPECT_EQ(c.icon_page, ui_desktop_data.current_page);
    EXPECT_EQ(-320 * c.icon_page, lv_obj_get_x_aligned(lv_obj_get_child(lv_screen_active(), 0)));
  }
}

// While the icon pages slide, a tap on an icon and a second swipe do
// nothing: the slide ends on the icon page it set out for. Here the touch is
// read every 5 ms, as a fast touch controller is, so that a whole tap or
// swipe fits into the 100 ms slide.
TEST_F(Home, TouchesDuringTheSlideDoNothing) {
  start();
  lv_timer_set_period(lv_indev_get_read_timer(lv_indev_get_next(nullptr)), 5);
  lv_obj_t *container = lv_obj_get_child(lv_screen_active(), 0);
  widget_test::Pointer &finger = widget_test::Harness::pointer();
  // A stroke of the finger from `from`, `step` every 5 ms while `more`
  // holds, then lifted for 10 ms.
  auto stroke = [&](lv_point_t from, int32_t step, const std::function<bool(int)> &more) {
    finger.point = from;
    finger.pressed = true;
    run(5);
    for (int i = 0; more(i); ++i) {
      finger.point.x += step;
      run(5);
    }
    finger.pressed = false;
    run(10);
  };
  auto swipe_right = [&] { stroke({70, 120}, 20, [](int i) { return i < 8; }); };
  struct During {
    const char *what;
    std::function<void()> touch;
  };
  const During cases[] = {
      {"a tap on the icon in the middle",
       [&] {
         lv_obj_t *middle = nullptr;
         for (lv_obj_t *b : find_all([&](lv_obj_t *o) { return lv_obj_get_parent(o) == container; }))
           if (!middle || std::abs(centre(b).x - 160) < std::abs(centre(middle).x - 160)) middle = b;
         stroke(centre(middle), 0, [](int i) { return i < 1; });
       }},
      {"a swipe back", [&] { swipe_right(); }},
  };
  for (const During &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(0, ui_desktop_data.current_page);
    // A left swipe, the finger lifted as soon as the slide starts.
    stroke({250, 120}, -10, [](int i) { return i < 40 && !ui_desktop_data.animating; });
    ASSERT_EQ(1, ui_desktop_data.animating);
    c.touch();
    ASSERT_EQ(1, ui_desktop_data.animating) << "the touch came after the slide";
    run(300);
    EXPECT_EQ("HomePage", current_page());
    EXPECT_EQ(1, ui_desktop_data.current_page);
    EXPECT_EQ(-320, lv_obj_get_x_aligned(container));
    swipe_right();
    run(300);
  }
}

TEST_F(Home, ClockAndRecordFollowTheTimeWithinOneTick) {
  start();
  // The main timer's refresh would set the clock back to the record's
  // minute (manual time); this is about the home page's own tick.
  lv_timer_pause(main_timer);
  set_clock(2025, 3, 4, 10, 20, 30);
  open_page("HomePage");
  EXPECT_EQ("10:20", clock_text());
  EXPECT_EQ(20u, ui_system_para.minute);

  set_clock(2025, 3, 4, 10, 21, 2);
  run(5000);
  EXPECT_EQ("10:21", clock_text());
  EXPECT_EQ(21u, ui_system_para.minute);

  // Other code wrote the minute into the record meanwhile: the label still
  // follows the time it shows, not the record.
  ui_system_para.minute = 22;
  set_clock(2025, 3, 4, 10, 22, 1);
  run(5000);
  EXPECT_EQ("10:22", clock_text());

  // Past midnight the date follows too.
  set_clock(2025, 3, 4, 23, 59, 59);
  run(5000);
  set_clock(2025, 3, 5, 0, 0, 3);
  run(5000);
  EXPECT_EQ("00:00", clock_text());
  EXPECT_EQ(5, ui_system_para.day);
  EXPECT_EQ(0u, ui_system_para.hour);
  save_png("home_clock");
}

TEST_F(Home, NetworkIconFollowsTheFlag) {
  start();
  // The flag is set here, not by the main timer's probe.
  lv_timer_pause(main_timer);
  ASSERT_EQ(0, ui_system_para.wifi_connected);
  EXPECT_TRUE(lv_obj_has_flag(ui_WifiLabel, LV_OBJ_FLAG_HIDDEN));
  EXPECT_FALSE(lv_obj_has_flag(ui_NoWifiLabel, LV_OBJ_FLAG_HIDDEN));
  for (uint8_t flag : {1, 0, 1}) {
    ui_system_para.wifi_connected = flag;
    run(5000);
    EXPECT_EQ(flag == 0, lv_obj_has_flag(ui_WifiLabel, LV_OBJ_FLAG_HIDDEN));
    EXPECT_EQ(flag != 0, lv_obj_has_flag(ui_NoWifiLabel, LV_OBJ_FLAG_HIDDEN));
  }
  save_png("home_network");
}

TEST_F(Home, DragBarStaysOnTheScreen) {
  start();
  lv_obj_t *bar = drag_bar();
  ASSERT_NE(nullptr, bar);
  // Open the panel, then pull the bar on to the bottom edge: it stops with
  // its whole height on the screen, so it can still be taken to close.
  drag(160, 15, 160, 120);
  ASSERT_EQ(1, ui_desktop_data.panel_open);
  ASSERT_EQ(210, lv_obj_get_y_aligned(bar));
  drag(160, 225, 160, 239);
  EXPECT_EQ(210, lv_obj_get_y_aligned(bar));
  EXPECT_EQ(1, ui_desktop_data.panel_open);
  // Up past the top edge: held at 0, the panel closes.
  drag(160, 225, 160, 0, 100);
  EXPECT_EQ(0, lv_obj_get_y_aligned(bar));
  EXPECT_EQ(0, ui_desktop_data.panel_open);
  lv_area_t a;
  lv_obj_get_coords(bar, &a);
  EXPECT_EQ(0, a.y1);
}

}  // namespace
