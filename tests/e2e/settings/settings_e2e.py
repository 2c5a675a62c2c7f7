#!/usr/bin/python3
"""End-to-end runs of the settings page and its sub-menus: the robot binary
with the file frame buffer, the touch FIFO and the loopback SNTP, probe and
map servers, driven from outside. Each screen is kept as a PNG
(settings_*.png); what a message box says is read from the robot's log."""
import calendar
import os
import time

import robot_harness as rh
from robot_harness import NTP_TIME, close_to, read, wait_for

SETTINGS_ICON = (55, 75)
BACK = (30, 22)
ROOT_ROWS = {"Common": 59, "Time": 99, "Location": 139, "About": 219}
SUB_ROWS = {"Time Set": 149, "Date Set": 189, "adcode set": 149, "Software Info": 59,
            "Legal Info": 99}
SWITCH = (272, 67)
PRIMARY = 0x2196F3  # the theme's blue: a roller's selected row, the "Set" button, a switch turned on
ROW = 0x404040
ROLLER_PITCH = 38  # a roller's lines: 22 px of 20 px digits and 16 px of line space


def epoch(year, month, day, hour, minute):
    """Seconds since 1970 of a time on the robot's clock (UTC+8)."""
    return calendar.timegm((year, month, day, hour, minute, 0)) - 8 * 3600


