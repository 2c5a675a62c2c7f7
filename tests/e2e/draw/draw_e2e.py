#!/usr/bin/python3
"""End-to-end run of the drawing page: opened from its home icon, two drag
strokes leave red along their paths and nothing between them, a tap draws
nothing, Clear whitens the canvas and Back returns home."""
import robot_harness as rh
from robot_harness import close_to

RED = close_to(0xF44336, 40)
WHITE = close_to(0xFFFFFF, 8)
CANVAS = (0, 60, 319, 239)  # below the buttons


def red_near(frame, x, y, r=3):
    return frame.count(RED, (x - r, y - r, x + r, y + r)) > 0


class DrawEndToEnd(rh.RobotTestCase):
    def test_strokes_tap_clear_and_back(self):
        self.write_parameters({"auto_time": "false"})
        r = self.start_robot()
        r.wait_output("System para init done.")
        home = r.home_page()
        r.open_from_home("DrawPage")
        blank = r.wait_frame(lambda f: f.count(WHITE, CANVAS) > 0.99 * 320 * 180, 5, "a white canvas")
        blank = r.settled_frame()
        r.save_png("draw_blank", blank)

        r.drag(40, 120, 140, 120, 500)
        r.drag(180, 200, 280, 200, 500)
        drawn = r.settled_frame()
        r.save_png("draw_strokes", drawn)
        for x in range(50, 131, 10):
            self.assertTrue(red_near(drawn, x, 120), "first stroke at x %d" % x)
        for x in range(190, 271, 10):
            self.assertTrue(red_near(drawn, x, 200), "second stroke at x %d" % x)
        # Nothing joins the end of the first to the start of the second.
        for i in range(1, 10):
            self.assertFalse(red_near(drawn, 140 + 4 * i, 120 + 8 * i), "between the strokes, step %d" % i)
        self.assertEqual(0, drawn.count(RED, (0, 140, 319, 185)))

        r.tap(100, 165)
        tapped = r.settled_frame()
        self.assertEqual(0, tapped.differs(drawn, CANVAS, tolerance=0), "a tap drew")

        r.tap(277, 30)  # Clear
        cleared = r.wait_frame(lambda f: f.count(WHITE, CANVAS) == 320 * 180, 5, "the cleared canvas")
        r.save_png("draw_cleared", cleared)

        r.tap(42, 30)  # Back
        r.wait_frame(r.home_icons_shown, 5, "the home page")


if __name__ == "__main__":
    rh.main()
