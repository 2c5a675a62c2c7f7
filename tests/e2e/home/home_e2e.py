#!/usr/bin/python3
"""End-to-end runs of the home page: the robot binary with the file frame
buffer and the touch FIFO, driven from outside. Each screen is kept as a
PNG (home_*.png)."""
import os
import threading
import time

import robot_harness as rh
from robot_harness import Inotify, close_to, read, wait_for

# Icon cells (centre on the screen) and their colours, by icon page.
ICONS = {
    0: [("SettingPage", 55, 75, None), ("WeatherPage", 150, 75, 0x2196F3),
        ("CalendarPage", 245, 75, None), ("MemoPage", 55, 175, 0xB83B5E),
        ("GameMuyuPage", 150, 175, 0x355C7D), ("Game2048Page", 245, 175, 0x11999E)],
    1: [("ChatBotPage", 55, 75, 0xA56CC1), ("CameraPage", 150, 75, 0xFF9A00),
        ("YOLOPage", 245, 75, 0xEEEF48), ("GameMemoryPage", 55, 175, 0xDBE2EF),
        ("DrawPage", 150, 175, 0x86A8E5), ("CalculatorPage", 245, 175, 0x707070)],
}
DOTS = [(150, 225), (170, 225)]
PANEL = 0x323232
PANEL_OPA = 242
EDGE_X = 100  # a column the panel covers where neither icons nor panel widgets are


