#!/usr/bin/python3
"""End-to-end runs of the weather page: opened from its home icon, it asks
the loopback map service about 1 s later and shows the answer, a failed
query shows the error box over the labels it keeps, and with automatic
location on it locates the robot by IP first."""
import time

import robot_harness as rh
from robot_harness import wait_for

WEATHER = "GET /v3/weather/weatherInfo?"
TEMPERATURE = (20, 80, 200, 170)  # where the temperature label stands
LABELS = [(0, 0, 185, 60), (0, 200, 319, 239)]  # place and date; wind and humidity (clear of sun and cloud)


def ink(frame, box):
    """The pixels of `box` that stand out from its most common colour."""
    pixels = frame.region(*box)
    counts = {}
    for _, _, c in pixels:
        counts[c] = counts.get(c, 0) + 1
    bg = max(counts, key=counts.get)
    return {(x, y) for x, y, c in pixels if max(abs(c[i] - bg[i]) for i in range(3)) > 40}


class WeatherEndToEnd(rh.RobotTestCase):
    def open_weather(self, parameters=None, **kwargs):
        self.write_parameters(parameters)
        r = self.start_robot(**kwargs)
        r.wait_output("System para init done.")
        home = r.home_page()
        r.open_from_home("WeatherPage")
        self.tapped = time.monotonic()
        r.wait_frame(lambda f: f.differs(home) > 20000, 5, "the weather page")
        return r

    def queries(self, r, prefix=WEATHER):
        return [l[4:] for l in r.map.lines() if l.startswith(prefix)]

    def test_queries_a_second_after_opening_and_shows_the_answer(self):
        r = self.open_weather()
        before = r.settled_frame(quiet=0.2)
        self.assertEqual([], self.queries(r), "asked before its first second")
        r.save_png("weather_opened", before)
        wait_for(lambda: self.queries(r), 5, "the weather query")
        waited = time.monotonic() - self.tapped
        self.assertGreater(waited, 0.7)
        self.assertLess(waited, 3.0)
        self.assertEqual(["/v3/weather/weatherInfo?city=110101&key=set_geo_token"], self.queries(r))
        # "14°" becomes "27°"; place and date stay.
        after = r.wait_frame(lambda f: f.differs(before, TEMPERATURE) > 200, 5, "the answer shown")
        r.save_png("weather_answer", r.settled_frame())
        self.assertEqual(ink(before, LABELS[0]), ink(after, LABELS[0]))
        self.assertNotIn("weather info get fail.", r.output())
        # Sideways swipes go back home.
        r.swipe("right")
        r.wait_frame(r.home_icons_shown, 5, "the home page")

    def test_failed_query_shows_the_box_and_keeps_the_labels(self):
        # The service holds its answer until told: the page, which waits for
        # it, is read before the box can come.
        r = self.open_weather(weather_mode="notfound", map_args=("--hold",))
        wait_for(lambda: self.queries(r), 5, "the weather query")
        before = r.settled_frame(quiet=0.2)
        r.map.send("answer")
        boxed = r.wait_frame(lambda f: f.differs(before) > 20000, 5, "the error box")
        boxed = r.settled_frame()
        r.save_png("weather_failed", boxed)
        for box in LABELS:
            kept, shown = ink(before, box), ink(boxed, box)
            self.assertGreater(len(kept), 100)
            self.assertGreater(len(kept & shown), 0.9 * len(kept | shown), box)
        self.assertIn("weather info get fail.", r.output())

    def test_automatic_location_locates_by_ip_first(self):
        r = self.open_weather({"auto_location": "true"})
        wait_for(lambda: self.queries(r), 6, "the weather query")
        lines = [l for l in r.map.lines() if l.startswith("GET ")]
        # One IP query at start-up, one by the page, then the weather of the
        # area code found.
        self.assertEqual(["GET /v3/ip?key=set_geo_token"] * 2 +
                         ["GET /v3/weather/weatherInfo?city=110000&key=set_geo_token"], lines)
        r.save_png("weather_by_ip", r.settled_frame())


if __name__ == "__main__":
    rh.main()
