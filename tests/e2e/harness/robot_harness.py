"""Harness for end-to-end runs of the robot binary.

A test starts the robot in a temporary working directory with the file frame
buffer, a touch FIFO, a fake ROBOT_FS_ROOT tree (GPIO lines and backlight),
ROBOT_CLOCK_FILE and the loopback SNTP, probe and map servers, then drives it
from outside: touches through the touch tool, frames read from the frame
buffer file, log lines, and the files the robot writes.

The build tells the harness where things are through the environment
(robot_e2e_test in cmake/RobotHelpers.cmake sets them):
  ROBOT_E2E_ROBOT      the robot binary
  ROBOT_E2E_TOUCH      the touch tool
  ROBOT_E2E_PRELOAD    libraries preloaded into the robot (LD_PRELOAD), if any
  ROBOT_E2E_FB2PNG     the frame-to-PNG tool (optional)
  ROBOT_E2E_SERVERS    tests/servers
  ROBOT_E2E_RUNTIME    runtime/ of the source tree (district table, model, hotword files)
  ROBOT_E2E_PNG_DIR    where kept PNGs go
"""
import ctypes
import os
import select
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

WIDTH, HEIGHT = 320, 240
FRAME_BYTES = WIDTH * HEIGHT * 2
GPIO_LINES = [4, 32, 33, 35, 36]
MOTOR_LINES = [32, 33, 35, 36]
NTP_TIME = 1773570030  # 2026-03-15 10:20:30 UTC, 18:20:30 at UTC+8

# The home page's icons: page name -> (icon page, centre x, centre y) on the
# screen.
HOME_ICONS = {
    "SettingPage": (0, 55, 75), "WeatherPage": (0, 150, 75), "CalendarPage": (0, 245, 75),
    "MemoPage": (0, 55, 175), "GameMuyuPage": (0, 150, 175), "Game2048Page": (0, 245, 175),
    "ChatBotPage": (1, 55, 75), "CameraPage": (1, 150, 75), "YOLOPage": (1, 245, 75),
    "GameMemoryPage": (1, 55, 175), "DrawPage": (1, 150, 175), "CalculatorPage": (1, 245, 175),
}

# The parameter file the robot writes on its first start.
DEFAULT_LINES = [
    "year=2025", "month=1", "day=1", "hour=0", "minute=0", "brightness=50", "sound=50",
    "wifi_connected=false", "auto_time=true", "auto_location=false", "city=东城区",
    "adcode=110101", "gaode_api_key=set_geo_token", "AIChat_server_url=192.168.1.100",
    "AIChat_server_port=8765", "AIChat_server_token=570391",
    "AIChat_Client_ID=00:11:22:33:44:55", "aliyun_api_key=set_cloud_token",
    "AIChat_protocol_version=1", "AIChat_sample_rate=16000", "AIChat_channels=1",
    "AIChat_frame_duration=40",
]


def env_path(name, required=True):
    value = os.environ.get(name)
    if required and not value:
        raise RuntimeError(name + " is not set (run the test through ctest)")
    return value


def wait_for(cond, timeout, what):
    """Polls `cond` until it gives a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        v = cond()
        if v:
            return v
        if time.monotonic() >= deadline:
            raise AssertionError("timed out waiting for " + (what() if callable(what) else what))
        time.sleep(0.01)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def parameter_file(overrides=None):
    """The default parameter file text with some keys replaced: {"auto_time": "false"}."""
    overrides = dict(overrides or {})
    lines = []
    for line in DEFAULT_LINES:
        key = line.split("=", 1)[0]
        lines.append("%s=%s" % (key, overrides.pop(key)) if key in overrides else line)
    lines += ["%s=%s" % kv for kv in overrides.items()]
    return "\n".join(lines) + "\n"


class Server:
    """A loopback server of tests/servers, started as a child process; its first
    line "PORT <n>" gives its port, later lines are collected."""

    def __init__(self, script, *args):
        path = os.path.join(env_path("ROBOT_E2E_SERVERS"), script)
        cmd = ["/usr/bin/python3", path, *args] if script.endswith(".py") else [path, *args]
        self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stdin=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        assert line.startswith("PORT "), line
        self.port = int(line.split()[1])
        self._lines = []
        os.set_blocking(self.proc.stdout.fileno(), False)

    def lines(self):
        """Every line printed after the port line so far."""
        while True:
            try:
                line = self.proc.stdout.readline()
            except (BlockingIOError, ValueError):
                break
            if not line:
                break
            self._lines.append(line.rstrip("\n"))
        return list(self._lines)

    def send(self, line):
        """Writes one command line to the server's standard input."""
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        self.proc.wait()
        for f in (self.proc.stdout, self.proc.stdin):
            try:
                f.close()
            except OSError:
                pass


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
                return self.events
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