class SettingsEndToEnd(rh.RobotTestCase):
    def start(self, overrides=None, **kwargs):
        values = {"auto_time": "false", "year": "2025", "month": "1", "day": "1", "hour": "9",
                  "minute": "41"}
        values.update(overrides or {})
        self.write_parameters(values)
        r = self.start_robot(**kwargs)
        r.wait_output("System para init done.")
        self.conf = os.path.join(self.work, "system_para.conf")
        # The first tick saves the record; the next save is 5 minutes on.
        r.wait_file(self.conf, lambda t: "wifi_connected=true" in t)
        return r

    def screen(self, r, name):
        f = r.settled_frame()
        r.save_png(name, f)
        return f

    def open_settings(self, r):
        before = r.settled_frame()
        r.tap(*SETTINGS_ICON)
        r.wait_frame(lambda f: f.differs(before) > 500, 5, "the settings page")
        return self.screen(r, "settings_root")

    def row(self, r, y, name):
        before = r.settled_frame()
        r.tap(160, y)
        r.wait_frame(lambda f: f.differs(before) > 500, 5, "the menu of " + name)
        return self.screen(r, name)

    def back(self, r, name=None):
        before = r.settled_frame()
        r.tap(*BACK)
        r.wait_frame(lambda f: f.differs(before) > 500, 5, "the previous page")
        f = r.settled_frame()
        if name:
            r.save_png(name, f)
        return f

    def box(self, r, title, text):
        """Waits for the message box saying `text`; returns its frame."""
        r.wait_output("%s: %s" % (title, text))
        return r.settled_frame()

    def close_box(self, r):
        """Taps the close button of the message box: the rightmost bright mark
        in the box's top line (the backdrop dims everything else)."""
        f = r.settled_frame()
        bright = [(x, y) for x, y, c in f.region(0, 0, rh.WIDTH - 1, rh.HEIGHT - 1) if min(c) > 232]
        self.assertTrue(bright, "no message box")
        top = min(y for _, y in bright)
        header = [(x, y) for x, y in bright if y <= top + 24]
        right = max(x for x, _ in header)
        mark = [(x, y) for x, y in header if x >= right - 16]
        x = sum(p[0] for p in mark) // len(mark)
        y = sum(p[1] for p in mark) // len(mark)
        r.tap(x, y)
        r.wait_frame(lambda g: g.differs(f) > 5000, 5, "the message box closed (tapped %d, %d)" % (x, y))
        return r.settled_frame()

    def rollers(self, frame):
        """(centre x, centre y) of each roller's selected row, left to right."""
        blue = close_to(PRIMARY, 20)
        columns = {}
        for x, y, c in frame.region(0, 45, rh.WIDTH - 1, 180):
            if blue(c):
                columns.setdefault(x, []).append(y)
        runs, start = [], None
        for x in range(rh.WIDTH + 1):
            full = len(columns.get(x, [])) >= 5
            if full and start is None:
                start = x
            elif not full and start is not None:
                runs.append((start, x - 1))
                start = None
        out = []
        for x1, x2 in runs:
            ys = sorted(y for x in range(x1, x2 + 1) for y in columns[x])
            out.append(((x1 + x2) // 2, ys[len(ys) // 2]))
        return out

    def turn(self, r, roller, rows):
        """Moves a roller by `rows` entries (down the list for a positive
        number), one tap on the middle of the next line at a time, each once
        the roller has come to rest."""
        x, y = roller
        for _ in range(abs(rows)):
            r.tap(x, y + (ROLLER_PITCH if rows > 0 else -ROLLER_PITCH))
            r.settled_frame()

    def set_button(self, r):
        f = r.settled_frame()
        pts = [(x, y) for x, y, c in f.region(0, 181, rh.WIDTH - 1, rh.HEIGHT - 1)
               if close_to(PRIMARY, 20)(c)]
        self.assertTrue(pts, "no Set button")
        r.tap(sum(p[0] for p in pts) // len(pts), sum(p[1] for p in pts) // len(pts))

    def saved(self, before):
        """Waits for the parameter file to be written again; its lines."""
        wait_for(lambda: os.stat(self.conf).st_mtime_ns != before, 5, "the saved parameter file")
        return read(self.conf).splitlines()

    def leave_to_home(self, r, depth):
        """Backs out of `depth` sub-menus and the root menu; the saved file's lines."""
        for _ in range(depth):
            self.back(r)
        stamp = os.stat(self.conf).st_mtime_ns
        count = r.output().count("Save system parameters.")
        self.back(r)
        r.wait_output("Save system parameters.", count=count + 1)
        return self.saved(stamp)

    def test_sub_menus_created_once_and_only_the_root_back_saves(self):
        r = self.start()
        self.open_settings(r)
        r.wait_output("SettingPage sub menus created.")
        self.row(r, ROOT_ROWS["Common"], "settings_common")
        os.unlink(self.conf)
        self.back(r)
        time.sleep(1.5)
        self.assertFalse(os.path.exists(self.conf), "a sub-menu's back button saved")
        self.assertNotIn("Save system parameters.", r.output())
        self.row(r, ROOT_ROWS["About"], "settings_about")
        self.row(r, SUB_ROWS["Software Info"], "settings_software_info")
        self.back(r)
        self.row(r, SUB_ROWS["Legal Info"], "settings_legal_info")
        self.back(r)
        self.back(r)
        self.back(r, "settings_home_again")
        r.wait_output("Save system parameters.")
        lines = wait_for(lambda: os.path.exists(self.conf) and read(self.conf).splitlines(), 5,
                         "the saved parameter file")
        self.assertEqual(22, len(lines))
        # A second visit: no second registration, a second save.
        self.open_settings(r)
        self.back(r)
        r.wait_output("Save system parameters.", count=2)
        self.assertEqual(1, r.output().count("SettingPage sub menus created."))
        self.assertNotIn("could not be registered", r.output())

    def test_auto_update_with_the_ntp_server_answering(self):
        r = self.start()
        clock_before = read(r.clock)
        self.open_settings(r)
        self.row(r, ROOT_ROWS["Time"], "settings_time_date")
        r.tap(*SWITCH)
        f = self.box(r, "Note", "Auto NTP time get success.")
        r.save_png("settings_auto_time_success", f)
        self.assertNotEqual(clock_before, read(r.clock))
        self.assertEqual(str(NTP_TIME // 60 * 60), read(r.clock).strip())
        self.close_box(r)
        # "Time Set" and "Date Set" are hidden; the switch is on.
        f = self.screen(r, "settings_time_date_auto")
        self.assertLess(f.count(close_to(ROW, 6), (20, 130, 300, 200)), 100)
        self.assertGreater(f.count(close_to(PRIMARY, 20), (245, 55, 299, 80)), 50)
        lines = self.leave_to_home(r, 1)
        for line in ("auto_time=true", "year=2026", "month=3", "day=15", "hour=18", "minute=20"):
            self.assertIn(line, lines)

    def test_auto_update_with_the_ntp_server_silent(self):
        r = self.start(ntp_mode="drop")
        clock_before = read(r.clock)
        self.open_settings(r)
        self.row(r, ROOT_ROWS["Time"], "settings_time_date_before")
        r.tap(*SWITCH)
        f = self.box(r, "Error", "Auto NTP time get fail.")
        r.save_png("settings_auto_time_fail", f)
        self.assertEqual(clock_before, read(r.clock))
        f = self.close_box(r)
        self.assertLess(f.count(close_to(ROW, 6), (20, 130, 300, 200)), 100)
        self.assertIn("auto_time=true", self.leave_to_home(r, 1))

    def test_time_set(self):
        r = self.start({"hour": "6", "minute": "29"})
        self.open_settings(r)
        self.row(r, ROOT_ROWS["Time"], "settings_time_date")
        f = self.row(r, SUB_ROWS["Time Set"], "settings_time_set_before")
        rollers = self.rollers(f)
        self.assertEqual(3, len(rollers), rollers)
        self.turn(r, rollers[0], 1)   # 06 -> 07
        self.turn(r, rollers[1], 1)   # 29 -> 30
        self.set_button(r)
        f = self.box(r, "Note", "Time set success.")
        r.save_png("settings_time_set_done", f)
        self.assertEqual(str(epoch(2025, 1, 1, 7, 30)), read(r.clock).strip())
        self.close_box(r)
        lines = self.leave_to_home(r, 2)
        self.assertIn("hour=7", lines)
        self.assertIn("minute=30", lines)

    def test_date_set_refuses_february_30(self):
        r = self.start({"month": "2", "day": "28"})
        clock_before = read(r.clock)
        self.assertEqual(str(epoch(2025, 2, 28, 9, 41)), clock_before.strip())
        self.open_settings(r)
        self.row(r, ROOT_ROWS["Time"], "settings_time_date")
        f = self.row(r, SUB_ROWS["Date Set"], "settings_date_set_before")
        rollers = self.rollers(f)
        self.assertEqual(3, len(rollers), rollers)
        self.turn(r, rollers[2], 2)   # 28 -> 30
        self.set_button(r)
        f = self.box(r, "Error", "Date set failed.")
        r.save_png("settings_date_set_refused", f)
        self.assertNotIn("Note: Date set success.", r.output())
        self.assertEqual(clock_before, read(r.clock))
        self.close_box(r)
        lines = self.leave_to_home(r, 2)
        for line in ("year=2025", "month=2", "day=28"):
            self.assertIn(line, lines)

    def test_adcode_set_known_and_unknown(self):
        r = self.start()
        self.open_settings(r)
        self.row(r, ROOT_ROWS["Location"], "settings_location")
        f = self.row(r, SUB_ROWS["adcode set"], "settings_adcode_before")
        rollers = self.rollers(f)
        self.assertEqual(6, len(rollers), rollers)
        self.turn(r, rollers[5], 4)   # 110101 -> 110105
        self.set_button(r)
        r.save_png("settings_adcode_110105", self.box(r, "Note", "Location set success."))
        r.save_png("settings_adcode_chaoyang", self.close_box(r))
        for roller, rows in zip(rollers, (-2, -2, -1, -2, -1, 4)):  # 110105 -> 999999
            self.turn(r, roller, rows)
        self.set_button(r)
        f = self.box(r, "Error", "Location set failed. not in the location map.")
        r.save_png("settings_adcode_999999", f)
        r.save_png("settings_adcode_after_failure", self.close_box(r))
        lines = self.leave_to_home(r, 2)
        self.assertIn("adcode=110105", lines)
        self.assertIn("city=朝阳区", lines)

    def test_ip_locating_with_a_normal_answer(self):
        r = self.start()
        self.open_settings(r)
        self.row(r, ROOT_ROWS["Location"], "settings_location_manual")
        r.tap(*SWITCH)
        f = self.box(r, "Note", "Auto Location get success.")
        r.save_png("settings_ip_locating_success", f)
        self.close_box(r)
        f = self.screen(r, "settings_location_by_ip")
        self.assertLess(f.count(close_to(ROW, 6), (20, 130, 300, 170)), 100)
        lines = self.leave_to_home(r, 1)
        for line in ("auto_location=true", "city=北京市", "adcode=110000"):
            self.assertIn(line, lines)
        self.assertTrue(any(l.startswith("GET /v3/ip?key=") for l in r.map.lines()))

    def test_ip_locating_with_an_empty_answer(self):
        r = self.start(map_mode="empty")
        self.open_settings(r)
        self.row(r, ROOT_ROWS["Location"], "settings_location_manual")
        r.tap(*SWITCH)
        f = self.box(r, "Error", "Auto Location get failed.")
        r.save_png("settings_ip_locating_empty", f)
        self.assertIn("Location information is empty.", r.output())
        self.close_box(r)
        lines = self.leave_to_home(r, 1)
        for line in ("auto_location=true", "city=东城区", "adcode=110101"):
            self.assertIn(line, lines)


if __name__ == "__main__":
    rh.main()
