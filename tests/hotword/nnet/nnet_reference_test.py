#!/usr/bin/python3
"""Checks every network component and whole networks against a numpy model
of the layers and of the edge padding, with network files written by the
engine file toolkit in both forms."""
import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "..", "tools", "harklo_py"))
import harklo  # noqa: E402

DUMP = sys.argv[1]
RNG = np.random.default_rng(11)


# ---------------------------------------------------------------- layers
# Each layer: (context list, function of the frames it sees -> output rows,
# writer of its file form).

def affine(w, b):
    w = np.asarray(w, np.float32)
    b = np.asarray(b, np.float32)

    def write(f):
        f.token("<AffineComponent>")
        f.token("<LinearParams>")
        f.matrix(w)
        f.token("<BiasParams>")
        f.vector(b)
        f.token("</AffineComponent>")
    return [0], lambda x: x @ w.T.astype(np.float64) + b, write


def cmvn(scales, offsets):
    def write(f):
        f.token("<CmvnComponent>")
        f.token("<Scales>")
        f.vector(scales)
        f.token("<Offsets>")
        f.vector(offsets)
        f.token("</CmvnComponent>")
    s = np.asarray(scales, np.float32).astype(np.float64)
    o = np.asarray(offsets, np.float32).astype(np.float64)
    return [0], lambda x: x * s + o, write


def dim_layer(name, dim, fn):
    def write(f):
        f.token("<%s>" % name)
        f.token("<Dim>")
        f.int32(dim)
        f.token("</%s>" % name)
    return [0], fn, write


def relu(dim):
    return dim_layer("RectifiedLinearComponent", dim, lambda x: np.maximum(x, 0))


def softmax(dim):
    def fn(x):
        e = np.exp(x - x.max(axis=1, keepdims=True))
        return np.maximum(e / e.sum(axis=1, keepdims=True), 1e-20)
    return dim_layer("SoftmaxComponent", dim, fn)


def normalize(dim):
    def fn(x):
        m = np.maximum((x * x).mean(axis=1, keepdims=True), 2.0 ** -66)
        return x / np.sqrt(m)
    return dim_layer("NormalizeComponent", dim, fn)


def splice(input_dim, context, const_dim):
    v = input_dim - const_dim
    span = context[-1] - context[0]

    def fn(x):
        rows = x.shape[0] - span
        parts = [x[e - context[0]:e - context[0] + rows, :v] for e in context]
        parts.append(x[:rows, v:])
        return np.concatenate(parts, axis=1)

    def write(f):
        f.token("<SpliceComponent>")
        f.token("<InputDim>")
        f.int32(input_dim)
        f.token("<Context>")
        f.int_list(context)
        f.token("<ConstComponentDim>")
        f.int32(const_dim)
        f.token("</SpliceComponent>")
    return list(context), fn, write


def posterior_map(input_dim, lists):
    def fn(x):
        out = np.zeros((x.shape[0], len(lists) + 1))
        if not lists:
            out[:, 0] = 1
            return out
        for k, cols in enumerate(lists):
            for j in cols:
                out[:, k + 1] += x[:, j]
        rest = 1 - out[:, 1:].sum(axis=1)
        out[:, 0] = np.where(rest > 0, rest, np.finfo(np.float32).tiny)
        return out

    def write(f):
        f.token("<PosteriorMapComponent>")
        f.token("<InputDim>")
        f.int32(input_dim)
        f.token("<OutputDim>")
        f.int32(len(lists) + 1)
        f.token("<Indices>")
        for cols in lists:
            f.int_list(cols)
        f.token("</PosteriorMapComponent>")
    return [0], fn, write


# --------------------------------------------------------------- network

def write_net(path, layers, binary):
    f = harklo.Writer(binary)
    f.token("<Nnet>")
    f.token("<NumComponents>")
    f.int32(len(layers))
    f.token("<Components>")
    for _, _, write in layers:
        write(f)
    f.token("</Components>")
    f.token("</Nnet>")
    with open(path, "wb") as out:
        out.write(f.data())


def forward(layers, x, pad):
    """Whole utterance: optionally L copies of the first frame before it and
    R of the last after it; each layer with a context shortens the block by
    its span. Returns the output and the 1-based frame of each row."""
    left = -sum(c[0] for c, _, _ in layers)
    right = sum(c[-1] for c, _, _ in layers)
    frames = np.arange(1, x.shape[0] + 1)
    if pad:
        x = np.concatenate([np.repeat(x[:1], left, 0), x,
                            np.repeat(x[-1:], right, 0)])
    else:
        frames = frames[left:len(frames) - right]
    y = x.astype(np.float64)
    for _, fn, _ in layers:
        y = fn(y)
    return y, frames


