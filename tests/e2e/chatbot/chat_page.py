"""What the chat page's end-to-end runs share: the robot with its own HOME
whose .asoundrc makes the file-backed sound device the default one, the
loopback chat server driven through its command line, the way to the page
from the home page, and the face read from the frame buffer."""
import glob
import os
import re
import subprocess
import time
import unittest

import robot_harness as rh
from robot_harness import close_to, wait_for

TOKEN = "tok-5c2e91"
CLIENT_ID = "0a:1b:2c:3d:4e:5f"
API_KEY = "key-d04e6b"

# The face (screen coordinates): the eyes' centres, and boxes of the parts
# that show one state each.
EYES = [(100, 95), (220, 95)]
QUESTION_BOX = (250, 5, 319, 75)   # listening and thinking: the question mark
HAND_BOX = (120, 135, 200, 215)    # thinking: the hand
MOUTH_BOX = (130, 186, 189, 204)   # speaking: the part of the mouth its panel shows
LABEL_BOX = (90, 5, 230, 35)       # "Starting ...", "Fault"
QUESTION = 0xFFB300
SKIN = 0xFFCC99
LABEL_GREY = 0x808080
CHAT_ICON = (55, 75)               # on the second icon page
CHAT_ICON_COLOUR = 0xA56CC1
PRIMARY = 0x2196F3                 # the theme's primary colour: a message box's close button


def white(c):
    return min(c) > 235


def eyes_at_rest(f):
    """Both eyes are white discs of 80 px where the face puts them."""
    for x, y in EYES:
        if f.count(white, (x - 25, y - 25, x + 25, y + 25)) < 51 * 51:
            return False
    return (f.count(white, (145, 60, 175, 130)) == 0
            and f.count(white, (40, 60, 55, 130)) == 0)


def eyes_as_built(f):
    """Both eyes exactly where and as large as the face builds them, between
    two of its animations: each disc's outermost pixels and none beyond."""
    for x, y in EYES:
        edges = [(x - 40, y - 1, x - 41, y - 1), (x + 39, y - 1, x + 40, y - 1),
                 (x, y - 40, x, y - 41), (x, y + 39, x, y + 40)]
        if not all(white(f.pixel(ix, iy)) and not white(f.pixel(ox, oy)) for ix, iy, ox, oy in edges):
            return False
    return True


def face_state(f):
    """The state the face shows: "speaking", "thinking", "listening",
    "idle" (eyes without any of the other parts), or None."""
    if f.count(white, MOUTH_BOX) > 150:
        return "speaking"
    if f.count(close_to(SKIN, 30), HAND_BOX) > 150:
        return "thinking"
    if f.count(close_to(QUESTION, 40), QUESTION_BOX) > 100:
        return "listening"
    if f.count(white, (40, 15, 280, 175)) > 1500:
        return "idle"
    return None


def label_shown(f):
    return f.count(close_to(LABEL_GREY, 30), LABEL_BOX) > 40


def purple(c):
    return c[0] - c[1] > 15 and c[2] - c[1] > 25


def on_home(f):
    """The home page's second icon page, maybe under a message box's backdrop."""
    return f.count(purple, (15, 35, 95, 115)) > 1000


def home_clear(f):
    """The same with nothing over it."""
    return f.count(close_to(CHAT_ICON_COLOUR, 12), (15, 35, 95, 115)) > 1000


# One event line of the server: kind, connection, opcode, close code and
# reason, payload (texts escaped).
EVENT_LINE = re.compile(r"^(\S+) conn=(\S*) opcode=(\S*) code=(\S*) reason=(.*?) payload=(.*)$")


class ChatServer(rh.Server):
    """The loopback WebSocket chat server: its events as dictionaries."""

    def __init__(self):
        super().__init__(rh.env_path("ROBOT_E2E_WS_SERVER"))

    def events(self):
        out = []
        for line in self.lines():
            m = EVENT_LINE.match(line)
            if m:
                out.append(dict(zip(("kind", "conn", "opcode", "code", "reason", "payload"), m.groups())))
        return out

    def wait(self, pred, timeout=20, what="a server event"):
        """Waits for an event for which pred(event) holds; returns it."""
        def found():
            for e in self.events():
                if pred(e):
                    return e
            return None
        return wait_for(found, timeout, lambda: "%s in %s" % (what, self.lines()))

    def wait_text(self, needle, timeout=20, conn=None):
        return self.wait(lambda e: e["kind"] == "MESSAGE" and e["opcode"] == "1" and needle in e["payload"]
                         and (conn is None or e["conn"] == str(conn)), timeout, repr(needle))

    def count_text(self, payload):
        """How many text messages with exactly this payload came."""
        return sum(1 for e in self.events()
                   if e["kind"] == "MESSAGE" and e["opcode"] == "1" and e["payload"] == payload)

    def wait_state(self, state, count=1, timeout=20):
        """Waits until the client has announced `state` `count` times."""
        msg = '{"type": "state", "state": "%s"}' % state
        wait_for(lambda: self.count_text(msg) >= count, timeout, lambda: "%s x%d in %s" % (msg, count, self.lines()))

    def text(self, payload):
        self.send("text " + payload.replace("\\", "\\\\"))

    def binary(self, data):
        self.send("binary " + "".join("\\x%02x" % b for b in data))


