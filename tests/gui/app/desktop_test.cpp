/*
 * Runs the desktop's start-up, GPIO set-up, main timer and message box inside a temporary
 * directory. Local server processes play the time, network probe and map services, and their
 * addresses are handed over in environment variables, so a test must start them and write its
 * settings file before it runs the start-up. The outcome is then read from the captured log, the
 * files left in the directory and the global ui_system_para, which the fixture clears for each
 * test.
 */
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "test_support.h"
#include "ui.h"

using robot_test::read_file;
using robot_test::ServerProcess;
using robot_test::server_script;
using robot_test::TempDir;
using robot_test::write_file;

namespace {

// 11:25:17 in the robot's zone, UTC+8, which is why the log is expected to show hour 11.
const long long kNtpTime = 1735689600 + 3 * 3600 + 25 * 60 + 17;  // 2025-01-01 03:25:17 UTC

// The expected settings text comes from the program's own defaults and writer, in a directory of
// its own, so it follows any change to either.
std::string default_file() {
  TempDir d;
  ui_system_para_t p;
  sys_set_default_parameters(&p);
  sys_save_system_parameters(d.file("c").c_str(), &p);
  return read_file(d.file("c"));
}

// The desktop start-up in a working directory of its own, with the
// district table and the fake file-system tree.
class Desktop : public testing::Test {
 protected:
  void SetUp() override {
    robot_test::set_safe_environment(dir.path());
    sys_set_time_zone();  // as the robot's main does first
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
    old_cwd = cwd;
    std::filesystem::copy_file(ROBOT_TEST_DISTRICTS, dir.file("gaode_adcode.json"));
    // The start-up finds system_para.conf relative to the working directory, so the test has to
    // move there. TearDown moves back before the TempDir member is destroyed.
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    robot_test::make_fake_sysfs(dir.path());
    // The settings are one global shared by the tests in this process; without clearing it, values
    // from an earlier test would remain.
    std::memset(&ui_system_para, 0, sizeof(ui_system_para));
    lv_init();
  }
  void TearDown() override { ASSERT_EQ(0, chdir(old_cwd.c_str())); }

  // Call before init(), which looks for the server's address. The fixture owns the process, so it
  // lives until the test is over.
  void with_ntp() {
    ntp.reset(new ServerProcess(server_script("sntp/sntp_server.py"),
                                {"--mode", "answer", "--time", std::to_string(kNtpTime)}));
    setenv("ROBOT_NTP_SERVER", ("127.0.0.1:" + std::to_string(ntp->port())).c_str(), 1);
  }
  void with_probe() {
    probe.reset(new ServerProcess(server_script("probe/probe_server.py"), {"--mode", "accept"}));
    setenv("ROBOT_PROBE_ADDR", ("127.0.0.1:" + std::to_string(probe->port())).c_str(), 1);
  }
  void with_map(const std::string &mode) {
    map.reset(new ServerProcess(server_script("map/map_server.py"), {"--dir", dir.path(), "--mode", mode}));
    setenv("ROBOT_MAP_BASE_URL", ("https://127.0.0.1:" + std::to_string(map->port())).c_str(), 1);
  }
  // The extra lines follow the complete defaults, and the later line for a key wins: an added
  // year=2024 replaces the default year.
  void write_conf(const std::string &extra) {
    write_file(dir.file("system_para.conf"), default_file() + extra);
  }
  std::string init() {
    return robot_test::capture([] { _sys_para_init(); }).out;
  }
  std::string gpio_value(int line) {
    return read_file(dir.path() + "/fsroot/sys/class/gpio/gpio" + std::to_string(line) + "/value");
  }

  TempDir dir;
  std::string old_cwd;
  std::unique_ptr<ServerProcess> ntp, probe, map;
};

// True if the first place where the text occurs has the level before it on the same line. Later
// occurrences are not looked at.
bool logged(const std::string &out, const char *level, const std::string &text) {
  size_t pos = out.find(text);
  if (pos == std::string::npos) return false;
  size_t start = out.rfind('\n', pos);
  return out.substr(start == std::string::npos ? 0 : start, pos - start).find(level) != std::string::npos;
}

}  // namespace

