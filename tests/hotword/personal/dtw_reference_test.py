#!/usr/bin/python3
"""Checks the engine's band DTW (sliding, early stop off) and its full
alignment against a numpy model on seeded random templates and windows:
warped, noisy copies of the template, both metrics, odd and even band
widths, windows too short for an alignment to end."""
import os
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "harklo_py"))
import harklo  # noqa: E402

DUMP = sys.argv[1]
FLT_MAX = float(np.finfo(np.float32).max)


def frame_distance(metric, a, b):
    if metric == "euclidean":
        return float(np.sqrt(np.sum((a - b) ** 2)))
    return float((1.0 - np.dot(a, b) / np.linalg.norm(a) / np.linalg.norm(b)) * 0.5)


def band_dtw(ref, win, band, metric):
    rows, frames, half = len(ref), len(win), band // 2
    if frames == 0:
        return FLT_MAX / rows
    cost = np.full((frames, rows), np.inf)
    for i in range(frames):
        for j in range(max(0, i - half), min(i + half, rows - 1) + 1):
            d = frame_distance(metric, win[i], ref[j])
            if i == 0 and j == 0:
                cost[i, j] = d
                continue
            best = np.inf
            if j > 0:
                best = min(best, cost[i, j - 1])
            if i > 0:
                best = min(best, cost[i - 1, j])
                if j > 0:
                    best = min(best, cost[i - 1, j - 1])
            cost[i, j] = d + best
    ends = [cost[i, rows - 1] for i in range(max(0, rows - half - 1), frames)]
    ends = [e for e in ends if np.isfinite(e)]
    if not ends:
        return FLT_MAX / rows
    return min(ends) / rows


def full_align(a, b, metric):
    n, m = len(a), len(b)
    dist = np.array([[frame_distance(metric, a[i], b[j]) for j in range(m)]
                     for i in range(n)])
    cost = np.zeros((n, m))
    cost[0] = dist[0]
    for i in range(1, n):
        cost[i, 0] = dist[i, 0] + cost[i - 1, 0]
        for j in range(1, m):
            cost[i, j] = dist[i, j] + min(cost[i - 1, j - 1], cost[i - 1, j],
                                          cost[i, j - 1])
    end = int(np.argmin(cost[n - 1]))
    lists = [[] for _ in range(n)]
    i, j = n - 1, end
    while True:
        lists[i].append(j)
        if i == 0:
            break
        if j == 0:
            i -= 1
            continue
        e = cost[i, j] - dist[i, j]
        up, diag, left = (abs(e - cost[i - 1, j]), abs(e - cost[i - 1, j - 1]),
                          abs(e - cost[i, j - 1]))
        if up < diag and up < left:
            i -= 1
        elif left < diag:
            j -= 1
        else:
            i, j = i - 1, j - 1
    return cost[n - 1, end] / n, lists


def warped(rng, ref, frames):
    """frames rows that follow ref at a random pace, with noise."""
    pos = np.sort(rng.uniform(0, len(ref) - 1, frames)) if frames else []
    out = np.array([ref[int(round(p))] for p in pos]).reshape(frames, ref.shape[1])
    return (out + rng.normal(0, 0.3, out.shape)).astype(np.float32)


def main():
    rng = np.random.default_rng(20261221)
    cases = []
    for _ in range(120):
        dim = int(rng.integers(1, 9))
        rows = int(rng.integers(1, 40))
        ref = rng.normal(0, 1, (rows, dim)).astype(np.float32)
        metric = ["euclidean", "cosine"][int(rng.integers(0, 2))]
        band = int(rng.integers(0, 26))
        frames = int(rng.integers(0, rows + 1))
        if rng.uniform() < 0.5:
            win = warped(rng, ref, frames)
        else:
            win = rng.normal(0, 1, (frames, dim)).astype(np.float32)
        cases.append(("sliding", band, metric, ref, win))
    for _ in range(40):
        dim = int(rng.integers(3, 7))
        a = rng.normal(0, 1, (int(rng.integers(1, 15)), dim)).astype(np.float32)
        b = warped(rng, a, int(rng.integers(1, 25)))
        cases.append(("align", int(rng.integers(1, 3)), None, a, b))

    w = harklo.Writer(True)
    w.int32(len(cases))
    for kind, number, metric, a, b in cases:
        w.token("<Sliding>" if kind == "sliding" else "<Align>")
        w.int32(number)
        if metric:
            w.token(metric)
        w.matrix(a)
        w.matrix(b)
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "cases")
        with open(path, "wb") as f:
            f.write(w.data())
        lines = subprocess.run([DUMP, path], check=True, capture_output=True,
                               text=True).stdout.splitlines()
    assert len(lines) == len(cases), (len(lines), len(cases))

    failures = 0
    unreachable = 0
    for (kind, number, metric, a, b), line in zip(cases, lines):
        a64, b64 = a.astype(np.float64), b.astype(np.float64)
        if kind == "sliding":
            want = band_dtw(a64, b64, number, metric)
            got = float(line)
            if want == FLT_MAX / len(a):
                unreachable += 1
            if not np.isclose(got, want, rtol=2e-5, atol=1e-6):
                failures += 1
                print("sliding R=%d N=%d band=%d %s: engine %r, reference %r"
                      % (len(a), len(b), number, metric, got, want))
        else:
            metric = "cosine" if number == 1 else "euclidean"
            want, want_lists = full_align(a64, b64, metric)
            dist_text, lists_text = line.split("|")
            got = float(dist_text)
            got_lists = [[int(x) for x in part.split()] for part in lists_text.split(";")]
            if not np.isclose(got, want, rtol=2e-5, atol=1e-6) or got_lists != want_lists:
                failures += 1
                print("align %s: engine %r %r, reference %r %r"
                      % (metric, got, got_lists, want, want_lists))
    # The seeds must exercise both reachable and too-short windows.
    assert 5 <= unreachable <= 100, unreachable
    if failures:
        print("%d of %d cases differ" % (failures, len(cases)))
        return 1
    print("%d cases agree (%d too short to align)" % (len(cases), unreachable))
    return 0


if __name__ == "__main__":
    sys.exit(main())
