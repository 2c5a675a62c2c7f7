#!/usr/bin/python3
"""Converts a PNG into an LVGL 9 image descriptor in RGB565 with an 8-bit
alpha plane (LV_COLOR_FORMAT_RGB565A8): the RGB565 pixels (little-endian,
stride = width x 2) followed by the alpha plane (stride = width).

Usage: png2lvgl.py <input.png> <output.c> <descriptor name>
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngio import read_png  # noqa: E402


def rgb565a8(rgba):
    r = rgba[..., 0].astype(np.uint16)
    g = rgba[..., 1].astype(np.uint16)
    b = rgba[..., 2].astype(np.uint16)
    px = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
    return px.astype("<u2").tobytes() + rgba[..., 3].astype(np.uint8).tobytes()


def to_c(rgba, name):
    h, w, _ = rgba.shape
    data = rgb565a8(rgba)
    lines = []
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join(f"0x{b:02x}" for b in data[i:i + 16]) + ",")
    body = "\n".join(lines)
    return f"""/* {name}: {w} x {h}, RGB565 with an 8-bit alpha plane. Generated file. */
#include "lvgl.h"

static const uint8_t {name}_data[{len(data)}] = {{
{body}
}};

const lv_image_dsc_t {name} = {{
    .header.magic = LV_IMAGE_HEADER_MAGIC,
    .header.cf = LV_COLOR_FORMAT_RGB565A8,
    .header.flags = 0,
    .header.w = {w},
    .header.h = {h},
    .header.stride = {w * 2},
    .data_size = sizeof({name}_data),
    .data = {name}_data,
}};
"""


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    src, dst, name = argv[1:]
    text = to_c(read_png(src), name)
    with open(dst, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