TEST_F(Desktop, FirstStartWritesTheDefaultsAndTakesTheTimeFromNtp) {
  with_ntp();
  with_probe();
  std::string out = init();
  EXPECT_TRUE(logged(out, "[Warn]", "Load system parameters failed, create a new config file.")) << out;
  EXPECT_EQ(default_file(), read_file(dir.file("system_para.conf")));
  EXPECT_TRUE(logged(out, "[User]", "Auto NTP time year: 2025, month: 1, day: 1, hour: 11, minute: 25")) << out;
  // Only whole minutes are passed on to the clock, so the division drops the 17 seconds:
  // 1735701917 becomes 1735701900.
  EXPECT_EQ(std::to_string(kNtpTime / 60 * 60) + "\n", read_file(dir.file("clock")));
  EXPECT_EQ(1, ui_system_para.wifi_connected);
  EXPECT_TRUE(logged(out, "[User]", "Manual location city: 东城区, adcode: 110101")) << out;
  EXPECT_TRUE(logged(out, "[User]", "System para init done.")) << out;
}

TEST_F(Desktop, NtpFailureLeavesTheClockAlone) {
  write_conf("");
  std::string out = init();
  EXPECT_TRUE(logged(out, "[Warn]", "Get time from NTP failed, use system time.")) << out;
  EXPECT_FALSE(std::filesystem::exists(dir.file("clock")));
  EXPECT_EQ(2025, ui_system_para.year);
  // No probe server was started either, so the connection counts as down.
  EXPECT_EQ(0, ui_system_para.wifi_connected);
}

TEST_F(Desktop, ManualTimeAndAnUnknownAreaCode) {
  write_conf("auto_time=false\nyear=2024\nmonth=2\nday=29\nhour=13\nminute=45\ncity=Somewhere\nadcode=999999\n");
  std::string out = init();
  EXPECT_TRUE(logged(out, "[User]", "Manual time year: 2024, month: 2, day: 29, hour: 13, minute: 45")) << out;
  EXPECT_EQ("1709185500\n", read_file(dir.file("clock")));  // 13:45 at UTC+8
  EXPECT_TRUE(logged(out, "[User]", "Manual location city: Somewhere, adcode: 999999")) << out;
  // The area code is not in the district table, so the stored city name is kept.
  EXPECT_STREQ("Somewhere", ui_system_para.location.city);
}

// A settings file edited out of shape survives the start-up beside the
// defaults written in its place.
TEST_F(Desktop, AnUnusableSettingsFileIsKeptAside) {
  write_file(dir.file("system_para.conf"), "hour: 13\nminute: 45\n");
  // The note about the kept file goes to stderr, which init() does not return, so the output is
  // captured here directly.
  robot_test::Captured c = robot_test::capture([] { _sys_para_init(); });
  EXPECT_TRUE(logged(c.out, "[Warn]", "Load system parameters failed, create a new config file.")) << c.out;
  EXPECT_NE(std::string::npos, c.err.find("kept as ./system_para.conf.bad")) << c.err;
  EXPECT_EQ("hour: 13\nminute: 45\n", read_file(dir.file("system_para.conf.bad")));
  EXPECT_EQ(default_file(), read_file(dir.file("system_para.conf")));
}

TEST_F(Desktop, AStoredYearTheClockCannotHoldLeavesTheClock) {
  write_conf("auto_time=false\nyear=2147483647\n");
  init();
  write_conf("auto_time=false\nyear=1900\n");
  init();
  EXPECT_FALSE(std::filesystem::exists(dir.file("clock")));
}

TEST_F(Desktop, LocationByIp) {
  with_map("normal");
  write_conf("auto_time=false\nauto_location=true\n");
  std::string out = init();
  EXPECT_TRUE(logged(out, "[User]", "Auto location city: 北京市, adcode: 110000")) << out;
  // A successful lookup must not be followed by the fallback to the stored place.
  EXPECT_EQ(std::string::npos, out.find("Manual location city")) << out;
}

TEST_F(Desktop, FailedLocationByIpFallsBackToTheStoredAreaCode) {
  with_map("empty");
  write_conf("auto_time=false\nauto_location=true\ncity=Old\nadcode=110105\n");
  std::string out = init();
  EXPECT_TRUE(logged(out, "[Warn]", "Get location by IP failed, use system location.")) << out;
  // The fallback takes the name from the district table by area code: 110105 replaces the stored
  // "Old".
  EXPECT_TRUE(logged(out, "[User]", "Manual location city: 朝阳区, adcode: 110105")) << out;
}

