/*
 * Runs the desktop inside the test process and feeds it touches and time by hand. SetUp moves into
 * a private directory and fills in parameters, which a test may still change; start then writes
 * the parameter file, builds the harness and calls ui_init. Gestures set the harness's pointer and
 * call run, as the desktop reads it only when time passes. TearDown clears process-wide state so
 * the next test can start again.
 */
#include "page_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "rgb565_png.h"

namespace page_test {

namespace {

// The print callback takes no user pointer, so the running fixture's log is reached through this
// global. While it is null, lines go to stdout only.
std::vector<std::string> *g_log = nullptr;

void log_cb(lv_log_level_t level, const char *buf) {
  if (g_log && (level >= LV_LOG_LEVEL_WARN || level == LV_LOG_LEVEL_USER)) g_log->push_back(buf);
  std::fputs(buf, stdout);
}

void collect(lv_obj_t *obj, const std::function<bool(lv_obj_t *)> &match, std::vector<lv_obj_t *> &out,
             bool first_only) {
  // Parents come before their children. With first_only, the walk stops as soon as out holds one
  // object.
  if (!obj || (first_only && !out.empty())) return;
  if (match(obj)) {
    out.push_back(obj);
    if (first_only) return;
  }
  for (uint32_t i = 0; i < lv_obj_get_child_count(obj); ++i)
    collect(lv_obj_get_child(obj, static_cast<int32_t>(i)), match, out, first_only);
}

}  // namespace

void PageFixture::SetUp() {
  robot_test::set_safe_environment(dir.path());
  // A fixed zone makes local times the same on each machine; tzset makes the process take up the
  // new TZ.
  setenv("TZ", "UTC", 1);
  tzset();
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
  old_cwd_ = cwd;
  std::filesystem::copy_file(ROBOT_TEST_RUNTIME "/gaode_adcode.json", dir.file("gaode_adcode.json"));
  ASSERT_EQ(0, chdir(dir.path().c_str()));
  robot_test::make_fake_sysfs(dir.path());
  // No query at start-up, and a chat server on loopback where nothing listens.
  parameters = {{"auto_time", "false"},
                {"auto_location", "false"},
                {"AIChat_server_url", "127.0.0.1"},
                {"AIChat_server_port", "9"}};
}

void PageFixture::start() {
  ui_system_para_t defaults;
  sys_set_default_parameters(&defaults);
  ASSERT_EQ(0, sys_save_system_parameters(sys_config_path, &defaults));
  std::string text = robot_test::read_file(sys_config_path), out;
  size_t pos = 0;
  // Swaps whole lines by the key before the "=": with auto_time set to "false" in parameters, that
  // line becomes auto_time=false. Only keys that the default file has take effect; others are
  // dropped silently.
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end - pos);
    auto it = parameters.find(line.substr(0, line.find('=')));
    out += (it == parameters.end() ? line : it->first + "=" + it->second) + "\n";
    pos = end + 1;
  }
  robot_test::write_file(sys_config_path, out);

  harness.reset(new widget_test::Harness());
  // In place before ui_init, so that warnings from start-up are logged too.
  g_log = &log;
  lv_log_register_print_cb(log_cb);
  // An earlier test in this process may have left values in this global record.
  std::memset(&ui_system_para, 0, sizeof(ui_system_para));
  main_timer = ui_init();
  run(200);
}

void PageFixture::TearDown() {
  // The page shown is left as on any page change: what it started outside
  // the graphics library (the camera, the chat client) stops.
  if (harness) {
    lv_lib_pm_page_t *current = lv_lib_pm_GetCurrentPage(&page_manager);
    if (current && current->deinit) current->deinit();
  }
  harness.reset();  // lv_deinit: screens, timers and animations go
  // Cleared only after the harness goes, so lines printed during lv_deinit are still kept, and
  // before log itself is destroyed.
  g_log = nullptr;
  // The message box went with the top layer.
  current_mbox = nullptr;
  mbox_exist = 0;
  // The page records are the page manager's for the life of a process; a
  // test gives them back so the next start-up registers afresh.
  for (uint8_t i = 0; i < page_manager.page_count && i < LV_LIB_PM_MAX_PAGES; ++i) {
    if (!page_manager.pages[i]) continue;
    std::free(page_manager.pages[i]->name);
    std::free(page_manager.pages[i]);
  }
  lv_lib_stack_destroy(&page_manager.stack);
  std::memset(&page_manager, 0, sizeof(page_manager));
  ASSERT_EQ(0, chdir(old_cwd_.c_str()));
}

void PageFixture::link_runtime(const std::string &name) {
  // Throws if the name is already there, as gaode_adcode.json is after SetUp.
  std::filesystem::create_symlink(ROBOT_TEST_RUNTIME "/" + name, dir.file(name));
}

void PageFixture::run_real(uint32_t ms) {
  // Goes in steps of 5 ms, rounded up: 12 ms takes three steps, 15 ms.
  for (uint32_t t = 0; t < ms; t += 5) {
    usleep(5000);
    run(5);
  }
}

std::string PageFixture::gpio_value(int line) const {
  return robot_test::read_file(dir.file("fsroot/sys/class/gpio/gpio" + std::to_string(line) + "/value"));
}

void PageFixture::tap(lv_obj_t *obj) {
  lv_point_t c = centre(obj);
  tap(c.x, c.y);
}

