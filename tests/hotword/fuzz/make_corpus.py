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


def nnet_file(binary, components, count=None):
    """A network file without the binary marker: each component is a list
    of (kind, value) items."""
    w = harklo.Writer(binary, marker=False)
    w.token("<Nnet>")
    w.token("<NumComponents>")
    w.int32(len(components) if count is None else count)
    w.token("<Components>")
    for items in components:
        for kind, value in items:
            getattr(w, kind)(value)
    w.token("</Components>")
    w.token("</Nnet>")
    return w.data()


def splice(dim, context, const):
    return [("token", "<SpliceComponent>"), ("token", "<InputDim>"), ("int32", dim),
            ("token", "<Context>"), ("int_list", context),
            ("token", "<ConstComponentDim>"), ("int32", const),
            ("token", "</SpliceComponent>")]


def affine(rows, cols, bias):
    return [("token", "<AffineComponent>"), ("token", "<LinearParams>"),
            ("matrix", np.arange(rows * cols, dtype=np.float32).reshape(rows, cols) / 10),
            ("token", "<BiasParams>"), ("vector", np.ones(bias, dtype=np.float32)),
            ("token", "</AffineComponent>")]


def dim_layer(name, dim):
    return [("token", "<%s>" % name), ("token", "<Dim>"), ("int32", dim),
            ("token", "</%s>" % name)]


def posterior_map(in_dim, lists):
    return ([("token", "<PosteriorMapComponent>"), ("token", "<InputDim>"), ("int32", in_dim),
             ("token", "<OutputDim>"), ("int32", len(lists) + 1), ("token", "<Indices>")]
            + [("int_list", l) for l in lists] + [("token", "</PosteriorMapComponent>")])


def cmvn(scales, offsets):
    return [("token", "<CmvnComponent>"), ("token", "<Scales>"),
            ("vector", np.ones(scales, dtype=np.float32)), ("token", "<Offsets>"),
            ("vector", np.zeros(offsets, dtype=np.float32)), ("token", "</CmvnComponent>")]


NNET_SEEDS = {
    "good": [cmvn(2, 2), splice(2, [-2, 0, 1], 1), affine(3, 4, 3),
             dim_layer("RectifiedLinearComponent", 3), dim_layer("NormalizeComponent", 3),
             dim_layer("SoftmaxComponent", 3), posterior_map(3, [[0, 1], [2]])],
    "bad-bias-length": [affine(3, 2, 2)],
    "bad-context-order": [splice(2, [0, -1, 1], 0)],
    "bad-const-dim": [splice(2, [0], 3)],
    "bad-map-index": [posterior_map(2, [[0, 2]])],
    "bad-dim-mismatch": [affine(3, 2, 3), dim_layer("SoftmaxComponent", 4)],
    "bad-cmvn-offsets": [cmvn(3, 2)],
}

def personal_models():
    """Personal model files: two good ones and malformed ones."""
    def model(binary, count, templates, first="<PersonalModel>"):
        w = harklo.Writer(binary)
        w.token(first)
        w.token("<Sensitivity>")
        w.float32(0.4)
        w.token("<NumTemplates>")
        w.int32(count)
        for t in templates:
            w.token("<Template>")
            w.matrix(t)
        return w.data()

    t1 = np.arange(12, dtype=np.float32).reshape(6, 2)
    t2 = np.ones((4, 2), dtype=np.float32)
    for binary in (False, True):
        form = "bin" if binary else "txt"
        save("personal", "model-" + form, model(binary, 2, [t1, t2]))
        save("personal", "negative-count-" + form, model(binary, -3, []))
        save("personal", "huge-count-" + form, model(binary, 1 << 30, [t1]))
        save("personal", "empty-template-" + form,
             model(binary, 1, [np.zeros((0, 0), dtype=np.float32)]))
        save("personal", "two-sizes-" + form,
             model(binary, 2, [t1, np.ones((3, 5), dtype=np.float32)]))
        save("personal", "universal-" + form,
             model(binary, 1, [t1], first="<UniversalModel>"))
        save("personal", "truncated-" + form, model(binary, 2, [t1, t2])[:-9])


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
    return w.data() + nnet_file(binary, [cmvn(dim, dim)])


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
    personal_models()
    for binary in (False, True):
        form = "bin" if binary else "txt"
        for name, components in NNET_SEEDS.items():
            for no_pad in (0, 1):
                save("nnet", "%s-%s-%d" % (name, form, no_pad),
                     bytes([binary | no_pad << 1 | 8]) + nnet_file(binary, components))
        save("nnet", "count-too-small-" + form,
             bytes([binary]) + nnet_file(binary, [dim_layer("SoftmaxComponent", 2)] * 2, 1))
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
