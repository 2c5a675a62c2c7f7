#!/usr/bin/python3
"""Compares the screens the robot's tests keep on our graphics layer with
the ones they keep on the LVGL release tree, for the same steps.

Usage: screen_agreement.py OURS_TREE REAL_TREE [--fail-above PERCENT]
                           [--diff-dir DIR] [--leave-out FILE] [--stamp NAME]

Every PNG under tests/ of REAL_TREE (build-test-lvgl) is paired with the PNG
of the same path in OURS_TREE (build-test). A pixel differs when one of its
channels differs by more than 8. Prints, per page (the name's first word:
home_*, settings_*, ...), the largest share of differing pixels on any of
its screens and which screen that is; with --fail-above, exits 1 when a
page's share is above PERCENT. With --diff-dir, every pair that differs is
also written to DIR (its path's folders joined by "_") as one picture: ours,
the release tree's, and the differing pixels in red over a grey copy of ours.
With --leave-out, the screens FILE lists (one a line: its path under the
tree, then why) are not compared, and the report names them and says why.
With --stamp, a pair is compared only when each screen is newer than the
file NAME (a path under its tree, touched as that tree's tests start), so
screens that earlier runs kept are not.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "imgconv"))
from pngio import read_png, write_png  # noqa: E402


def differing(a, b):
    """The mask of pixels that differ by more than 8 in a channel, or None
    when the sizes differ."""
    if a.shape != b.shape:
        return None
    return np.abs(a[:, :, :3].astype(np.int16) - b[:, :, :3].astype(np.int16)).max(axis=2) > 8


def diff_picture(a, b, mask):
    grey = a[:, :, :3].mean(axis=2, keepdims=True).astype(np.uint8) // 3 + 100
    marked = np.repeat(grey, 3, axis=2)
    marked[mask] = (255, 0, 0)
    marked = np.dstack([marked, np.full(mask.shape, 255, np.uint8)])
    gap = np.full((a.shape[0], 4, 4), 255, np.uint8)
    return np.hstack([a, gap, b, gap, marked])


def left_out(path):
    """{screen path: why} from a list of screens left out; # starts a comment."""
    out = {}
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                rel, _, why = line.partition(" ")
                out[rel] = why.strip()
    return out


def main(argv):
    ours, real = argv[1], argv[2]
    limit = float(argv[argv.index("--fail-above") + 1]) if "--fail-above" in argv else None
    diff_dir = argv[argv.index("--diff-dir") + 1] if "--diff-dir" in argv else None
    if diff_dir:
        os.makedirs(diff_dir, exist_ok=True)
    skip = left_out(argv[argv.index("--leave-out") + 1]) if "--leave-out" in argv else {}
    stamp = argv[argv.index("--stamp") + 1] if "--stamp" in argv else None

    def this_run(tree, rel):
        path = os.path.join(tree, rel)
        if not os.path.exists(path):
            return False
        return stamp is None or os.path.getmtime(path) >= os.path.getmtime(os.path.join(tree, stamp))
    for rel, why in sorted(skip.items()):
        print(f"screen agreement: left out {rel}: {why}")
    pages = {}
    for folder, _, files in os.walk(os.path.join(real, "tests")):
        for name in sorted(files):
            if not name.endswith(".png"):
                continue
            rel = os.path.relpath(os.path.join(folder, name), real)
            if rel in skip or not this_run(ours, rel) or not this_run(real, rel):
                continue
            a, b = read_png(os.path.join(ours, rel)), read_png(os.path.join(real, rel))
            mask = differing(a, b)
            share = 100.0 if mask is None else 100.0 * np.count_nonzero(mask) / mask.size
            if diff_dir and mask is not None and mask.any():
                write_png(os.path.join(diff_dir, rel.replace(os.sep, "_")), diff_picture(a, b, mask))
            page = name.split("_")[0].split(".")[0]
            if page not in pages or share > pages[page][0]:
                pages[page] = (share, rel)
    if not pages:
        print("screen agreement: no screens kept by both trees")
        return 0
    bad = False
    for page, (share, rel) in sorted(pages.items()):
        over = limit is not None and share > limit
        bad |= over
        print(f"screen agreement: {page:12s} {share:6.3f} % of pixels differ at most ({rel})"
              + ("  ABOVE %.3f %%" % limit if over else ""))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
