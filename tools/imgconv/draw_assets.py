#!/usr/bin/python3
"""Draws the desktop's pictures (icon backgrounds, face images, wooden fish,
weather pictures) as RGBA PNG files into assets/images. The PNG files are the
sources that png2lvgl.py converts at build time; run this script again after
changing a drawing.

Usage: draw_assets.py [output directory]
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngio import write_png  # noqa: E402

SS = 4  # supersampling factor for anti-aliased edges


class Canvas:
    """Premultiplied RGBA float canvas, drawn at SS x resolution."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = np.zeros((h * SS, w * SS, 4), dtype=np.float32)
        ys, xs = np.mgrid[0:h * SS, 0:w * SS].astype(np.float32)
        # pixel centres in output pixel units
        self.x = (xs + 0.5) / SS
        self.y = (ys + 0.5) / SS

    def fill(self, mask, color, alpha=1.0):
        r, g, b = [((color >> s) & 255) / 255.0 for s in (16, 8, 0)]
        a = mask.astype(np.float32) * alpha
        src = np.stack([r * a, g * a, b * a, a], axis=-1)
        self.px = src + self.px * (1.0 - a[..., None])

    def erase(self, mask):
        self.px *= (1.0 - mask.astype(np.float32))[..., None]

    def rgba(self):
        p = self.px.reshape(self.h, SS, self.w, SS, 4).mean(axis=(1, 3))
        a = p[..., 3:4]
        rgb = np.where(a > 0, p[..., :3] / np.maximum(a, 1e-6), 0)
        out = np.concatenate([rgb, a], axis=-1)
        return np.clip(np.round(out * 255), 0, 255).astype(np.uint8)

    # shapes (coordinates in output pixels)
    def circle(self, cx, cy, r):
        return (self.x - cx) ** 2 + (self.y - cy) ** 2 <= r * r

    def ellipse(self, cx, cy, rx, ry):
        return ((self.x - cx) / rx) ** 2 + ((self.y - cy) / ry) ** 2 <= 1.0

    def rrect(self, x0, y0, x1, y1, r):
        cx = np.clip(self.x, x0 + r, x1 - r)
        cy = np.clip(self.y, y0 + r, y1 - r)
        inside = (self.x >= x0) & (self.x <= x1) & (self.y >= y0) & (self.y <= y1)
        return inside & ((self.x - cx) ** 2 + (self.y - cy) ** 2 <= r * r)

    def segment(self, x0, y0, x1, y1, width):
        dx, dy = x1 - x0, y1 - y0
        t = ((self.x - x0) * dx + (self.y - y0) * dy) / max(dx * dx + dy * dy, 1e-6)
        t = np.clip(t, 0.0, 1.0)
        d2 = (self.x - (x0 + t * dx)) ** 2 + (self.y - (y0 + t * dy)) ** 2
        return d2 <= (width / 2.0) ** 2

    def polyline(self, pts, width):
        m = np.zeros_like(self.x, dtype=bool)
        for (a, b) in zip(pts, pts[1:]):
            m |= self.segment(a[0], a[1], b[0], b[1], width)
        return m

    def polygon(self, pts):
        inside = np.zeros_like(self.x, dtype=bool)
        n = len(pts)
        for i in range(n):
            x0, y0 = pts[i]
            x1, y1 = pts[(i + 1) % n]
            cond = (y0 > self.y) != (y1 > self.y)
            xint = x0 + (self.y - y0) * (x1 - x0) / ((y1 - y0) if y1 != y0 else 1e-6)
            inside ^= cond & (self.x < xint)
        return inside

    def arc(self, cx, cy, r, width, a0, a1):
        """Ring of radius r between angles a0..a1 (degrees, 0 = right,
        clockwise on screen), round ends."""
        d = np.sqrt((self.x - cx) ** 2 + (self.y - cy) ** 2)
        ang = np.degrees(np.arctan2(self.y - cy, self.x - cx)) % 360
        span = (a1 - a0) % 360
        in_ang = ((ang - a0) % 360) <= span
        m = in_ang & (np.abs(d - r) <= width / 2.0)
        for a in (a0, a1):
            ex = cx + r * np.cos(np.radians(a))
            ey = cy + r * np.sin(np.radians(a))
            m |= self.circle(ex, ey, width / 2.0)
        return m


