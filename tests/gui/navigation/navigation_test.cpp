// Navigation between the desktop's pages: each page opens from the home page
// through the page manager and goes back with its own gesture, and a swipe
// never also clicks what lies under the finger.
#include <string>

#include "page_fixture.h"

namespace {

using page_test::PageFixture;

class Navigation : public PageFixture {};

struct BackCase {
  const char *page;
  lv_dir_t swipe;                // the swipe that goes back, or LV_DIR_NONE
  const char *button = nullptr;  // else the label of the button that does
  bool long_press = false;       // by a long press rather than a tap
};

// How each page goes back to the home page.
const BackCase kBack[] = {
    {"SettingPage", LV_DIR_LEFT},    {"WeatherPage", LV_DIR_LEFT},     {"WeatherPage", LV_DIR_RIGHT},
    {"CalendarPage", LV_DIR_RIGHT},  {"GameMuyuPage", LV_DIR_LEFT},    {"Game2048Page", LV_DIR_NONE, "Back", true},
    {"ChatBotPage", LV_DIR_RIGHT},   {"YOLOPage", LV_DIR_LEFT},        {"GameMemoryPage", LV_DIR_RIGHT},
    {"DrawPage", LV_DIR_LEFT},       {"CalculatorPage", LV_DIR_RIGHT}, {"CalculatorPage", LV_DIR_LEFT},
    {"GameMuyuPage", LV_DIR_RIGHT},  {"GameMemoryPage", LV_DIR_LEFT},
};

TEST_F(Navigation, EveryPageOpensFromHomeAndGoesBack) {
  start();
  ASSERT_EQ("HomePage", current_page());
  for (const BackCase &c : kBack) {
    SCOPED_TRACE(std::string(c.page) + (c.button ? " button" : c.swipe == LV_DIR_LEFT ? " left" : " right"));
    lv_obj_t *home = lv_screen_active();
    open_page(c.page);
    ASSERT_EQ(c.page, current_page());
    EXPECT_NE(home, lv_screen_active());
    if (c.button) {
      lv_obj_t *label = find_label(c.button);
      ASSERT_NE(nullptr, label);
      lv_point_t p = centre(lv_obj_get_parent(label));
      if (c.long_press)
        long_press(p.x, p.y);
      else
        tap(p.x, p.y);
      run(200);
    } else {
      swipe(c.swipe);
    }
    EXPECT_EQ("HomePage", current_page());
  }
  // Every visit came back: only the bottom entry of the stack is left.
  EXPECT_EQ(0, page_manager.stack.top);
  EXPECT_FALSE(logged("Page with name"));
}

TEST_F(Navigation, HomeStaysOnSwipes) {
  start();
  for (lv_dir_t d : {LV_DIR_LEFT, LV_DIR_RIGHT}) {
    swipe(d);
    EXPECT_EQ("HomePage", current_page());
  }
  EXPECT_FALSE(logged("No previous page to return to."));
}

int g_clicks = 0;

TEST_F(Navigation, SwipeStartingOnAButtonDoesNotClickIt) {
  start();
  open_page("WeatherPage");
  lv_obj_t *button = lv_button_create(lv_screen_active());
  lv_obj_set_size(button, 100, 60);
  lv_obj_align(button, LV_ALIGN_TOP_LEFT, 20, 20);
  lv_obj_add_event_cb(button, [](lv_event_t *) { ++g_clicks; }, LV_EVENT_CLICKED, nullptr);
  run(50);
  g_clicks = 0;
  tap(button);
  ASSERT_EQ(1, g_clicks) << "a tap clicks the button";

  g_clicks = 0;
  swipe(LV_DIR_RIGHT, 40, 50);
  EXPECT_EQ(0, g_clicks);
  EXPECT_EQ("HomePage", current_page());
}

void nothing(void) {}

TEST_F(Navigation, AFullPageTableIsReportedByName) {
  // Another 20 pages fill the page manager before start-up.
  for (int i = 0; i < LV_LIB_PM_MAX_PAGES; ++i) {
    std::string name = "Other" + std::to_string(i);
    ASSERT_NE(nullptr, lv_lib_pm_CreatePage(&page_manager, name.c_str(), nothing, nothing, nullptr));
  }
  start();
  EXPECT_TRUE(logged("Page 'HomePage' could not be registered."));
  EXPECT_TRUE(logged("Page 'CalculatorPage' could not be registered."));
  EXPECT_TRUE(logged("PageManager: Maximum number of pages reached."));
}

}  // namespace