TEST_F(Desktop, GpioLinesStartAsOutputsAtZero) {
  _gpios_init();
  // The fake export is a plain file in which each write replaces the last, so only the line
  // exported last, 36, remains.
  EXPECT_EQ("36", read_file(dir.path() + "/fsroot/sys/class/gpio/export"));
  for (int line : {4, 32, 33, 35, 36}) {
    EXPECT_EQ("out", read_file(dir.path() + "/fsroot/sys/class/gpio/gpio" + std::to_string(line) + "/direction"));
    EXPECT_EQ("0", gpio_value(line));
  }
}

TEST_F(Desktop, MainTimerBlinksAndRefreshesAtTheFirstTick) {
  write_conf("auto_time=false\nyear=2030\nhour=7\n");
  init();
  // The start-up has already written this file. With it gone, its return shows that the tick set
  // the clock.
  std::filesystem::remove(dir.file("clock"));
  ui_system_para.minute = 9;  // changed since start: the tick saves it
  _maintimer_cb(nullptr);
  EXPECT_EQ("1", gpio_value(4));
  EXPECT_NE(std::string::npos, read_file(dir.file("system_para.conf")).find("\nminute=9\n"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("clock")));
  std::filesystem::remove(dir.file("clock"));
  ui_system_para.minute = 10;
  for (const char *want : {"0", "1", "0"}) {
    _maintimer_cb(nullptr);
    EXPECT_EQ(want, gpio_value(4));
  }
  // No refresh until the 300th tick.
  EXPECT_NE(std::string::npos, read_file(dir.file("system_para.conf")).find("\nminute=9\n"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("clock")));
  // With the first tick and the three above, this makes 300 calls. The next one is the 301st,
  // number 300 counted from 0, and it refreshes again.
  for (int i = 0; i < 296; ++i) _maintimer_cb(nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir.file("clock")));
  _maintimer_cb(nullptr);
  EXPECT_NE(std::string::npos, read_file(dir.file("system_para.conf")).find("\nminute=10\n"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("clock")));
}

namespace {

// Searches depth first, beginning with the object itself, and returns the first match or null. The
// match is a plain function pointer and cannot carry a value, so the text to look for is passed in
// g_wanted.
lv_obj_t *find_child(lv_obj_t *obj, bool (*match)(lv_obj_t *)) {
  if (match(obj)) return obj;
  for (uint32_t i = 0; i < lv_obj_get_child_count(obj); ++i) {
    lv_obj_t *hit = find_child(lv_obj_get_child(obj, static_cast<int32_t>(i)), match);
    if (hit) return hit;
  }
  return nullptr;
}

std::string g_wanted;

bool is_wanted_label(lv_obj_t *o) {
  return lv_obj_check_type(o, &lv_label_class) && g_wanted == lv_label_get_text(o);
}

// Unlike lv_obj_check_type, this also accepts classes derived from the button class.
bool is_button(lv_obj_t *o) { return lv_obj_has_class(o, &lv_button_class); }

}  // namespace

TEST_F(Desktop, MessageBoxReplacesThePreviousOne) {
  write_file(dir.file("fb.raw"), "");
  lv_display_t *disp = lv_linux_fbdev_create();
  lv_linux_fbdev_set_file(disp, dir.file("fb.raw").c_str());
  ui_msgbox_info("Note", "first text");
  ui_msgbox_info("Error", "second text");
  // Lets LVGL carry out work it has put off before the boxes on the top layer are counted.
  lv_timer_handler();
  EXPECT_EQ(1, mbox_exist);
  EXPECT_EQ(1u, lv_obj_get_child_count(lv_layer_top()));
  g_wanted = "second text";
  EXPECT_NE(nullptr, find_child(lv_layer_top(), is_wanted_label));
  g_wanted = "first text";
  EXPECT_EQ(nullptr, find_child(lv_layer_top(), is_wanted_label));
  lv_obj_t *close = find_child(current_mbox, is_button);
  ASSERT_NE(nullptr, close);
  // The box closes on the press itself; no release or click is sent.
  lv_obj_send_event(close, LV_EVENT_PRESSED, nullptr);
  EXPECT_EQ(0, mbox_exist);
  lv_display_delete(disp);
}