def blend(top, opa, bottom):
    top = ((top >> 16) & 0xFF, (top >> 8) & 0xFF, top & 0xFF)
    return tuple((t * opa + b * (255 - opa)) // 255 for t, b in zip(top, bottom))


class HomeEndToEnd(rh.RobotTestCase):
    def start(self, **kwargs):
        # Manual time: the clock label stays put for the minute the test takes.
        self.write_parameters({"auto_time": "false", "hour": "9", "minute": "41"})
        r = self.start_robot(**kwargs)
        r.wait_output("System para init done.")
        self.background = r.settled_frame().pixel(2, 120)
        return r

    def cell_count(self, frame, x, y, colour):
        """Pixels of an icon's colour in a box around its cell."""
        return frame.count(close_to(colour, 12), (x - 45, y - 45, x + 45, y + 45))

    def assert_icon_page(self, frame, page):
        for name, x, y, colour in ICONS[page]:
            if colour is not None:
                self.assertGreater(self.cell_count(frame, x, y, colour), 300, name)
        for name, x, y, colour in ICONS[1 - page]:
            if colour is not None and colour != 0x2196F3:
                self.assertLess(self.cell_count(frame, x, y, colour), 50, name)
        lit = [sum(frame.pixel(*d)) / 3 for d in DOTS]
        self.assertGreater(lit[page], 220, "dot of the page shown")
        self.assertLess(lit[1 - page], 160, "dot of the other page")

    def settled_page(self, r, page, name):
        f = r.wait_frame(lambda f: self.cell_count(f, *ICONS[page][-1][1:]) > 300, 5,
                         "icon page %d" % page)
        f = r.settled_frame()
        r.save_png(name, f)
        self.assert_icon_page(f, page)
        return f

    def panel_edge(self, frame):
        """Rows 0 .. edge - 1 of the column are the panel's."""
        panel = close_to(blend(PANEL, PANEL_OPA, self.background), 12)
        edge = 0
        while edge < rh.HEIGHT and panel(frame.pixel(EDGE_X, edge)):
            edge += 1
        for y in range(edge, rh.HEIGHT):
            self.assertFalse(panel(frame.pixel(EDGE_X, y)), "panel below its edge at y %d" % y)
        return edge

    def test_icon_pages_dots_and_swipes(self):
        r = self.start()
        f = self.settled_page(r, 0, "home_page0")
        # Translucent white icons: settings (168) and calendar (224).
        self.assertGreater(self.cell_count(f, 55, 75, blend(0xFFFFFF, 168, self.background)), 300)
        self.assertGreater(f.count(close_to(blend(0xFFFFFF, 224, self.background), 12),
                                   (200, 30, 290, 120)), 20)
        # The wooden fish glyph in its colour.
        self.assertGreater(self.cell_count(f, 150, 175, 0xF6AB75), 100)

        r.swipe("right")  # nothing left of page 0
        r.settled_frame()
        self.assertLess(r.frame().differs(f), 10)
        r.swipe("left")
        f1 = self.settled_page(r, 1, "home_page1")
        r.swipe("left")  # nothing right of page 1
        r.settled_frame()
        self.assertLess(r.frame().differs(f1), 10)
        r.swipe("right")
        self.settled_page(r, 0, "home_page0_again")
        self.assertTrue(r.alive())

    def test_a_swipe_starting_on_an_icon_does_not_open_it(self):
        r = self.start()
        self.settled_page(r, 0, "home_swipe_start")
        r.drag(150, 75, 30, 75, 150)  # starts on the weather icon
        self.settled_page(r, 1, "home_swipe_from_icon")
        r.drag(40, 75, 160, 75, 150)  # starts on the chat icon
        self.settled_page(r, 0, "home_swipe_back_from_icon")
        out = r.output()
        self.assertNotIn("Page with name", out)
        self.assertNotIn("Weather", out.split("System para init done.")[1])

    def test_icon_page_kept_across_visits(self):
        r = self.start()
        r.swipe("left")
        self.settled_page(r, 1, "home_before_leaving")
        # Pull the panel down and open the settings from it.
        r.drag(160, 15, 160, 150)
        r.wait_frame(lambda f: self.panel_edge(f) == rh.HEIGHT, 5, "the panel open")
        r.tap(60, 150)
        r.wait_output("SettingPage sub menus created.")
        r.save_png("home_left_for_settings", r.settled_frame())
        r.tap(30, 22)
        r.wait_output("Save system parameters.")
        self.settled_page(r, 1, "home_back_on_page1")
        self.assertEqual(0, self.panel_edge(r.frame()))

    def test_unregistered_icons_leave_the_desktop(self):
        r = self.start()
        before = self.settled_page(r, 0, "home_memo_before")
        r.tap(55, 175)
        r.wait_output("Page with name 'MemoPage' not found.")
        self.assertLess(r.settled_frame().differs(before), 10)
        r.swipe("left")
        before = self.settled_page(r, 1, "home_camera_before")
        r.tap(150, 75)
        r.wait_output("Page with name 'CameraPage' not found.")
        self.assertLess(r.settled_frame().differs(before), 10)
        self.assertIn("[Warn]", [l for l in r.output().splitlines() if "CameraPage" in l][0])

    def test_pull_down_panel_thresholds(self):
        r = self.start()
        self.assertEqual(0, self.panel_edge(r.settled_frame()))
        steps = [  # (from y, to y, panel edge after the release, PNG)
            (15, 94, 79, "home_panel_79_stays"),
            (94, 95, rh.HEIGHT, "home_panel_80_opens"),
            (225, 176, 161, "home_panel_161_stays_open"),
            (176, 175, 0, "home_panel_160_closes"),
        ]
        for y1, y2, edge, name in steps:
            r.drag(160, y1, 160, y2)
            f = r.settled_frame()
            r.save_png(name, f)
            self.assertEqual(edge, self.panel_edge(f), name)

    def test_sliders_set_backlight_and_mixer_without_saving(self):
        r = self.start()
        conf = os.path.join(self.work, "system_para.conf")
        # The first tick saves the record; nothing else may until 5 minutes on.
        r.wait_file(conf, lambda t: "wifi_connected=true" in t)
        saved = read(conf)
        stamp = os.stat(conf).st_mtime_ns
        r.drag(160, 15, 160, 150)
        r.wait_frame(lambda f: self.panel_edge(f) == rh.HEIGHT, 5, "the panel open")

        # Each write is seen on its own only when read before the next one
        # (the kernel merges repeated events), so watch while the finger moves.
        backlight = Inotify([os.path.dirname(r.backlight)])
        finger = threading.Thread(target=r.drag, args=(210, 180, 210, 60, 600))
        finger.start()
        while finger.is_alive():
            backlight.poll()
            time.sleep(0.002)
        finger.join()
        writes = len([p for _, p in backlight.poll() if p == r.backlight])
        backlight.close()
        self.assertGreater(writes, 3, "the backlight follows the finger")
        level = int(read(r.backlight))
        self.assertTrue(10 <= level <= 95, level)
        r.tap(210, 37)
        wait_for(lambda: read(r.backlight) == "95", 5, "backlight at its top (95)")
        r.tap(210, 183)
        wait_for(lambda: read(r.backlight) == "10", 5, "backlight at its bottom (10)")

        def attempts():
            return sum(1 for l in r.output().splitlines()
                       if "Unable to" in l or "Set 'DAC LINEOUT' volume" in l)
        self.assertEqual(0, attempts())
        r.drag(275, 180, 275, 60, 600)
        wait_for(lambda: attempts() == 1, 5, "one mixer attempt")
        r.tap(275, 120)
        wait_for(lambda: attempts() == 2, 5, "a second mixer attempt")
        r.save_png("home_panel_sliders", r.settled_frame())
        self.assertEqual(2, attempts())
        self.assertEqual(saved, read(conf))
        self.assertEqual(stamp, os.stat(conf).st_mtime_ns)


if __name__ == "__main__":
    rh.main()
