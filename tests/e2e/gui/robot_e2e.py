#!/usr/bin/python3
"""End-to-end run of the robot binary.

Starts the robot in a temporary working directory with a file frame buffer,
a fake ROBOT_FS_ROOT tree and the loopback SNTP, probe and map servers, and
checks from outside what it logs, the files it writes and the frame it draws.

usage: robot_e2e.py ROBOT SERVERS_DIR DISTRICT_TABLE PNG_OUT [FB2PNG]
"""
import ctypes
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

ROBOT, SERVERS, DISTRICTS, PNG_OUT = sys.argv[1:5]
FB2PNG = sys.argv[5] if len(sys.argv) > 5 and not sys.argv[5].startswith("-") else None
del sys.argv[1:5 + (1 if FB2PNG else 0)]

NTP_TIME = 1773570030  # 2026-03-15 10:20:30 UTC, 18:20:30 at UTC+8
GPIO_LINES = [4, 32, 33, 35, 36]
DEFAULT_LINES = [
    "year=2025", "month=1", "day=1", "hour=0", "minute=0", "brightness=50", "sound=50",
    "wifi_connected=false", "auto_time=true", "auto_location=false", "city=东城区",
    "adcode=110101", "gaode_api_key=set_geo_token", "AIChat_server_url=192.168.1.100",
    "AIChat_server_port=8765", "AIChat_server_token=570391",
    "AIChat_Client_ID=00:11:22:33:44:55", "aliyun_api_key=set_cloud_token",
    "AIChat_protocol_version=1", "AIChat_sample_rate=16000", "AIChat_channels=1",
    "AIChat_frame_duration=40",
]


