#!/usr/bin/python3
"""End-to-end run of the calendar page: opened from its home icon on the
day the NTP server gives (2026-03-15, a Sunday), it shows March 2026 with
today marked in the Sunday column and 2026 chosen in the header's year list,
from which another year and 2026 again can be picked; a vertical drag
scrolls it and a sideways swipe returns home."""
import robot_harness as rh

TODAY = rh.close_to(0x2196F3, 48)  # the theme's primary blue marks today
YEAR_BOX = (12, 12, 150, 44)  # the header's year drop-down
LIST_BOX = (14, 50, 150, 239)  # its list when open, below it


def today_marked(frame):
    return frame.count(TODAY, (0, 60, 319, 239)) > 10


def highlighted_rows(frame):
    """The first and last line of the open list's highlighted (chosen) row."""
    x1, y1, x2, y2 = LIST_BOX
    lines = [y for y in range(y1, y2 + 1) if frame.count(TODAY, (x1, y, x2, y)) > (x2 - x1) // 2]
    return (lines[0], lines[-1]) if lines else None


class CalendarEndToEnd(rh.RobotTestCase):
    def test_opens_on_today_scrolls_and_goes_back(self):
        r = self.start_robot()
        r.wait_output("Auto NTP time year: 2026, month: 3, day: 15")
        r.wait_output("System para init done.")
        home = r.home_page()
        r.open_from_home("CalendarPage")
        r.wait_frame(lambda f: f.differs(home) > 20000, 5, "the calendar")
        shown = r.settled_frame()
        r.save_png("calendar_open", shown)
        # Today's mark stands in the first (Sunday) column, below the header.
        marked = [(x, y) for x, y, c in shown.region(0, 60, 319, 239) if TODAY(c)]
        self.assertGreater(len(marked), 10)
        self.assertLess(max(x for x, _ in marked), 60, "today is not a Sunday")

        # The year list opens on the chosen year: picking it keeps today
        # shown, the row below it (a year earlier) leaves today's month.
        r.tap(80, 28)
        opened = r.wait_frame(highlighted_rows, 5, "the open year list")
        r.save_png("calendar_year_list", opened)
        top, bottom = highlighted_rows(opened)
        r.tap(80, (top + bottom) // 2)
        r.wait_frame(lambda f: not highlighted_rows(f), 5, "the closed year list")
        self.assertTrue(today_marked(r.settled_frame()), "the year list did not open on 2026")
        r.tap(80, 28)
        opened = r.wait_frame(highlighted_rows, 5, "the open year list")
        top, bottom = highlighted_rows(opened)
        r.tap(80, bottom + (bottom - top) // 2 + 4)
        r.wait_frame(lambda f: not today_marked(f), 5, "the year before")
        # Back to 2026: the list scrolled down a little shows it above 2025.
        r.tap(80, 28)
        r.wait_frame(highlighted_rows, 5, "the open year list")
        r.scroll(80, 120, 80, 200, 800)
        moved = r.settled_frame()
        r.save_png("calendar_year_list_moved", moved)
        top, bottom = highlighted_rows(moved)
        self.assertGreater(top, LIST_BOX[1] + (bottom - top), "the list did not scroll")
        r.tap(80, top - (bottom - top) // 2 - 4)
        r.wait_frame(today_marked, 5, "today's month again")
        self.assertLess(r.settled_frame().differs(shown), 200, "2026 is not shown as at first")

        r.scroll(160, 210, 160, 90, 500)
        scrolled = r.settled_frame()
        r.save_png("calendar_scrolled", scrolled)
        self.assertGreater(scrolled.differs(shown), 5000, "the drag did not scroll")
        self.assertFalse(r.home_icons_shown(scrolled))

        r.swipe("right")
        r.wait_frame(r.home_icons_shown, 5, "the home page")


if __name__ == "__main__":
    rh.main()
