// The settings page and its sub-menus in-process: where the robot cannot be
// looked into from outside (the page manager's table, the rollers' entries)
// or where a failure has to be made (a clock that cannot be set, a file
// that cannot be written).
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fake_mixer.h"
#include "page_fixture.h"
#include "ui_HomePage/app_HomePage.h"
#include "ui_SettingPage/ui_SettingPage.h"

namespace {

using page_test::PageFixture;

// Drives the settings pages as a user would: objects are found by their label text and tapped.
// Rollers are the exception; tests set and read their entries directly.
class Settings : public PageFixture {
 protected:
  // The parent of the label with this text: a row, a button.
  lv_obj_t *holder(const std::string &text) {
    lv_obj_t *label = find_label(text);
    // Null when no label has this text, which touch() turns into a failure that names it.
    return label ? lv_obj_get_parent(label) : nullptr;
  }
  void touch(const std::string &text) {
    lv_obj_t *obj = holder(text);
    // A failed ASSERT leaves touch() but not the test that called it, so tests check
    // current_page() after moving between pages.
    ASSERT_NE(nullptr, obj) << text;
    tap(obj);
    run(200);
  }
  void back() { touch(LV_SYMBOL_LEFT); }
  // Closes the message box with its close button.
  void close_box() {
    // A box must be open here: the next step reads current_mbox.
    ASSERT_EQ(1, mbox_exist);
    // The header's last child: its close button.
    lv_obj_t *close = lv_obj_get_child(lv_msgbox_get_header(current_mbox), -1);
    ASSERT_NE(nullptr, close);
    tap(close);
    run(100);
    EXPECT_EQ(0, mbox_exist);
  }
  std::vector<lv_obj_t *> rollers() {
    return find_all([](lv_obj_t *o) { return lv_obj_check_type(o, &lv_roller_class); });
  }
  std::vector<uint32_t> roller_entries() {
    // Entries count from 0 and are not the values shown: month 2 is entry 1.
    std::vector<uint32_t> out;
    for (lv_obj_t *r : rollers()) out.push_back(lv_roller_get_selected(r));
    return out;
  }
  // Opens the root menu from the desktop, then the named sub-menu.
  void open_menu(const char *name) {
    // The root page comes first because opening it is what registers the sub-menus; before that
    // they cannot be opened by name.
    open_page("SettingPage");
    if (name) open_page(name);
  }
  // Counts log lines with the text, not occurrences: a line that holds it twice adds 1.
  size_t count_logged(const std::string &text) const {
    size_t n = 0;
    for (const std::string &l : log) n += l.find(text) != std::string::npos;
    return n;
  }
  std::string conf() const { return dir.file("system_para.conf"); }
  // As the desktop does while it is shown.
  void store_clock_in_record() {
    char text[16];
    // The text is thrown away; the call is made for its effect on the stored date and time.
    app_home_store_time(text, sizeof(text));
  }
};

TEST_F(Settings, SubMenusAreRegisteredOnceAndEveryRowOpensItsMenu) {
  start();
  // Before the first visit the table holds just the desktop's pages. Opening the settings fills it
  // up to LV_LIB_PM_MAX_PAGES, so registering the sub-menus a second time would not fit.
  ASSERT_EQ(UI_APP_COUNT, page_manager.page_count);
  // Home -> root -> menu -> sub-menu, each by its row, each back by its button.
  struct Path {
    const char *row, *menu, *sub_row, *sub_menu;
  };
  // Null in the last two columns means that the menu is tested without going a level deeper.
  const Path paths[] = {
      {"Common", "CommonSetMenu", nullptr, nullptr},
      {"Time", "TimeDateMenu", "Time Set", "TimeSetMenu"},
      {"Time", "TimeDateMenu", "Date Set", "DateSetMenu"},
      {"Location", "LocationMenu", "adcode set", "AdcodeSetMenu"},
      {"About", "AboutMenu", "Software Info", "SoftwareInfoMenu"},
      {"About", "AboutMenu", "Legal Info", "LegalInfoMenu"},
  };
  // The second visit shows that nothing is registered twice and that the rows still work after a
  // return to the desktop.
  for (int visit = 0; visit < 2; ++visit) {
    open_page("SettingPage");
    ASSERT_EQ("SettingPage", current_page());
    EXPECT_EQ(LV_LIB_PM_MAX_PAGES, page_manager.page_count);
    for (const Path &p : paths) {
      SCOPED_TRACE(p.menu);
      touch(p.row);
      ASSERT_EQ(p.menu, current_page());
      if (visit == 0) save_png(std::string("settings_") + p.menu);
      if (p.sub_row) {
        touch(p.sub_row);
        ASSERT_EQ(p.sub_menu, current_page());
        if (visit == 0) save_png(std::string("settings_") + p.sub_menu);
        back();
        ASSERT_EQ(p.menu, current_page());
      }
      back();
      ASSERT_EQ("SettingPage", current_page());
    }
    if (visit == 0) save_png("settings_root");
    // "Menu Mode" is under the list area's bottom edge: the list scrolls
    // up to it (without opening the row the finger starts on), and it does
    // nothing.
    lv_obj_t *menu_mode = holder("Menu Mode");
    // Makes sure that the row starts out of sight, so that its position after the drag proves the
    // scrolling.
    ASSERT_GT(centre(menu_mode).y, 240);
    drag(160, 230, 160, 130);
    // Lets the scroll settle before the row's position is read.
    run(500);
    EXPECT_EQ("SettingPage", current_page());
    ASSERT_LT(centre(menu_mode).y, 230);
    touch("Menu Mode");
    EXPECT_EQ("SettingPage", current_page());
    back();
    ASSERT_EQ("HomePage", current_page());
  }
  EXPECT_EQ(1u, count_logged("SettingPage sub menus created."));
  // One save for each return from the root menu to the desktop; coming back from the sub-menus
  // adds none.
  EXPECT_EQ(2u, count_logged("Save system parameters."));
  EXPECT_FALSE(logged("could not be registered"));
  EXPECT_EQ(0, page_manager.stack.top);
}

TEST_F(Settings, OnlyTheRootMenuSavesAndAFailedSaveIsLogged) {
  start();
  open_menu("AboutMenu");
  // With the file gone, its existence later shows whether a save took place.
  std::filesystem::remove(conf());
  back();
  ASSERT_EQ("SettingPage", current_page());
  EXPECT_FALSE(std::filesystem::exists(conf()));
  EXPECT_FALSE(logged("Save system parameters."));
  back();
  ASSERT_EQ("HomePage", current_page());
  EXPECT_TRUE(logged("Save system parameters."));
  EXPECT_TRUE(std::filesystem::exists(conf()));

  // A parameter file that cannot be written.
  std::filesystem::remove(conf());
  // A folder in the file's place makes opening it for writing fail, even for root, whom permission
  // bits would not stop.
  std::filesystem::create_directory(conf());
  open_menu(nullptr);
  back();
  EXPECT_EQ("HomePage", current_page());
  EXPECT_TRUE(logged("System parameters could not be saved to ./system_para.conf."));
}

// store puts values straight into the record, past any check of the pages; entries is what the
// rollers must then show, from left to right.
struct RollerCase {
  const char *menu;
  std::function<void()> store;
  std::vector<uint32_t> entries;
};

TEST_F(Settings, RollersShowStoredValuesClampedIntoTheirRange) {
  start();
  open_menu(nullptr);
  // Years start at 2025, so 2031 is entry 6, and 2050 is held at the last entry, 15. Values too
  // large give the last entry (hour 44 gives 23) and values too small the first. In an area code,
  // a letter or a missing digit shows as 0.
  const RollerCase cases[] = {
      {"TimeSetMenu", [] { ui_system_para.hour = 7, ui_system_para.minute = 30; }, {7, 30, 0}},
      {"TimeSetMenu", [] { ui_system_para.hour = 44, ui_system_para.minute = 75; }, {23, 59, 0}},
      {"DateSetMenu",
       [] { ui_system_para.year = 2031, ui_system_para.month = 2, ui_system_para.day = 28; },
       {6, 1, 27}},
      {"DateSetMenu",
       [] { ui_system_para.year = 2050, ui_system_para.month = 13, ui_system_para.day = 40; },
       {15, 11, 30}},
      {"DateSetMenu", [] { ui_system_para.year = 2024, ui_system_para.month = 0, ui_system_para.day = 0; }, {0, 0, 0}},
      {"AdcodeSetMenu", [] { std::strcpy(ui_system_para.location.adcode, "110105"); }, {1, 1, 0, 1, 0, 5}},
      {"AdcodeSetMenu", [] { std::strcpy(ui_system_para.location.adcode, "12a4"); }, {1, 2, 0, 4, 0, 0}},
  };
  for (const RollerCase &c : cases) {
    SCOPED_TRACE(c.menu);
    // The cases run in order on one record: copying "12a4" over "110105" leaves the old last digit
    // behind the terminator, so its expected 0 also shows that reading stops there.
    c.store();
    open_page(c.menu);
    EXPECT_EQ(c.entries, roller_entries());
    back();
  }
}

TEST_F(Settings, SetWithoutTouchingARollerKeepsTheStoredValues) {
  start();
  // Differs from the 7:30 stored below, so the final check can tell a time that was set from one
  // left alone.
  set_clock(2031, 6, 15, 10, 45, 20);
  open_menu(nullptr);
  ui_system_para.hour = 7;
  ui_system_para.minute = 30;
  open_page("TimeSetMenu");
  touch("Set");
  EXPECT_TRUE(find_label("Time set success."));
  EXPECT_EQ(7u, ui_system_para.hour);
  EXPECT_EQ(30u, ui_system_para.minute);
  close_box();
  back();
  // The last day of the last month: an entry that was off by one would show up here.
  ui_system_para.year = 2033;
  ui_system_para.month = 12;
  ui_system_para.day = 31;
  open_page("DateSetMenu");
  touch("Set");
  EXPECT_TRUE(find_label("Date set success."));
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  sys_get_time(&year, &month, &day, &hour, &minute, nullptr);
  // The time is still 7:30 from the first Set, so setting the date must leave the time of day
  // alone. Seconds are not compared.
  EXPECT_EQ((std::vector<int>{2033, 12, 31, 7, 30}), (std::vector<int>{year, month, day, hour, minute}));
}

struct DateCase {
  int year, month, day;
  bool exists;
};

TEST_F(Settings, DatesThatDoNotExistAreRefusedAndNeverStored) {
  start();
  const DateCase cases[] = {
      {2025, 2, 30, false}, {2025, 2, 29, false}, {2025, 4, 31, false}, {2028, 2, 29, true}, {2025, 12, 31, true},
  };
  for (const DateCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
    // Reset for each case, because an accepted date moves the clock.
    set_clock(2025, 1, 10, 9, 15, 0);
    std::string clock_before = robot_test::read_file(getenv("ROBOT_CLOCK_FILE"));
    open_menu(nullptr);
    // Puts 10 January 2025 into the record, the date a refused case must still find there.
    store_clock_in_record();
    open_page("DateSetMenu");
    std::vector<lv_obj_t *> r = rollers();
    ASSERT_EQ(3u, r.size());
    // Converts values to entries: 2028-02-29 becomes 3, 1 and 28. The day is chosen independently
    // of the month, which is how a 30 February can be entered at all.
    lv_roller_set_selected(r[0], static_cast<uint32_t>(c.year - 2025), LV_ANIM_OFF);
    lv_roller_set_selected(r[1], static_cast<uint32_t>(c.month - 1), LV_ANIM_OFF);
    lv_roller_set_selected(r[2], static_cast<uint32_t>(c.day - 1), LV_ANIM_OFF);
    touch("Set");
    if (c.exists) {
      EXPECT_TRUE(find_label("Date set success."));
      EXPECT_EQ(c.day, ui_system_para.day);
      close_box();
      // Twice, to the root menu and to the desktop, so that the next case starts from the home
      // page.
      back();
      back();
      continue;
    }
    EXPECT_TRUE(find_label("Error"));
    EXPECT_TRUE(find_label("Date set failed."));
    // Compares the clock file's whole text, so a refused date may not even rewrite it with other
    // contents.
    EXPECT_EQ(clock_before, robot_test::read_file(getenv("ROBOT_CLOCK_FILE")));
    EXPECT_EQ(2025, ui_system_para.year);
    EXPECT_EQ(1, ui_system_para.month);
    EXPECT_EQ(10, ui_system_para.day);
    close_box();
    back();
    back();  // root menu: saved
    // The line breaks on both sides keep longer keys and longer numbers from matching.
    EXPECT_NE(std::string::npos, robot_test::read_file(conf()).find("\nday=10\n"));
  }
}

TEST_F(Settings, AClockThatCannotBeSetIsReported) {
  start();
  set_clock(2025, 5, 6, 9, 15, 0);
  open_menu(nullptr);
  store_clock_in_record();
  open_page("TimeSetMenu");
  // Setting the clock now fails: its file is a folder.
  std::string clock_file = dir.file("clock-folder");
  std::filesystem::create_directory(clock_file);
  // Changed after start-up, so this relies on the variable being read each time the clock is set.
  setenv("ROBOT_CLOCK_FILE", clock_file.c_str(), 1);
  // Picks 11 o'clock while the record says 9; the failed Set must leave the 9.
  lv_roller_set_selected(rollers()[0], 11, LV_ANIM_OFF);
  touch("Set");
  EXPECT_TRUE(find_label("Time set failed."));
  EXPECT_FALSE(find_label("Time set success."));
  EXPECT_EQ(9u, ui_system_para.hour);
  close_box();
  back();
  open_page("DateSetMenu");
  // Entry 19 is day 20; the record has to stay at 6.
  lv_roller_set_selected(rollers()[2], 19, LV_ANIM_OFF);
  touch("Set");
  EXPECT_TRUE(find_label("Date set failed."));
  EXPECT_EQ(6, ui_system_para.day);
}

TEST_F(Settings, NtpTimeThatCannotBeSetIsAFailure) {
  // A local server answers with a fixed time, so the request itself succeeds and the failure comes
  // from setting the clock.
  robot_test::ServerProcess ntp(robot_test::server_script("sntp/sntp_server.py"),
                                {"--mode", "answer", "--time", "1773570030"});
  setenv("ROBOT_NTP_SERVER", ("127.0.0.1:" + std::to_string(ntp.port())).c_str(), 1);
  start();
  open_menu("TimeDateMenu");
  std::string clock_file = dir.file("clock-folder");
  std::filesystem::create_directory(clock_file);
  // Set before the switch is tapped, since the tap is what fetches the time and tries to set it.
  setenv("ROBOT_CLOCK_FILE", clock_file.c_str(), 1);
  lv_obj_t *sw = find([](lv_obj_t *o) { return lv_obj_check_type(o, &lv_switch_class); });
  ASSERT_NE(nullptr, sw);
  tap(sw);
  run(100);
  EXPECT_TRUE(find_label("Error"));
  EXPECT_TRUE(find_label("Time set failed."));
  EXPECT_FALSE(find_label("Auto NTP time get success."));
  // The switch's setting stays on although the time could not be set.
  EXPECT_EQ(1, ui_system_para.auto_time);
}

struct SliderCase {
  int index;  // among the menu's sliders, top to bottom
  uint16_t ui_system_para_t::*moved;
  uint16_t ui_system_para_t::*kept;
};

// Each slider of the common menu sets its own value: brightness on the way
// (and the backlight with it), sound at the release (and the mixer).
TEST_F(Settings, CommonMenuSlidersSetBrightnessAndSoundEach) {
  fake_mixer::reset();
  start();
  open_menu("CommonSetMenu");
  const std::string backlight = dir.file("fsroot/sys/class/backlight/backlight/brightness");
  const SliderCase cases[] = {{0, &ui_system_para_t::brightness, &ui_system_para_t::sound},
                              {1, &ui_system_para_t::sound, &ui_system_para_t::brightness}};
  for (const SliderCase &c : cases) {
    SCOPED_TRACE(c.index);
    std::vector<lv_obj_t *> sliders = find_all([](lv_obj_t *o) { return lv_obj_check_type(o, &lv_slider_class); });
    ASSERT_EQ(2u, sliders.size());
    lv_obj_t *slider = sliders[c.index];
    const uint16_t kept = ui_system_para.*c.kept;
    const long mixer_before = fake_mixer::state().set_value;
    robot_test::write_file(backlight, "");
    lv_area_t a;
    lv_obj_get_coords(slider, &a);
    const int32_t y = (a.y1 + a.y2) / 2;
    drag(a.x2 - 10, y, a.x1 + lv_area_get_width(&a) / 4, y);
    const int32_t value = lv_slider_get_value(slider);
    EXPECT_LT(value, 40);
    EXPECT_EQ(value, ui_system_para.*c.moved);
    EXPECT_EQ(kept, ui_system_para.*c.kept);
    if (c.moved == &ui_system_para_t::brightness) {
      EXPECT_EQ(std::to_string(std::max(value, 10)), robot_test::read_file(backlight));
      EXPECT_EQ(mixer_before, fake_mixer::state().set_value);
    } else {
      EXPECT_EQ("", robot_test::read_file(backlight));
      EXPECT_EQ(value * 63 / 100, fake_mixer::state().set_value);
    }
  }
}

struct SwitchCase {
  const char *menu;
  uint8_t ui_system_para_t::*flag;
  const char *key;      // in the parameter file
  const char *note;     // the box after turning it on
  const char *hidden;   // a row of the menu's lower group, hidden while on
};

// The automatic time and location switches, on and off again: each turn
// reaches the record and the lower group, and the root menu saves the last.
TEST_F(Settings, AutomaticSwitchesTurnOnAndOff) {
  robot_test::ServerProcess ntp(robot_test::server_script("sntp/sntp_server.py"),
                                {"--mode", "answer", "--time", "1773570030"});
  setenv("ROBOT_NTP_SERVER", ("127.0.0.1:" + std::to_string(ntp.port())).c_str(), 1);
  robot_test::ServerProcess map(robot_test::server_script("map/map_server.py"), {"--dir", dir.path()});
  setenv("ROBOT_MAP_BASE_URL", ("https://127.0.0.1:" + std::to_string(map.port())).c_str(), 1);
  start();
  const SwitchCase cases[] = {
      {"TimeDateMenu", &ui_system_para_t::auto_time, "auto_time", "Auto NTP time get success.", "Time Set"},
      {"LocationMenu", &ui_system_para_t::auto_location, "auto_location", "Auto Location get success.",
       "adcode set"},
  };
  for (const SwitchCase &c : cases) {
    SCOPED_TRACE(c.menu);
    open_menu(c.menu);
    lv_obj_t *sw = find([](lv_obj_t *o) { return lv_obj_check_type(o, &lv_switch_class); });
    ASSERT_NE(nullptr, sw);
    lv_obj_t *group_b = lv_obj_get_parent(holder(c.hidden));
    ASSERT_EQ(0, ui_system_para.*c.flag);
    EXPECT_FALSE(lv_obj_has_flag(group_b, LV_OBJ_FLAG_HIDDEN));
    tap(sw);
    run(100);
    EXPECT_EQ(1, ui_system_para.*c.flag);
    EXPECT_TRUE(lv_obj_has_flag(group_b, LV_OBJ_FLAG_HIDDEN));
    EXPECT_TRUE(find_label(c.note));
    close_box();
    if (c.flag == &ui_system_para_t::auto_location) {
      // The place found by IP, in the record and on the menu.
      EXPECT_STREQ("北京市", ui_system_para.location.city);
      EXPECT_STREQ("北京市", lv_label_get_text(ui_LabelLocationName));
    }
    tap(sw);
    run(100);
    EXPECT_EQ(0, ui_system_para.*c.flag);
    EXPECT_FALSE(lv_obj_has_flag(group_b, LV_OBJ_FLAG_HIDDEN));
    EXPECT_EQ(0, mbox_exist);
    back();
    back();
    ASSERT_EQ("HomePage", current_page());
    EXPECT_NE(std::string::npos, robot_test::read_file(conf()).find(std::string("\n") + c.key + "=false\n"));
  }
}

// Roller 0 of the area code (its digit 1 in the middle) tapped every 2 px
// down its column: a tap picks the line of digits under it, each line owning
// its text and the line space above it, as the graphics library does.
TEST_F(Settings, AreaCodeRollerTapsPickTheLineUnderTheFinger) {
  start();
  open_menu("AdcodeSetMenu");
  lv_obj_t *roller = rollers().at(0);
  lv_area_t a;
  lv_obj_get_coords(roller, &a);
  ASSERT_EQ(52, a.y1);
  ASSERT_EQ(141, a.y2);
  // The lines of 20 px digits stand 38 px apart (22 px of text, 16 of space).
  struct Band {
    int32_t y1, y2;
    uint32_t digit;
  };
  const Band bands[] = {{52, 71, 0}, {72, 109, 1}, {110, 141, 2}};
  for (const Band &b : bands) {
    for (int32_t y = b.y1; y <= b.y2; y += 2) {
      lv_roller_set_selected(roller, 1, LV_ANIM_OFF);
      tap(35, y);
      run(300);
      EXPECT_EQ(b.digit, lv_roller_get_selected(roller)) << "tap at y " << y;
    }
  }
}

TEST_F(Settings, AnUnknownAreaCodeLeavesRecordLabelAndRollersAsStored) {
  start();
  open_menu("AdcodeSetMenu");
  std::vector<lv_obj_t *> r = rollers();
  ASSERT_EQ(6u, r.size());
  // Moving the last roller is enough: the others already stand at 1, 1, 0, 1, 0, which makes the
  // code 110105.
  lv_roller_set_selected(r[5], 5, LV_ANIM_OFF);
  touch("Set");
  ASSERT_TRUE(find_label("Location set success."));
  EXPECT_STREQ("110105", ui_system_para.location.adcode);
  EXPECT_STREQ("朝阳区", ui_system_para.location.city);
  // Compares pointers: the name is shown by this very label and not by another one.
  EXPECT_EQ(ui_LabelLocationName2, find_label("朝阳区"));
  close_box();

  // Makes the code 999999, which is not in the map.
  for (lv_obj_t *roller : r) lv_roller_set_selected(roller, 9, LV_ANIM_OFF);
  touch("Set");
  EXPECT_TRUE(find_label("Location set failed. not in the location map."));
  EXPECT_STREQ("110105", ui_system_para.location.adcode);
  EXPECT_STREQ("朝阳区", ui_system_para.location.city);
  EXPECT_STREQ("朝阳区", lv_label_get_text(ui_LabelLocationName2));
  // The rollers go back to the stored code and do not stay on the refused one.
  EXPECT_EQ((std::vector<uint32_t>{1, 1, 0, 1, 0, 5}), roller_entries());
  save_png("settings_adcode_failed");
}

}  // namespace