class ChatPageTestCase(rh.RobotTestCase):
    runtime_links = ("third_party",)

    def setUp(self):
        if glob.glob("/dev/snd/controlC*"):
            raise unittest.SkipTest("a real sound card is present")
        super().setUp()
        # ALSA reads only the test HOME's .asoundrc.
        os.environ.pop("XDG_CONFIG_HOME", None)
        os.environ.pop("ALSA_CONFIG_PATH", None)
        self.home = os.path.join(self.work, "home")
        os.mkdir(self.home)
        self.capture = os.path.join(self.work, "capture.raw")
        self.playback = os.path.join(self.work, "playback.raw")
        self.server = ChatServer()
        self.addCleanup(self.server.stop)

    def write_capture(self, data):
        with open(self.capture, "wb") as f:
            f.write(data)

    def start(self, capture=b"\0" * 32000):
        self.write_capture(capture)
        subprocess.run([rh.env_path("ROBOT_E2E_WRITE_ASOUNDRC"), self.home, rh.env_path("ROBOT_E2E_FILEPCM"),
                        self.capture, self.playback], check=True)
        self.write_parameters({
            "auto_time": "false", "AIChat_server_url": "127.0.0.1",
            "AIChat_server_port": str(self.server.port), "AIChat_server_token": TOKEN,
            "AIChat_Client_ID": CLIENT_ID, "aliyun_api_key": API_KEY})
        r = self.start_robot(env={"HOME": self.home, "JACK_NO_START_SERVER": "1"})
        r.wait_output("System para init done.")
        return r

    def open_chat(self, r):
        """From the home page: to the second icon page (where the home page
        may already stand), and a touch on the chat icon."""
        f = r.home_page()
        if not home_clear(f):
            r.swipe("left")
            r.wait_frame(home_clear, 5, "the icon page with the chat icon")
        r.tap(*CHAT_ICON)
        return r.wait_frame(lambda f: not on_home(f) and eyes_at_rest(f), 5, "the chat face")

    def wait_home(self, r, timeout=10):
        return r.wait_frame(on_home, timeout, "the home page")

    def wait_msgbox(self, r, text, count=1, timeout=10):
        """Waits until the message box with this text has been shown `count` times."""
        r.wait_output("Error: " + text, timeout, count)

    def close_msgbox(self, r):
        """Touches the box's close button (the theme's primary blue)."""
        f = r.settled_frame()
        button = [(x, y) for x, y, c in f.region(150, 40, 319, 200) if close_to(PRIMARY, 20)(c)]
        self.assertGreater(len(button), 100, "no close button")
        r.tap(sum(x for x, _ in button) // len(button), sum(y for _, y in button) // len(button))
        r.wait_frame(home_clear, 5, "the home page without the box")


def opus_frames(seconds, hz=440, amplitude=8000, version=1):
    """Binary frames of the chat protocol, one 40 ms Opus packet each, of a
    tone at 16 kHz, encoded by the system's libopus."""
    import ctypes
    import math
    import struct
    lib = ctypes.CDLL("libopus.so.0")
    lib.opus_encoder_create.restype = ctypes.c_void_p
    lib.opus_encode.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int16), ctypes.c_int,
                                ctypes.POINTER(ctypes.c_ubyte), ctypes.c_int32]
    lib.opus_encoder_destroy.argtypes = [ctypes.c_void_p]
    err = ctypes.c_int()
    enc = lib.opus_encoder_create(16000, 1, 2048, ctypes.byref(err))  # OPUS_APPLICATION_VOIP
    assert err.value == 0 and enc, err.value
    frames = []
    out = (ctypes.c_ubyte * 1500)()
    for i in range(int(seconds / 0.04)):
        pcm = (ctypes.c_int16 * 640)(*[int(amplitude * math.sin(2 * math.pi * hz * (i * 640 + n) / 16000))
                                       for n in range(640)])
        n = lib.opus_encode(enc, pcm, 640, out, len(out))
        assert n > 0, n
        frames.append(struct.pack(">HHI", version, 0, n) + bytes(out[:n]))
    lib.opus_encoder_destroy(enc)
    return frames


class FaceWatch:
    """Reads the face every 50 ms on a thread of its own and keeps the
    states it showed, in order, each once per stretch."""

    def __init__(self, robot):
        import threading
        self.robot = robot
        self.seen = []
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop.is_set():
            try:
                s = face_state(self.robot.frame())
            except AssertionError:
                s = None
            if s and (not self.seen or self.seen[-1] != s):
                self.seen.append(s)
            time.sleep(0.05)

    def wait(self, state, timeout=20):
        return wait_for(lambda: self.seen and self.seen[-1] == state, timeout,
                        lambda: "face %s, seen %s" % (state, self.seen))

    def stop(self):
        self._stop.set()
        self._thread.join()
