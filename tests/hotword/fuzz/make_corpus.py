"""Writes the seed inputs of the engine fuzz targets into corpus/.

Each seed starts with the targets' selector byte where they have one.
Usage: /usr/bin/python3 make_corpus.py
"""

import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "harklo_py"))
import harklo  # noqa: E402


def save(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def items(binary):
    w = harklo.Writer(binary, marker=False)
    w.token("<Nnet>")
    w.bool(True)
    w.int32(-5)
    w.float32(0.25)
    w.int_list([1, 2, 3])
    w.token("<AffineComponent>")
    w.token("<LinearParams>")
    return w.data()


def universal_model(binary, keywords, slide=20, dim=4, num_kws=None):
    """A universal model file: keyword records as lists of (kind, value)
    items, then an identity normalisation network of dim outputs."""
    w = harklo.Writer(binary)
    for t in ("<UniversalModel>", "<KwInfo>", "<SmoothWindow>"):
        w.token(t)
    w.int32(2)
    w.token("<SlideWindow>")
    w.int32(slide)
    w.token("<NumKws>")
    w.int32(len(keywords) if num_kws is None else num_kws)
    for items in keywords:
        for kind, value in items:
            getattr(w, kind)(value)
    w.token("</KwInfo>")
    for t in ("<Nnet>", "<NumComponents>"):
        w.token(t)
    w.int32(1)
    for t in ("<Components>", "<CmvnComponent>", "<Scales>"):
        w.token(t)
    w.vector(np.ones(dim, dtype=np.float32))
    w.token("<Offsets>")
    w.vector(np.zeros(dim, dtype=np.float32))
    for t in ("</CmvnComponent>", "</Components>", "</Nnet>"):
        w.token(t)
    return w.data()


def keyword(labels, method=None, mask=None, floors=None, pieces=None,
            search_max=None, passes=None):
    items = [("token", "<Kw>"), ("int_list", labels),
             ("token", "<Sensitivity>"), ("float32", 0.5)]
    if method is not None:
        items += [("token", "<SearchMethod>"), ("int32", method),
                  ("token", "<SearchNeighbour>"), ("int32", 1),
                  ("token", "<SearchMask>"), ("int_list", mask),
                  ("token", "<SearchFloor>"),
                  ("vector", np.asarray(floors, dtype=np.float32))]
    if search_max is not None:
        items += [("token", "<SearchMax>"), ("bool", search_max)]
    if pieces is not None:
        items += [("token", "<NumPieces>"), ("int32", pieces)]
    if passes is not None:
        items += [("token", "<DurationPass>"), ("int32", passes[0]),
                  ("token", "<FloorPass>"), ("int32", passes[1])]
    return items


UNIVERSAL_SEEDS = {
    "plain": ([keyword([1, 2])], {}),
    "all-methods": ([keyword([1, 2, 3], m, [0, 3, 6, 9], [0.1, 0.1, 0.1],
                             search_max=bool(m % 2), passes=(1, 1))
                     for m in (1, 2, 3, 5, 6, 7, 8)], {}),
    "piecewise": ([keyword([1, 2, 3, 1, 2], 4, [0, 1, 2, 3, 4, 5], [0.1] * 5,
                           pieces=2),
                   keyword([3, 2], pieces=3)], {}),
    "bad-empty-keyword": ([keyword([])], {}),
    "bad-short-mask": ([keyword([1, 2], 3, [0, 5], [0.1, 0.1])], {}),
    "bad-short-floors": ([keyword([1, 2], 3, [0, 5, 9], [0.1])], {}),
    "bad-label-column": ([keyword([1, 4])], {}),
    "bad-pieces-past-keyword": ([keyword([1, 2, 3, 1], 4, [0, 1, 2, 3, 4],
                                         [0.1] * 4, pieces=3)], {}),
    "bad-piecewise-not-first": ([keyword([1]), keyword([2], 4, [0, 5], [0.1])], {}),
    "bad-max-without-search": ([keyword([1], search_max=True)], {}),
    "bad-method": ([keyword([1], 12, [0, 5], [0.1])], {}),
    "bad-window": ([keyword([1])], {"slide": 0}),
    "bad-count": ([keyword([1])], {"num_kws": -3}),
    "bad-count-large": ([keyword([1])], {"num_kws": 1 << 30}),
}


def main():
    for binary in (False, True):
        form = "bin" if binary else "txt"
        for name, (kws, extra) in UNIVERSAL_SEEDS.items():
            data = universal_model(binary, kws, **extra)
            save("universal", "%s-%s" % (name, form), bytes([3]) + data)
        data = universal_model(binary, UNIVERSAL_SEEDS["all-methods"][0])
        save("universal", "truncated-" + form, bytes([3]) + data[:len(data) // 2])
    for binary in (False, True):
        for seed in range(4):
            save("items", "items-%d-%d" % (binary, seed),
                 bytes([seed * 2 + binary]) + items(binary))
        form = "bin" if binary else "txt"
        m = harklo.Writer(binary, marker=False)
        m.matrix(np.arange(6, dtype=np.float32).reshape(2, 3))
        v = harklo.Writer(binary, marker=False)
        v.vector(np.arange(3, dtype=np.float32))
        for add in (0, 1):
            save("matrix", "matrix-%s-%d" % (form, add), bytes([binary | add << 1]) + m.data())
            save("matrix", "vector-%s-%d" % (form, add), bytes([binary | add << 1 | 4]) + v.data())
            save("matrix", "sub-%s-%d" % (form, add), bytes([binary | add << 1 | 8]) + m.data())
            save("matrix", "subvec-%s-%d" % (form, add), bytes([binary | add << 1 | 12]) + v.data())
        save("matrix", "text-rows-%s" % form, bytes([binary]) + b" [ 1 2 ; 3 4 ]\n")
        r = harklo.Writer(binary)
        r.token("<ResourceFileOffsets>")
        r.token("<NumOffsets>")
        r.int32(2)
        r.int32(0)
        r.int32(9)
        r.token("</ResourceFileOffsets>")
        r.token("<Configuration>")
        r.token("<NumConfigs>")
        r.int32(3)
        r.token("--detectp.feat.model-filename=0")
        r.token("--vadp.vadr2.model-filename=1")
        r.token("--detectp.apply-frontend")
        r.token("</Configuration>")
        r.raw(b"<Nnet> x \x00B\x00E\x1a\x11 \x04\x00\x00\x00\x00")
        save("resource", "resource-" + form, r.data())
    save("options", "table",
         b"--detectp.framer.frame-length=30 --detectp.apply-frontend "
         b"--detectp.udetect.min-detection-interval=7 --detectp.gc.audio-gain=2.5 "
         b"--detectp.framer.window-type=hamming --verbose=0 --help")
    save("options", "bad", b"--detectp.sample-rate --a=b=c -x")


if __name__ == "__main__":
    main()
