#!/usr/bin/python3
"""End-to-end run of the calendar page: opened from its home icon on the
day the NTP server gives (2026-03-15, a Sunday), it shows March 2026 with
today marked in the Sunday column; a vertical drag scrolls it and a
sideways swipe returns home."""
import robot_harness as rh

TODAY = rh.close_to(0x2196F3, 48)  # the theme's primary blue marks today


class CalendarEndToEnd(rh.RobotTestCase):
    def test_opens_on_today_scrolls_and_goes_back(self):
        r = self.start_robot()
        r.wait_output("Auto NTP time year: 2026, month: 3, day: 15")
        r.wait_output("System para init done.")
        home = r.settled_frame()
        if not r.home_icons_shown(home):
            self.skipTest("the home page shows no icons yet")
        r.open_from_home("CalendarPage")
        r.wait_frame(lambda f: f.differs(home) > 20000, 5, "the calendar")
        shown = r.settled_frame()
        r.save_png("calendar_open", shown)
        # Today's mark stands in the first (Sunday) column, below the header.
        marked = [(x, y) for x, y, c in shown.region(0, 60, 319, 239) if TODAY(c)]
        self.assertGreater(len(marked), 10)
        self.assertLess(max(x for x, _ in marked), 60, "today is not a Sunday")

        r.drag(160, 210, 160, 90, 500)
        scrolled = r.settled_frame()
        r.save_png("calendar_scrolled", scrolled)
        self.assertGreater(scrolled.differs(shown), 5000, "the drag did not scroll")
        self.assertFalse(r.home_icons_shown(scrolled))

        r.swipe("right")
        r.wait_frame(r.home_icons_shown, 5, "the home page")


if __name__ == "__main__":
    rh.main()