def run(tmp, layers, x, pad, binary, chunk):
    net = os.path.join(tmp, "net")
    write_net(net, layers, binary)
    feats = os.path.join(tmp, "in.f32")
    x.astype("<f4").tofile(feats)
    out = os.path.join(tmp, "out.f32")
    args = [DUMP, net, feats, str(x.shape[1]), out]
    if not pad:
        args.append("--no-pad")
    if chunk:
        args.append("--chunk=%d" % chunk)
    res = subprocess.run(args, capture_output=True, text=True)
    if res.returncode != 0:
        raise RuntimeError("nnet_dump failed: " + res.stderr[-400:])
    lines = res.stdout.split("\n")
    rows, cols = map(int, lines[0].split())
    ids = np.array([int(t) for t in lines[1].split()], dtype=int)
    got = np.fromfile(out, "<f4").reshape(rows, cols) if rows else \
        np.zeros((0, cols))
    return got, ids


def check(name, got, ids, want, want_ids, rtol=1e-4):
    if got.shape != want.shape or not np.array_equal(ids, want_ids):
        raise AssertionError("%s: shape %s ids %s, want %s ids %s" % (
            name, got.shape, ids[:12], want.shape, want_ids[:12]))
    scale = np.maximum(np.abs(want), 1.0)
    err = np.max(np.abs(got - want) / scale) if want.size else 0.0
    if err > rtol:
        raise AssertionError("%s: relative error %g" % (name, err))
    print("%-40s ok (%d x %d, max rel err %.2g)" % (name, got.shape[0],
                                                    got.shape[1], err))


def randm(rows, cols, scale=1.0):
    return (RNG.standard_normal((rows, cols)) * scale).astype(np.float32)


def main():
    frames = 50
    x = randm(frames, 6)
    probs = np.abs(randm(frames, 6))
    probs = (probs / probs.sum(axis=1, keepdims=True) * 0.9).astype(np.float32)
    single = {
        "affine": ([affine(randm(4, 6), randm(1, 4)[0])], x),
        "cmvn": ([cmvn(randm(1, 6)[0], randm(1, 6)[0])], x),
        "relu": ([relu(6)], x),
        "softmax": ([softmax(6)], x * 30),
        "normalize": ([normalize(6)], x),
        "normalize-zero-rows": ([normalize(6)], np.zeros((5, 6), np.float32)),
        "splice": ([splice(6, [-2, 0, 3], 2)], x),
        "splice-one-entry": ([splice(6, [0], 2)], x),
        "posterior-map": ([posterior_map(6, [[0, 1], [2], [3, 3, 5]])], probs),
        "posterior-map-single": ([posterior_map(6, [])], probs),
    }
    mfcc = randm(frames * 4, 13, 5.0)
    hidden = 128
    realistic = [
        cmvn(randm(1, 13)[0] * 0.2, randm(1, 13)[0]),
        splice(13, list(range(-5, 6)), 0),
        affine(randm(hidden, 143, 0.1), randm(1, hidden)[0]),
        relu(hidden),
        normalize(hidden),
        affine(randm(hidden, hidden, 0.1), randm(1, hidden)[0]),
        relu(hidden),
        splice(hidden, [-1, 0, 1], 0),
        affine(randm(hidden, hidden * 3, 0.05), randm(1, hidden)[0]),
        relu(hidden),
        affine(randm(4, hidden, 0.1), randm(1, 4)[0]),
        softmax(4),
        posterior_map(4, [[1], [2, 3]]),
    ]
    with tempfile.TemporaryDirectory() as tmp:
        for name, (layers, data) in single.items():
            for binary in (False, True):
                want, want_ids = forward(layers, data, True)
                got, ids = run(tmp, layers, data, True, binary, 0)
                check("%s %s" % (name, "binary" if binary else "text"),
                      got, ids, want, want_ids)
        for pad in (True, False):
            want, want_ids = forward(realistic, mfcc, pad)
            for chunk in (0, 7, 32):
                got, ids = run(tmp, realistic, mfcc, pad, True, chunk)
                check("network pad=%s chunk=%d" % (pad, chunk), got, ids,
                      want, want_ids)
    print("all network checks passed")


if __name__ == "__main__":
    main()