def cloud_mask(c, cx, cy, s):
    """A cloud of width about 2.2 s centred at (cx, cy)."""
    m = c.ellipse(cx, cy + 0.25 * s, 1.1 * s, 0.45 * s)
    m |= c.circle(cx - 0.45 * s, cy, 0.45 * s)
    m |= c.circle(cx + 0.15 * s, cy - 0.2 * s, 0.62 * s)
    m |= c.circle(cx + 0.7 * s, cy + 0.1 * s, 0.4 * s)
    return m & (c.y <= cy + 0.7 * s)


def calendar64():
    c = Canvas(64, 64)
    c.fill(c.rrect(6, 8, 58, 58, 8), 0xFFFFFF)
    c.fill(c.rrect(6, 8, 58, 24, 8) | c.rrect(6, 16, 58, 24, 0), 0xE8453C)
    for x in (20, 44):
        c.fill(c.rrect(x - 3, 3, x + 3, 14, 3), 0x5A5A5A)
    c.fill(c.rrect(6, 8, 58, 58, 8) & ~c.rrect(8, 10, 56, 56, 6), 0xC8C8C8)
    return c


def weather64():
    c = Canvas(64, 64)
    for k in range(8):
        a = np.radians(k * 45)
        c.fill(c.segment(24 + 14 * np.cos(a), 24 + 14 * np.sin(a),
                         24 + 20 * np.cos(a), 24 + 20 * np.sin(a), 3.5), 0xFFB300)
    c.fill(c.circle(24, 24, 11), 0xFFC93C)
    c.fill(cloud_mask(c, 36, 40, 16), 0x9FB6CD)
    c.fill(cloud_mask(c, 35, 38, 15), 0xFFFFFF)
    return c


def memo64():
    c = Canvas(64, 64)
    c.fill(c.rrect(12, 8, 52, 58, 5), 0xFFF4C2)
    for y in (22, 30, 38, 46):
        c.fill(c.segment(18, y, 46, y, 2), 0xC9A66B)
    c.fill(c.rrect(12, 8, 52, 16, 4) | c.rrect(12, 12, 52, 16, 0), 0xF2B134)
    # pencil
    c.fill(c.segment(30, 50, 52, 28, 6), 0x3D7EDB)
    c.fill(c.polygon([(27.5, 47.5), (32.5, 52.5), (25, 55)]), 0xF1D3A1)
    c.fill(c.polygon([(25.8, 52.6), (27.4, 54.2), (25, 55)]), 0x333333)
    return c


def gamememory64():
    c = Canvas(64, 64)
    cards = [(8, 8), (34, 8), (8, 34), (34, 34)]
    for i, (x, y) in enumerate(cards):
        face_up = i in (0, 3)
        c.fill(c.rrect(x, y, x + 22, y + 22, 4), 0xFFFFFF if face_up else 0x3F72AF)
        if face_up:
            c.fill(c.circle(x + 11, y + 11, 6), 0xF08A5D)
        else:
            c.fill(c.rrect(x + 3, y + 3, x + 19, y + 19, 3) & ~c.rrect(x + 5, y + 5, x + 17, y + 17, 2),
                   0x9DBDE8)
    return c


def paint60():
    c = Canvas(60, 60)
    pal = c.ellipse(28, 32, 24, 20) & ~c.circle(38, 42, 5)
    c.fill(pal, 0xF3D9B1)
    for (x, y, col) in [(16, 28, 0xE84545), (24, 19, 0xFFC93C), (35, 20, 0x3FC1C9), (42, 30, 0x5D5FEF),
                        (18, 40, 0x2EB872)]:
        c.fill(c.circle(x, y, 4.2), col)
    c.fill(c.segment(54, 6, 34, 36, 4), 0x8B5A2B)
    c.fill(c.segment(36, 33, 31, 41, 6), 0x444444)
    return c


def hand60():
    c = Canvas(60, 60)
    skin, edge = 0xFFCC99, 0xD9955B
    m = c.rrect(15, 26, 45, 54, 10)
    for x, top in ((18, 10), (25.5, 6), (33, 7), (40.5, 12)):
        m |= c.segment(x, top, x, 34, 6.5)
    m |= c.segment(13, 30, 21, 42, 7)
    c.fill(m, edge)
    inner = c.rrect(16.5, 27.5, 43.5, 52.5, 9)
    for x, top in ((18, 10), (25.5, 6), (33, 7), (40.5, 12)):
        inner |= c.segment(x, top, x, 34, 4)
    inner |= c.segment(13, 30, 21, 42, 4.5)
    c.fill(inner, skin)
    return c


