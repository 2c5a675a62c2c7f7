#!/usr/bin/python3
"""End-to-end runs of the camera page: opened from its home icon it shows
the camera's pictures (a PNG sequence) with the stand-in's boxes, labels
and the frame rate, and keeps updating; a swipe back stops the camera and a
second visit starts it again. Without a model or without a camera the
picture stays black under one error box, and the log stays quiet."""
import os
import struct
import time
import zlib

import robot_harness as rh
from robot_harness import close_to, wait_for

BLUE, ORANGE = (30, 60, 200), (230, 140, 20)
GREEN = lambda c: c[1] > 200 and c[0] < 80 and c[2] < 80  # the service's boxes and texts
FPS_BOX = (0, 0, 120, 27)    # the frame rate the service writes at the top left


def settled(f):
    """The picture in place: its grey stripe (source columns 300 to 339 of
    640) on columns 150 to 169 of the screen."""
    grey = close_to((128, 128, 128), 24)
    return (grey(f.pixel(150, 225)) and grey(f.pixel(169, 225))
            and not grey(f.pixel(149, 225)) and not grey(f.pixel(170, 225)))


def write_png(path, width, height, colour):
    """A plain `colour` picture with a grey stripe, as an 8-bit RGB PNG."""
    row = bytearray()
    for x in range(width):
        row += bytes((128, 128, 128)) if 300 <= x < 340 else bytes(colour)
    raw = b"".join(b"\0" + bytes(row) for _ in range(height))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


class CameraCase(rh.RobotTestCase):
    def camera_source(self):
        d = os.path.join(self.work, "camera")
        os.makedirs(d)
        write_png(os.path.join(d, "src_000.png"), 640, 480, BLUE)
        write_png(os.path.join(d, "src_001.png"), 640, 480, ORANGE)
        return {"ROBOT_CAMERA_SOURCE": os.path.join(d, "src_%03d.png")}

    def open_camera(self, env=None):
        self.write_parameters({"auto_time": "false"})
        r = self.start_robot(env=env)
        r.wait_output("System para init done.")
        self.home = r.home_page()
        r.open_from_home("YOLOPage")
        return r

    def go_home(self, r):
        r.swipe("right")
        r.wait_frame(r.home_icons_shown, 5, "the home page")


class CameraEndToEnd(CameraCase):
    runtime_links = ("model",)

    def test_pictures_boxes_rate_and_restart(self):
        r = self.open_camera(self.camera_source())
        seen = {}
        def both_pictures():
            f = r.frame()
            # Whole pictures only, once the page has slid in: the frame rate
            # at the left, the picture's grey stripe where it ends up.
            whole = f.count(GREEN, (0, 5, 80, 25)) > 20 and settled(f)
            for name, colour in (("blue", BLUE), ("orange", ORANGE)):
                if whole and f.count(close_to(colour, 24)) > 320 * 240 // 2 and name not in seen:
                    seen[name] = f
            return len(seen) == 2
        wait_for(both_pictures, 15, "both camera pictures with the frame rate")
        f = seen["blue"]
        # kept without the frame rate, which is measured
        r.save_png("camera_picture", f.covered(FPS_BOX))
        self.assertGreater(f.count(GREEN), 500, "no boxes or labels")
        out = r.output()
        self.assertIn("model_path: ./model/yolov5.rknn", out)
        self.assertIn("person @ (", out)
        self.assertNotIn("yolo_pic_buf is not initialized", out)

        # Leaving stops the camera: its per-frame lines stop.
        self.go_home(r)
        time.sleep(0.3)
        stopped = r.output().count("person @ (")
        time.sleep(1.0)
        self.assertEqual(stopped, r.output().count("person @ ("))

        # A second visit starts it again.
        r.open_from_home("YOLOPage")
        r.wait_output("model_path: ./model/yolov5.rknn", count=2, timeout=10)
        r.wait_frame(lambda f: f.count(GREEN) > 500, 10, "pictures again")
        self.go_home(r)


class CameraWithoutModel(CameraCase):
    runtime_links = ()

    def test_black_picture_and_one_box(self):
        r = self.open_camera(self.camera_source())
        self.quiet_black_with_box(r, "AI camera model failed to load.", "camera_no_model")

    def quiet_black_with_box(self, r, text, png):
        r.wait_output(text, timeout=10)
        f = r.settled_frame()
        r.save_png(png, f)
        # The black picture under the box's backdrop: every corner alike.
        corners = [f.pixel(x, y) for x, y in ((2, 2), (317, 2), (2, 237), (317, 237))]
        self.assertEqual(1, len(set(corners)), corners)
        self.assertLess(sum(corners[0]), 3 * 100)
        lines = r.output().count("\n")
        time.sleep(1.5)
        out = r.output()
        self.assertLessEqual(out.count("\n"), lines + 2, "the log goes on")
        self.assertLessEqual(out.count(text), 1, "more than one box")
        self.assertNotIn("yolo_pic_buf is not initialized", out)


class CameraWithoutSource(CameraWithoutModel):
    runtime_links = ("model",)

    def test_black_picture_and_one_box(self):
        r = self.open_camera()
        self.quiet_black_with_box(r, "Camera not found.", "camera_no_source")


if __name__ == "__main__":
    rh.main()