def rgb565(p):
    """An RGB565 pixel as 8-bit (r, g, b)."""
    r, g, b = (p >> 11) & 0x1F, (p >> 5) & 0x3F, p & 0x1F
    return ((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2))


class Frame:
    """One 320 x 240 RGB565 frame."""

    def __init__(self, raw):
        assert len(raw) == FRAME_BYTES, len(raw)
        self.raw = raw
        self.pixels = struct.unpack("<%dH" % (WIDTH * HEIGHT), raw)

    def pixel(self, x, y):
        return rgb565(self.pixels[y * WIDTH + x])

    def region(self, x1, y1, x2, y2):
        """Every (x, y, (r, g, b)) of the rectangle, both corners included."""
        return [(x, y, self.pixel(x, y)) for y in range(y1, y2 + 1) for x in range(x1, x2 + 1)]

    def count(self, pred, box=(0, 0, WIDTH - 1, HEIGHT - 1)):
        """How many pixels of `box` have a colour for which pred((r, g, b)) holds."""
        return sum(1 for _, _, c in self.region(*box) if pred(c))

    def differs(self, other, box=(0, 0, WIDTH - 1, HEIGHT - 1), tolerance=8):
        return sum(1 for (_, _, a), (_, _, b) in zip(self.region(*box), other.region(*box))
                   if max(abs(a[i] - b[i]) for i in range(3)) > tolerance)

    def covered(self, box):
        """The frame with the box (both corners included) painted black: for
        keeping a screen without a measured figure that differs run by run."""
        x1, y1, x2, y2 = box
        pixels = list(self.pixels)
        for y in range(y1, y2 + 1):
            pixels[y * WIDTH + x1:y * WIDTH + x2 + 1] = [0] * (x2 - x1 + 1)
        return Frame(struct.pack("<%dH" % (WIDTH * HEIGHT), *pixels))

    def save_png(self, path):
        fb2png = os.environ.get("ROBOT_E2E_FB2PNG")
        if fb2png:
            raw_path = path + ".raw"
            with open(raw_path, "wb") as f:
                f.write(self.raw)
            subprocess.run([fb2png, raw_path, path], check=True)
            os.unlink(raw_path)
            return
        rows = bytearray()
        for y in range(HEIGHT):
            rows.append(0)
            for x in range(WIDTH):
                rows += bytes(self.pixel(x, y))

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def close_to(colour, tolerance=24):
    """A predicate for Frame.count: the pixel is within `tolerance` of `colour`
    (an (r, g, b) tuple or 0xRRGGBB) in every channel."""
    if isinstance(colour, int):
        colour = ((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF)
    return lambda c: all(abs(c[i] - colour[i]) <= tolerance for i in range(3))


class Robot:
    """One run of the robot binary in the working directory `work`."""

    def __init__(self, work, env=None, ntp_mode="answer", probe_mode="accept", map_mode="normal",
                 ntp_time=NTP_TIME, weather_mode="normal", map_args=()):
        self.work = work
        self.root = os.path.join(work, "fsroot")
        self.gpio = os.path.join(self.root, "sys/class/gpio")
        self.backlight = os.path.join(self.root, "sys/class/backlight/backlight/brightness")
        if not os.path.isdir(self.gpio):
            os.makedirs(os.path.dirname(self.backlight))
            open(self.backlight, "w").close()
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
        self.touch_path = os.path.join(work, "touch")
        if not os.path.exists(self.touch_path):
            os.mkfifo(self.touch_path)
        # Held open for the whole run, as a touch panel's device always is: an
        # evdev driver's blocking open returns at once, and the reader never
        # sees the end of the FIFO between touches.
        self.touch_hold = os.open(self.touch_path, os.O_RDWR | os.O_NONBLOCK)
        self.clock = os.path.join(work, "clock")
        self.conf = os.path.join(work, "system_para.conf")
        self.servers = []
        self.ntp = self._server("sntp/sntp_server.py", "--mode", ntp_mode, "--time", str(ntp_time))
        self.probe = self._server("probe/probe_server.py", "--mode", probe_mode)
        self.map = self._server("map/map_server.py", "--dir", work, "--mode", map_mode,
                                "--weather-mode", weather_mode, *map_args)
        full_env = dict(os.environ)
        full_env.update({
            "ROBOT_DISPLAY": "fbdev",
            "LV_LINUX_FBDEV_DEVICE": self.fb,
            "LV_LINUX_EVDEV_POINTER_DEVICE": self.touch_path,
            "ROBOT_FS_ROOT": self.root,
            "ROBOT_NTP_SERVER": "127.0.0.1:%d" % self.ntp.port,
            "ROBOT_PROBE_ADDR": "127.0.0.1:%d" % self.probe.port,
            "ROBOT_MAP_BASE_URL": "https://127.0.0.1:%d" % self.map.port,
            "ROBOT_CLOCK_FILE": self.clock,
            "ROBOT_RANDOM_SEED": "1",
            "TZ": "UTC",
        })
        full_env.update(env or {})
        if os.environ.get("ROBOT_E2E_PRELOAD"):
            full_env["LD_PRELOAD"] = os.environ["ROBOT_E2E_PRELOAD"]
        dirs = [self.gpio] + [os.path.join(self.gpio, "gpio%d" % n) for n in GPIO_LINES]
        self.watch = Inotify(dirs)
        self.out_path = os.path.join(work, "robot.out")
        self.out = open(self.out_path, "w")
        self.start = time.monotonic()
        self.proc = subprocess.Popen([env_path("ROBOT_E2E_ROBOT")], cwd=work, env=full_env,
                                     stdout=self.out, stderr=subprocess.STDOUT)

    def _server(self, script, *args):
        s = Server(script, *args)
        self.servers.append(s)
        return s

    # Output and files.
    def output(self):
        with open(self.out_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_output(self, text, timeout=20, count=1):
        """Waits until `text` stands `count` times in the robot's output."""
        return wait_for(lambda: self.output().count(text) >= count, timeout,
                        lambda: "%r x%d in\n%s" % (text, count, self.output()))

    def wait_file(self, path, pred=lambda text: True, timeout=20):
        """Waits until the file exists and pred(its text) holds; returns the text."""
        def check():
            try:
                text = read(path)
            except (OSError, UnicodeDecodeError):
                return None
            return text if pred(text) else None
        return wait_for(check, timeout, "file " + path)

    def gpio_value(self, line):
        return read(os.path.join(self.gpio, "gpio%d" % line, "value"))

    def motor_values(self):
        return [self.gpio_value(n) for n in MOTOR_LINES]

    def alive(self):
        return self.proc.poll() is None

    # The screen.
    def frame(self):
        """The frame buffer's content, read until two reads agree (the robot
        rewrites the file after each refresh)."""
        def stable():
            with open(self.fb, "rb") as f:
                a = f.read()
            if len(a) != FRAME_BYTES:
                return None
            with open(self.fb, "rb") as f:
                b = f.read()
            return a if a == b else None
        return Frame(wait_for(stable, 10, "a complete frame"))

    def settled_frame(self, quiet=0.3, timeout=10):
        """A frame once the screen has not changed for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        last = self.frame()
        since = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.05)
            f = self.frame()
            if f.raw != last.raw:
                last, since = f, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return f
        raise AssertionError("the screen did not settle")

    def wait_frame(self, pred, timeout=10, what="a frame"):
        """Waits for a frame for which pred(frame) holds; returns it."""
        def check():
            f = self.frame()
            return f if pred(f) else None
        return wait_for(check, timeout, what)

    def save_png(self, name, frame=None):
        """Keeps the frame (or the current one) as NAME.png in the PNG folder."""
        frame = frame or self.frame()
        path = os.path.join(env_path("ROBOT_E2E_PNG_DIR"), name + ".png")
        frame.save_png(path)
        return path

    # Touches, through the touch tool, with a finger's timing.
    def touch(self, *gesture):
        subprocess.run([env_path("ROBOT_E2E_TOUCH"), "--device", self.touch_path,
                        *[str(g) for g in gesture]], check=True, timeout=30)

    def tap(self, x, y):
        self.touch("tap", x, y)

    def long_press(self, x, y, ms=800):
        self.touch("long", x, y, ms)

    def drag(self, x1, y1, x2, y2, ms=400):
        self.touch("drag", x1, y1, x2, y2, ms)

    def scroll(self, x1, y1, x2, y2, ms=400):
        """A drag that stops before the finger lifts: what it scrolls ends
        where the finger left it, on any reader's pace."""
        self.touch("scroll", x1, y1, x2, y2, ms)

    def swipe(self, direction, x=None, y=None):
        self.touch("swipe", direction, *([x, y] if x is not None else []))

    def home_icons_shown(self, frame=None):
        """Whether the frame shows the home page's icons (the wooden-fish icon
        of the first icon page or the chat icon of the second, by colour)."""
        frame = frame or self.frame()
        return (frame.count(close_to(0x355C7D, 12), (105, 130, 195, 220)) > 300 or
                frame.count(close_to(0xA56CC1, 12), (10, 30, 100, 120)) > 300)

    def home_page(self, timeout=10):
        """The home page once it shows its icons and has settled; a home page
        that shows none fails the test."""
        self.wait_frame(self.home_icons_shown, timeout, "the home page's icons")
        return self.settled_frame()

    def open_from_home(self, page):
        """On the home page, opens `page` by its icon: a swipe towards the
        icon's page (a swipe past the first or last does nothing), then, once
        the icons have stopped sliding, a tap."""
        icon_page, x, y = HOME_ICONS[page]
        self.swipe("left" if icon_page == 1 else "right")
        self.settled_frame()
        self.tap(x, y)

    def stop(self):
        if self.alive():
            self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.out.close()
        os.close(self.touch_hold)
        self.watch.close()
        for s in self.servers:
            s.stop()


class RobotTestCase(unittest.TestCase):
    """A test case with a fresh working directory holding the district table;
    start_robot() starts the robot there and the run is stopped afterwards."""

    runtime_links = ()  # names under runtime/ linked into the working directory ("model", "third_party")

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="robot-e2e-")
        runtime = env_path("ROBOT_E2E_RUNTIME")
        shutil.copyfile(os.path.join(runtime, "gaode_adcode.json"), os.path.join(self.work, "gaode_adcode.json"))
        for name in self.runtime_links:
            os.symlink(os.path.join(runtime, name), os.path.join(self.work, name))
        self.robot = None

    def tearDown(self):
        if self.robot:
            self.robot.stop()
            if self._outcome_failed():
                print("---- robot output ----\n" + self.robot.output())
        shutil.rmtree(self.work, ignore_errors=True)

    def _outcome_failed(self):
        outcome = getattr(self, "_outcome", None)
        result = getattr(outcome, "result", None)
        if result is None:
            return False
        return any(t is self for t, _ in list(result.failures) + list(result.errors))

    def write_parameters(self, overrides=None):
        """Writes the parameter file before the start: the defaults with `overrides`."""
        with open(os.path.join(self.work, "system_para.conf"), "w") as f:
            f.write(parameter_file(overrides))

    def start_robot(self, **kwargs):
        self.robot = Robot(self.work, **kwargs)
        return self.robot


def main():
    unittest.main(verbosity=2)
