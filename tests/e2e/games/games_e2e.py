#!/usr/bin/python3
"""The calculator, 2048, the memory game and the wooden fish in the robot
binary: each opens from its home icon and is played through the touch
device; what it draws is read from the frame buffer."""
import time

import robot_harness as rh
from robot_harness import close_to


# Home icons (centres) on the home page's two icon pages.
ICONS = {
    "GameMuyuPage": (0, 145, 175),
    "Game2048Page": (0, 240, 175),
    "GameMemoryPage": (1, 50, 175),
    "CalculatorPage": (1, 240, 175),
}

BLUE = 0x2196F3          # the palette's main blue: the calculator's operator keys
EMPTY_TILE = 0x023535    # an empty 2048 cell
CARD = 0xB07010          # a memory card
MERIT = 0xF8BA14         # the wooden fish's count

KEYPAD = (0, 0, 239, 239)
DISPLAY = (222, 0, 319, 170)
BOARD = (0, 0, 239, 239)
COUNT_LABEL = (150, 15, 319, 55)


def bright(c):
    return min(c) > 150


def runs(flags):
    """(first, last) of every run of true values."""
    out, start = [], None
    for i, f in enumerate(list(flags) + [False]):
        if f and start is None:
            start = i
        elif not f and start is not None:
            out.append((start, i - 1))
            start = None
    return out