void PageFixture::long_press(int32_t x, int32_t y, uint32_t ms) {
  harness->press(x, y);
  run(ms);
  harness->release();
}

void PageFixture::drag(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t ms) {
  harness->press(x1, y1);
  // The default 300 ms gives 30 steps. Under 10 ms there is still one, which avoids a division by
  // zero.
  uint32_t steps = ms / 10 ? ms / 10 : 1;
  for (uint32_t i = 1; i <= steps; ++i) {
    // The casts keep the sum signed, as a move left or up has a negative distance. From x 100 to
    // 40 in 30 steps, step 15 lands on 70.
    widget_test::Harness::pointer().point = {x1 + (x2 - x1) * static_cast<int32_t>(i) / static_cast<int32_t>(steps),
                                             y1 + (y2 - y1) * static_cast<int32_t>(i) / static_cast<int32_t>(steps)};
    run(10);
  }
  // The finger rests at the end for a reading of the pointer before it lifts.
  run(40);
  harness->release();
}

void PageFixture::swipe(lv_dir_t dir) { swipe(dir, 160, 120); }

void PageFixture::swipe(lv_dir_t dir, int32_t x, int32_t y) {
  // From the default start of 160, 120 a swipe ends at x 40 or 280, or at y 20 or 220, inside the
  // 320 x 240 screen.
  int32_t dx = dir == LV_DIR_LEFT ? -120 : dir == LV_DIR_RIGHT ? 120 : 0;
  int32_t dy = dir == LV_DIR_TOP ? -100 : dir == LV_DIR_BOTTOM ? 100 : 0;
  // 120 ms of movement: several reads of the pointer see it move.
  harness->press(x, y);
  for (int i = 1; i <= 12; ++i) {
    widget_test::Harness::pointer().point = {x + dx * i / 12, y + dy * i / 12};
    run(10);
  }
  harness->release();
  run(200);
}

void PageFixture::open_page(const char *name) {
  lv_lib_pm_OpenPage(&page_manager, nullptr, name);
  run(200);
}

std::string PageFixture::current_page() const {
  lv_lib_pm_page_t *p = lv_lib_pm_GetCurrentPage(&page_manager);
  return p && p->name ? p->name : "";
}

std::vector<lv_obj_t *> PageFixture::find_all(const std::function<bool(lv_obj_t *)> &match) const {
  std::vector<lv_obj_t *> out;
  collect(lv_screen_active(), match, out, false);
  collect(lv_layer_top(), match, out, false);
  return out;
}

lv_obj_t *PageFixture::find(const std::function<bool(lv_obj_t *)> &match) const {
  std::vector<lv_obj_t *> out;
  collect(lv_screen_active(), match, out, true);
  if (out.empty()) collect(lv_layer_top(), match, out, true);
  return out.empty() ? nullptr : out.front();
}

lv_obj_t *PageFixture::find_label(const std::string &text) const {
  // The class check comes first, so lv_label_get_text is called on labels only. The whole text
  // must match.
  return find([&](lv_obj_t *o) { return lv_obj_check_type(o, &lv_label_class) && text == lv_label_get_text(o); });
}

lv_point_t PageFixture::centre(lv_obj_t *obj) { return widget_test::centre(obj); }

lv_point_t PageFixture::key_centre(lv_obj_t *matrix, uint32_t index, uint32_t columns, uint32_t rows) {
  lv_obj_update_layout(matrix);
  lv_area_t a;
  lv_obj_get_content_coords(matrix, &a);
  int32_t col = static_cast<int32_t>(index % columns), row = static_cast<int32_t>(index / columns);
  int32_t w = a.x2 - a.x1 + 1, h = a.y2 - a.y1 + 1;
  // The centre lies half a key past the column's left edge; multiplying before dividing loses less
  // to rounding. With x1 0, w 320 and 4 columns, index 5 is column 1 of row 1, and x is 3 * 320 /
  // 8 = 120.
  return {a.x1 + (2 * col + 1) * w / (2 * static_cast<int32_t>(columns)),
          a.y1 + (2 * row + 1) * h / (2 * static_cast<int32_t>(rows))};
}

void PageFixture::set_clock(int year, int month, int day, int hour, int minute, int second) {
  ASSERT_EQ(0, sys_set_time(year, month, day, hour, minute, second));
}

std::string PageFixture::save_png(const std::string &name, const lv_area_t *cover) {
  // Beside the test program in the build tree, wherever it was started from.
  std::string path = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/" + name + ".png";
  // A copy, so blacking out cover leaves the harness's pixels alone. The limits are clamped to the
  // screen: an x2 of 400 becomes 319.
  std::vector<uint16_t> px = render();
  if (cover)
    for (int32_t y = std::max<int32_t>(cover->y1, 0); y <= std::min<int32_t>(cover->y2, widget_test::Harness::kH - 1); ++y)
      for (int32_t x = std::max<int32_t>(cover->x1, 0); x <= std::min<int32_t>(cover->x2, widget_test::Harness::kW - 1); ++x)
        px[static_cast<size_t>(y) * widget_test::Harness::kW + x] = 0;
  EXPECT_TRUE(rgb565_write_png(path.c_str(), px.data(), widget_test::Harness::kW, widget_test::Harness::kH,
                               widget_test::Harness::kW))
      << path;
  return path;
}

bool PageFixture::logged(const std::string &text) const {
  for (const std::string &l : log)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace page_test
