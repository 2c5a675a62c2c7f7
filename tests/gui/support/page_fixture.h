// In-process fixture for desktop pages: the real start-up (ui_init) in a
// working directory of its own, on a headless 320 x 240 display with a
// scripted touch pointer and a tick the test advances by hand, so that a
// 5-minute refresh or a change of day takes no real time. Every redirect
// setting points at loopback or the working directory.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "ui.h"
#include "widget_harness.h"

namespace page_test {

class PageFixture : public testing::Test {
 protected:
  // Parameter file lines replacing the defaults' ("auto_time" -> "false");
  // the fixture starts with automatic time and location off, so start-up
  // makes no query.
  std::map<std::string, std::string> parameters;

  void SetUp() override;
  void TearDown() override;

  // Starts the desktop (ui_init): the home page is shown. Call once, after
  // adjusting `parameters`.
  void start();

  // Links runtime/NAME (e.g. "model") into the working directory, as the
  // run script's working directory has it.
  void link_runtime(const std::string &name);

  // Lets `ms` milliseconds pass, running the timers.
  void run(uint32_t ms) { harness->run(ms); }
  // The same in real time, for pages that wait on threads of their own.
  void run_real(uint32_t ms);
  // Touches, with a finger's timing.
  void tap(int32_t x, int32_t y) { harness->tap(x, y); }
  void tap(lv_obj_t *obj);
  void long_press(int32_t x, int32_t y, uint32_t ms = 800);
  void drag(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t ms = 300);
  // A quick swipe across the screen's middle (or from x, y) in `dir`.
  void swipe(lv_dir_t dir);
  void swipe(lv_dir_t dir, int32_t x, int32_t y);

  // Opens a registered page through the page manager, as an icon does, and
  // lets its transition end.
  void open_page(const char *name);
  // The current page's name ("" when there is none).
  std::string current_page() const;

  // Objects of the active screen (and the top layer): the first whose test
  // holds, depth first; null when none.
  lv_obj_t *find(const std::function<bool(lv_obj_t *)> &match) const;
  lv_obj_t *find_label(const std::string &text) const;
  std::vector<lv_obj_t *> find_all(const std::function<bool(lv_obj_t *)> &match) const;
  static lv_point_t centre(lv_obj_t *obj);
  // The centre of key `index` of a button matrix whose rows each hold
  // `columns` keys of equal width (reading order), from its content area.
  static lv_point_t key_centre(lv_obj_t *matrix, uint32_t index, uint32_t columns = 4, uint32_t rows = 4);

  // The value file of a GPIO line in the fake sysfs ("x" until written).
  std::string gpio_value(int line) const;

  // Sets the wall clock the robot reads (through ROBOT_CLOCK_FILE).
  void set_clock(int year, int month, int day, int hour, int minute, int second);

  // The screen as RGB565 pixels, and kept as NAME.png in the test's build
  // folder; `cover` (both corners included) is kept black, for a figure
  // that differs run by run.
  const std::vector<uint16_t> &render() { return harness->render(); }
  uint16_t pixel(int32_t x, int32_t y) { return harness->pixel(x, y); }
  std::string save_png(const std::string &name, const lv_area_t *cover = nullptr);

  // Graphics-library log lines (Warn and above, and User) since start.
  std::vector<std::string> log;
  bool logged(const std::string &text) const;

  robot_test::TempDir dir;
  std::unique_ptr<widget_test::Harness> harness;
  // The main timer ui_init started (status LED, 5-minute refresh).
  lv_timer_t *main_timer = nullptr;

 private:
  std::string old_cwd_;
};

}  // namespace page_test