class Games(rh.RobotTestCase):
    def setUp(self):
        super().setUp()
        self.r = self.start_robot()
        self.r.wait_output("System para init done.")
        self.home = [self.r.home_page()]
        self.icon_page = 0

    def settled(self):
        return self.r.settled_frame(quiet=0.4)

    def open_from_home(self, page, pred, what):
        icon_page, x, y = ICONS[page]
        while self.icon_page != icon_page:
            self.r.swipe("left" if icon_page > self.icon_page else "right")
            self.icon_page += 1 if icon_page > self.icon_page else -1
            self.settled()
        if len(self.home) <= self.icon_page:
            self.home.append(self.settled())
        self.r.tap(x, y)
        return self.r.wait_frame(pred, what=what)

    def assert_home(self):
        """The home page is shown again, on the icon page it was left from."""
        ref = self.home[self.icon_page]
        try:
            return self.r.wait_frame(lambda f: f.differs(ref, (0, 40, 319, 239)) < 200, what="the home page")
        except AssertionError:
            self.r.save_png("not_home", self.r.frame())
            self.r.save_png("home_ref", ref)
            raise

    # The calculator.
    def keypad_keys(self, frame):
        """Centres of the 16 keys, found from the blue operator circles: the
        "+", "-", "x" and "/" column gives the rows, the "=" key the column
        spacing."""
        blue = close_to(BLUE, 8)
        cols = runs(any(blue(frame.pixel(x, y)) for y in range(0, 240)) for x in range(0, 240))
        self.assertEqual(2, len(cols), cols)
        x3 = (cols[1][0] + cols[1][1]) // 2
        x2 = (cols[0][0] + cols[0][1]) // 2
        rows = runs(any(blue(frame.pixel(x, y)) for x in range(*cols[1])) for y in range(240))
        self.assertEqual(4, len(rows), rows)
        ys = [(a + b) // 2 for a, b in rows]
        xs = [x3 - (3 - c) * (x3 - x2) for c in range(4)]
        keys = "123+456-789*.0=/"
        return {k: (xs[i % 4], ys[i // 4]) for i, k in enumerate(keys)}

    def display_text(self, frame):
        return frame.count(bright, DISPLAY)

    def display_blink(self):
        """The calculator once settled, over one blink of the display's
        cursor (400 ms on, 400 ms off): the frames with the cursor off and
        on, told apart by the display's bright pixels."""
        self.r.settled_frame(quiet=0.3)
        frames = []
        end = time.monotonic() + 1.0
        while time.monotonic() < end:
            frames.append(self.r.frame())
            time.sleep(0.05)
        return min(frames, key=self.display_text), max(frames, key=self.display_text)

    def display_settled(self):
        """The calculator settled, its cursor off."""
        return self.display_blink()[0]

    def test_calculator(self):
        frame = self.open_from_home("CalculatorPage", lambda f: f.count(close_to(BLUE, 8), KEYPAD) > 3000,
                                    "the calculator's blue keys")
        frame, cursor_on = self.display_blink()
        self.r.save_png("calculator_page", cursor_on)
        self.assertGreater(cursor_on.differs(frame, DISPLAY), 20, "the display's cursor does not blink")
        keys = self.keypad_keys(frame)
        empty = self.display_text(frame)

        def press(k):
            self.r.tap(*keys[k])

        for k in "12+3":
            press(k)
        typed = self.display_settled()
        self.assertGreater(self.display_text(typed), empty + 150, "the keys are not shown")
        press("=")
        result = self.display_settled()
        self.r.save_png("calculator_result", result)
        self.assertGreater(self.display_text(result), self.display_text(typed) + 100, "no result line")
        # Locked: keys change nothing.
        press("5")
        press("7")
        self.assertLess(self.display_settled().differs(result, DISPLAY), 10)
        # Backspace (bottom right) clears the display and unlocks the keypad.
        self.r.tap(279, 203)
        cleared = self.display_settled()
        self.assertLess(self.display_text(cleared), empty + 60)
        press("9")
        self.assertGreater(self.display_text(self.display_settled()), empty + 40)
        self.r.swipe("right")
        self.assert_home()
        self.assertTrue(self.r.alive())

    # 2048.
    def test_2048(self):
        frame = self.open_from_home("Game2048Page", lambda f: f.count(close_to(EMPTY_TILE, 6), BOARD) > 5000,
                                    "the 2048 board")
        start = self.settled()
        self.r.save_png("game2048_page", start)
        last = start
        changed = False
        for d in ("left", "right", "up", "down", "left", "up"):
            self.r.swipe(d, 120, 120)
            f = self.settled()
            self.assertGreater(f.count(close_to(EMPTY_TILE, 6), BOARD), 1000, "the board is gone after " + d)
            changed = changed or f.differs(last, BOARD) > 50
            last = f
        self.assertTrue(changed, "no swipe moved a tile")
        self.r.save_png("game2048_played", last)
        # Short taps on Restart and Back do nothing.
        self.r.tap(272, 70)
        self.r.tap(272, 170)
        self.assertLess(self.settled().differs(last, BOARD), 10)
        self.r.long_press(272, 170)
        self.assert_home()

    # The memory game.
    def card_box(self, i):
        x, y = 40 + 60 * (i % 4), 60 * (i // 4)
        return (x + 8, y + 8, x + 51, y + 51)

    def card_centre(self, i):
        x1, y1, x2, y2 = self.card_box(i)
        return ((x1 + x2) // 2, (y1 + y2) // 2)

    def digit(self, frame, i):
        """Pixels of card i's middle that are not the card's brown: its number."""
        x, y = self.card_centre(i)
        return frame.count(lambda c: not close_to(CARD, 40)(c), (x - 10, y - 10, x + 10, y + 10))

    def test_memory(self):
        self.open_from_home("GameMemoryPage", lambda f: f.count(close_to(CARD, 8)) > 15000, "the cards")
        frame = self.settled()
        self.r.save_png("game_memory_page", frame)
        brown = close_to(CARD, 8)
        for i in range(16):
            self.assertGreater(frame.count(brown, self.card_box(i)), 500, "card %d" % i)
            self.assertEqual(0, self.digit(frame, i), "card %d shows its number" % i)
        # Card 0's partner is in the lower half: try each there in turn.
        for partner in range(8, 16):
            self.r.tap(*self.card_centre(0))
            up = self.settled()
            self.assertGreater(self.digit(up, 0), 5, "card 0 did not turn")
            self.r.tap(*self.card_centre(partner))
            f = self.settled()
            if f.count(brown, self.card_box(0)) < 50:
                break
            # Not a pair: card 0 turned back, the other shows its number.
            self.assertEqual(0, self.digit(f, 0))
            self.assertGreater(self.digit(f, partner), 5)
        else:
            self.fail("no card of the lower half matches card 0")
        self.r.save_png("game_memory_pair", f)
        self.assertLess(f.count(brown, self.card_box(partner)), 50, "the pair did not disappear")
        for i in range(1, 16):
            if i != partner:
                self.assertGreater(f.count(brown, self.card_box(i)), 500)
        self.r.swipe("left")
        self.assert_home()

    # The wooden fish.
    def test_wooden_fish(self):
        self.open_from_home("GameMuyuPage", lambda f: f.count(close_to(MERIT, 30), COUNT_LABEL) > 100,
                            "the count")
        frames = [self.settled()]
        self.r.save_png("game_muyu_page", frames[0])
        for _ in range(3):
            self.r.tap(160, 140)
            frames.append(self.settled())
        labels = [f.region(*COUNT_LABEL) for f in frames]
        for i in range(3):
            self.assertNotEqual(labels[i], labels[i + 1], "tap %d did not count" % (i + 1))
        self.r.save_png("game_muyu_counted", frames[-1])
        # Swipes up and down neither count nor leave.
        self.r.swipe("up")
        self.r.swipe("down")
        self.assertEqual(labels[-1], self.settled().region(*COUNT_LABEL))
        # The count lasts across visits.
        self.r.swipe("right")
        self.assert_home()
        self.open_from_home("GameMuyuPage", lambda f: f.count(close_to(MERIT, 30), COUNT_LABEL) > 100,
                            "the count")
        self.assertEqual(labels[-1], self.settled().region(*COUNT_LABEL))


if __name__ == "__main__":
    rh.main()
