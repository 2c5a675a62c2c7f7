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


def main():
    personal_models()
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