def wait_for(cond, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        v = cond()
        if v:
            return v
        time.sleep(0.01)
    raise AssertionError("timed out waiting for " + what)


class Server:
    def __init__(self, script, *args):
        self.proc = subprocess.Popen(["/usr/bin/python3", os.path.join(SERVERS, script), *args],
                                     stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        assert line.startswith("PORT "), line
        self.port = int(line.split()[1])

    def stop(self):
        self.proc.terminate()
        self.proc.wait()
        self.proc.stdout.close()


class Inotify:
    """Records, in order, every file closed after writing under some folders."""
    IN_CLOSE_WRITE = 0x08

    def __init__(self, dirs):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK)
        assert self.fd >= 0
        self.wd = {}
        for d in dirs:
            wd = self.libc.inotify_add_watch(self.fd, d.encode(), self.IN_CLOSE_WRITE)
            assert wd >= 0, d
            self.wd[wd] = d
        self.events = []  # (time, path)

    def poll(self):
        while True:
            r, _, _ = select.select([self.fd], [], [], 0)
            if not r:
                return
            buf = os.read(self.fd, 65536)
            now = time.monotonic()
            off = 0
            while off < len(buf):
                wd, _mask, _cookie, length = struct.unpack_from("iIII", buf, off)
                name = buf[off + 16:off + 16 + length].rstrip(b"\0").decode()
                self.events.append((now, os.path.join(self.wd[wd], name)))
                off += 16 + length

    def close(self):
        os.close(self.fd)


def write_png(path, raw, width=320, height=240):
    if FB2PNG:
        raw_path = path + ".raw"
        with open(raw_path, "wb") as f:
            f.write(raw)
        subprocess.run([FB2PNG, raw_path, path], check=True)
        os.unlink(raw_path)
        return
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            (p,) = struct.unpack_from("<H", raw, 2 * (y * width + x))
            r, g, b = (p >> 11) & 0x1F, (p >> 5) & 0x3F, p & 0x1F
            rows += bytes([(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)])

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


class RobotRun:
    def __init__(self, work, env_extra=None):
        self.work = work
        self.root = os.path.join(work, "fsroot")
        self.gpio = os.path.join(self.root, "sys/class/gpio")
        if not os.path.isdir(self.gpio):
            os.makedirs(os.path.join(self.root, "sys/class/backlight/backlight"))
            open(os.path.join(self.root, "sys/class/backlight/backlight/brightness"), "w").close()
            os.makedirs(self.gpio)
            for name in ("export", "unexport"):
                open(os.path.join(self.gpio, name), "w").close()
            for line in GPIO_LINES:
                d = os.path.join(self.gpio, "gpio%d" % line)
                os.makedirs(d)
                with open(os.path.join(d, "direction"), "w") as f:
                    f.write("in")
                with open(os.path.join(d, "value"), "w") as f:
                    f.write("x")
        self.fb = os.path.join(work, "fb.raw")
        with open(self.fb, "wb"):
            pass
        self.touch = os.path.join(work, "touch")
        if not os.path.exists(self.touch):
            os.mkfifo(self.touch)
        self.clock = os.path.join(work, "clock")
        self.ntp = Server("sntp/sntp_server.py", "--mode", "answer", "--time", str(NTP_TIME))
        self.probe = Server("probe/probe_server.py", "--mode", "accept")
        self.map = Server("map/map_server.py", "--dir", work, "--mode", "normal")
        env = dict(os.environ)
        env.update({
            "ROBOT_DISPLAY": "fbdev",
            "LV_LINUX_FBDEV_DEVICE": self.fb,
            "LV_LINUX_EVDEV_POINTER_DEVICE": self.touch,
            "ROBOT_FS_ROOT": self.root,
            "ROBOT_NTP_SERVER": "127.0.0.1:%d" % self.ntp.port,
            "ROBOT_PROBE_ADDR": "127.0.0.1:%d" % self.probe.port,
            "ROBOT_MAP_BASE_URL": "https://127.0.0.1:%d" % self.map.port,
            "ROBOT_CLOCK_FILE": self.clock,
            "TZ": "UTC",
        })
        env.update(env_extra or {})
        dirs = [self.gpio] + [os.path.join(self.gpio, "gpio%d" % n) for n in GPIO_LINES]
        self.watch = Inotify(dirs)
        self.out_path = os.path.join(work, "robot.out")
        self.out = open(self.out_path, "w")
        self.start = time.monotonic()
        self.proc = subprocess.Popen([ROBOT], cwd=work, env=env, stdout=self.out,
                                     stderr=subprocess.STDOUT)

    def output(self):
        with open(self.out_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_output(self, text, timeout=20):
        return wait_for(lambda: text in self.output(), timeout, repr(text) + " in\n" + self.output())

    def alive(self):
        return self.proc.poll() is None

    def stop(self):
        if self.alive():
            self.proc.terminate()
        self.proc.wait()
        self.out.close()
        self.watch.close()
        for s in (self.ntp, self.probe, self.map):
            s.stop()


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


class RobotEndToEnd(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="robot-e2e-")
        shutil.copyfile(DISTRICTS, os.path.join(self.work, "gaode_adcode.json"))
        self.run_ = None

    def tearDown(self):
        if self.run_:
            self.run_.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def test_first_start(self):
        conf = os.path.join(self.work, "system_para.conf")
        r = self.run_ = RobotRun(self.work)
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
        def frame():
            with open(r.fb, "rb") as f:
                data = f.read()
            return len(data) >= 320 * 240 * 2 and data
        raw = wait_for(frame, 10, "a frame")
        self.assertEqual(320 * 240 * 2, len(raw))
        write_png(PNG_OUT, raw)
        pixels = struct.unpack("<%dH" % (320 * 240), raw)
        counts = {}
        for p in pixels:
            counts[p] = counts.get(p, 0) + 1
        background = max(counts, key=counts.get)
        self.assertGreater(len(counts), 1, "the frame is one plain colour")
        bright = sum(c for p, c in counts.items() if (p >> 11) > 20 and ((p >> 5) & 0x3F) > 40)
        self.assertGreater(bright, 20, "no text on the home screen")
        self.assertLess(((background >> 11) & 0x1F), 8, "the background is not dark")
        self.assertTrue(r.alive())

    def test_location_by_ip_and_manual_time(self):
        conf = os.path.join(self.work, "system_para.conf")
        lines = [l.replace("auto_location=false", "auto_location=true")
                  .replace("auto_time=true", "auto_time=false")
                  .replace("year=2025", "year=2024").replace("month=1", "month=2")
                  .replace("day=1", "day=29").replace("hour=0", "hour=13")
                  .replace("minute=0", "minute=45")
                 for l in DEFAULT_LINES]
        with open(conf, "w") as f:
            f.write("\n".join(lines) + "\n")
        r = self.run_ = RobotRun(self.work)
        r.wait_output("System para init done.")
        out = r.output()
        self.assertNotIn("Load system parameters failed", out)
        self.assertIn("Manual time year: 2024, month: 2, day: 29, hour: 13, minute: 45", out)
        self.assertIn("Auto location city: 北京市, adcode: 110000", out)
        self.assertNotIn("Manual location city", out)
        # 2024-02-29 13:45 in the process's zone (UTC here).
        self.assertEqual("1709214300", read(r.clock).strip())
        wait_for(lambda: "city=北京市" in read(conf), 10, "the saved location")
        self.assertIn("adcode=110000", read(conf).splitlines())


if __name__ == "__main__":
    unittest.main(verbosity=2)
