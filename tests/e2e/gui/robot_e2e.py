#!/usr/bin/python3
"""End-to-end run of the robot binary at start-up: what it logs, the files it
writes and the frame it draws, against the loopback SNTP, probe and map
servers."""
import os

import robot_harness as rh
from robot_harness import DEFAULT_LINES, GPIO_LINES, NTP_TIME, read, wait_for


class RobotEndToEnd(rh.RobotTestCase):
    def test_first_start(self):
        conf = os.path.join(self.work, "system_para.conf")
        r = self.start_robot()
        r.wait_output("Load system parameters failed, create a new config file.")
        self.assertIn("[Warn]", [l for l in r.output().splitlines()
                                 if "Load system parameters failed" in l][0])
        # Written at once with the defaults, before the first tick.
        first = wait_for(lambda: os.path.exists(conf) and read(conf), 5, "parameter file")
        self.assertEqual("\n".join(DEFAULT_LINES) + "\n", first)
        self.assertEqual(0o600, os.stat(conf).st_mode & 0o777)

        r.wait_output("System para init done.")
        out = r.output()
        self.assertIn("Auto NTP time year: 2026, month: 3, day: 15, hour: 18, minute: 20", out)
        self.assertIn("Manual location city: 东城区, adcode: 110101", out)
        # The clock is set from the NTP answer with its seconds dropped.
        self.assertEqual(str(NTP_TIME // 60 * 60), read(r.clock).strip())

        # GPIO: five lines exported and set to "out" in order, then each set to 0.
        def gpio_events():
            r.watch.poll()
            return len(r.watch.events) >= 15 and r.watch.events
        events = [p for _, p in wait_for(gpio_events, 10, "GPIO writes")]
        expected = []
        for n in GPIO_LINES:
            expected += [os.path.join(r.gpio, "export"),
                         os.path.join(r.gpio, "gpio%d" % n, "direction")]
        expected += [os.path.join(r.gpio, "gpio%d" % n, "value") for n in GPIO_LINES]
        self.assertEqual(expected, events[:15])
        self.assertEqual("36", read(os.path.join(r.gpio, "export")))
        for n in GPIO_LINES:
            self.assertEqual("out", read(os.path.join(r.gpio, "gpio%d" % n, "direction")))
        for n in GPIO_LINES[1:]:
            self.assertEqual("0", read(os.path.join(r.gpio, "gpio%d" % n, "value")))

        # The LED alternates 1, 0, 1 once a second, starting at the first tick.
        led = os.path.join(r.gpio, "gpio4", "value")
        seen = []

        def led_ticks():
            r.watch.poll()
            for t, p in r.watch.events[15:]:
                if p == led and all(t != s[0] for s in seen):
                    seen.append((t, read(led)))
            return len(seen) >= 3
        wait_for(led_ticks, 10, "three LED ticks")
        self.assertEqual(["1", "0", "1"], [v for _, v in seen[:3]])
        gaps = [seen[i + 1][0] - seen[i][0] for i in range(2)]
        for g in gaps:
            self.assertGreater(g, 0.6)
            self.assertLess(g, 1.6)

        # The first tick saved the record with the NTP date and the probe result.
        saved = read(conf).splitlines()
        self.assertEqual(22, len(saved))
        for line in ("year=2026", "month=3", "day=15", "hour=18", "minute=20",
                     "wifi_connected=true"):
            self.assertIn(line, saved)

        # The home screen is in the frame buffer.
        frame = r.frame()
        r.save_png("home_screen", frame)
        counts = {}
        for p in frame.pixels:
            counts[p] = counts.get(p, 0) + 1
        background = max(counts, key=counts.get)
        self.assertGreater(len(counts), 1, "the frame is one plain colour")
        bright = sum(c for p, c in counts.items() if (p >> 11) > 20 and ((p >> 5) & 0x3F) > 40)
        self.assertGreater(bright, 20, "no text on the home screen")
        self.assertLess(((background >> 11) & 0x1F), 8, "the background is not dark")
        self.assertTrue(r.alive())

    def test_location_by_ip_and_manual_time(self):
        conf = os.path.join(self.work, "system_para.conf")
        self.write_parameters({"auto_location": "true", "auto_time": "false", "year": "2024",
                               "month": "2", "day": "29", "hour": "13", "minute": "45"})
        r = self.start_robot()
        r.wait_output("System para init done.")
        out = r.output()
        self.assertNotIn("Load system parameters failed", out)
        self.assertIn("Manual time year: 2024, month: 2, day: 29, hour: 13, minute: 45", out)
        self.assertIn("Auto location city: 北京市, adcode: 110000", out)
        self.assertNotIn("Manual location city", out)
        # 2024-02-29 13:45 at the robot's UTC+8.
        self.assertEqual("1709185500", read(r.clock).strip())
        wait_for(lambda: "city=北京市" in read(conf), 10, "the saved location")
        self.assertIn("adcode=110000", read(conf).splitlines())


if __name__ == "__main__":
    rh.main()