def question60():
    c = Canvas(60, 60)
    c.fill(c.arc(30, 20, 11, 7, 170, 90), 0xFFB300)
    c.fill(c.segment(30, 31, 30, 38, 7), 0xFFB300)
    c.fill(c.circle(30, 49, 4.5), 0xFFB300)
    return c


def think60():
    c = Canvas(60, 60)
    c.fill(cloud_mask(c, 34, 24, 18), 0x8A8A8A)
    c.fill(cloud_mask(c, 34, 24, 16.8), 0xFFFFFF)
    c.fill(c.circle(12, 47, 5), 0x8A8A8A)
    c.fill(c.circle(12, 47, 4), 0xFFFFFF)
    c.fill(c.circle(5, 55, 3.2), 0x8A8A8A)
    c.fill(c.circle(5, 55, 2.4), 0xFFFFFF)
    for x in (24, 34, 44):
        c.fill(c.circle(x, 28, 3), 0x6A6A6A)
    return c


def muyu128():
    c = Canvas(177, 128)
    wood, dark, light = 0xA0522D, 0x5C2E12, 0xC9793F
    # cushion
    c.fill(c.ellipse(80, 112, 62, 12), 0xB22222)
    # body
    body = c.ellipse(80, 72, 62, 44)
    c.fill(body, dark)
    c.fill(c.ellipse(80, 71, 59, 41), wood)
    c.fill(c.ellipse(66, 56, 30, 16), light, 0.55)
    # mouth slit
    c.fill(c.segment(30, 80, 128, 80, 7) & body, dark)
    c.fill(c.circle(128, 80, 7), dark)
    # mallet
    c.fill(c.segment(120, 30, 170, 6, 6), 0x8B5A2B)
    c.fill(c.ellipse(118, 32, 11, 9), 0xE8C07D)
    c.fill(c.ellipse(118, 32, 11, 9) & ~c.ellipse(118, 32, 9, 7), 0xB08850)
    return c


def clouds():
    c = Canvas(168, 192)
    c.fill(cloud_mask(c, 84, 70, 42), 0xB8C7D9)
    c.fill(cloud_mask(c, 82, 67, 40), 0xFFFFFF)
    c.fill(cloud_mask(c, 60, 140, 28), 0xB8C7D9, 0.9)
    c.fill(cloud_mask(c, 59, 138, 26.5), 0xEEF3F8)
    return c


def sun():
    c = Canvas(164, 306)
    cx, cy = 82, 96
    d = np.sqrt((c.x - cx) ** 2 + (c.y - cy) ** 2)
    glow = np.clip(1.0 - (d - 50) / 32.0, 0, 1) * 0.5
    c.fill(np.ones_like(d, dtype=bool), 0xFFD54F, glow)
    for k in range(12):
        a = np.radians(k * 30 + 15)
        c.fill(c.segment(cx + 58 * np.cos(a), cy + 58 * np.sin(a),
                         cx + 76 * np.cos(a), cy + 76 * np.sin(a), 7), 0xFFB300)
    c.fill(c.circle(cx, cy, 48), 0xFFA000)
    c.fill(c.circle(cx, cy, 44), 0xFFC107)
    c.fill(c.circle(cx - 14, cy - 14, 16), 0xFFE082, 0.6)
    # light falling below the sun
    beam = c.polygon([(cx - 40, cy + 60), (cx + 40, cy + 60), (cx + 70, 306), (cx - 70, 306)])
    fade = np.clip(1.0 - (c.y - (cy + 60)) / 150.0, 0, 1) * 0.25
    c.fill(beam, 0xFFE082, fade)
    return c


IMAGES = {
    "calendar64": calendar64, "gamememory64": gamememory64, "memo64": memo64,
    "weather64": weather64, "hand60": hand60, "paint60": paint60,
    "question60": question60, "think60": think60, "muyu128": muyu128,
    "clouds": clouds, "sun": sun,
}


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = argv[1] if len(argv) > 1 else os.path.join(here, "..", "..", "assets", "images")
    os.makedirs(out, exist_ok=True)
    for name, fn in IMAGES.items():
        write_png(os.path.join(out, f"{name}.png"), fn().rgba())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
