"""Cross-checks of the engine's readers and writers with the Python toolkit.

Usage: crosscheck_test.py FIXTURE_TOOL HWTOOL
"""

import os
import subprocess
import sys
import tempfile
import unittest

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "..", "tools", "harklo_py"))
import harklo  # noqa: E402

FIXTURE_TOOL = None
HWTOOL = None


def run(*args):
    return subprocess.run(list(args), check=True, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE).stdout


def sample_items(seed):
    rng = np.random.default_rng(seed)
    items = [("<B>", True), ("<B>", False),
             ("<I>", 0), ("<I>", -1), ("<I>", 2147483647), ("<I>", -2147483648)]
    for f in [0.0, -0.0, 1.0, 1 / 3, 1.2e-38, -3.3e38, 123456.789, 1e-5]:
        items.append(("<F>", np.float32(f)))
    items += [("<F>", np.float32(x)) for x in rng.normal(size=5) * 100]
    items += [("<L>", []), ("<L>", [-5, 0, 5]),
              ("<L>", [int(x) for x in rng.integers(-2**31, 2**31, 40)])]
    for shape in [(0, 0), (1, 1), (2, 3), (3, 70), (17, 5)]:
        items.append(("<M>", rng.normal(size=shape).astype(np.float32)))
    for n in [0, 1, 9, 130]:
        items.append(("<V>", rng.uniform(-1e3, 1e3, size=n).astype(np.float32)))
    return items


def write_items(items, binary):
    w = harklo.Writer(binary)
    w.token("<Items>")
    w.int32(len(items))
    for tag, value in items:
        w.token(tag)
        {"<B>": w.bool, "<I>": w.int32, "<F>": w.float32, "<L>": w.int_list,
         "<M>": w.matrix, "<V>": w.vector}[tag](value)
    w.token("</Items>")
    return w.data()


def read_items(data):
    r = harklo.Reader(data)
    r.expect("<Items>")
    n = r.int32()
    items = []
    for _ in range(n):
        tag = r.token()
        items.append((tag, {"<B>": r.bool, "<I>": r.int32, "<F>": r.float32,
                            "<L>": r.int_list, "<M>": r.matrix,
                            "<V>": r.vector}[tag]()))
    r.expect("</Items>")
    return items


class CrossCheck(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_items_both_ways(self):
        for seed in range(3):
            items = sample_items(seed)
            py_bin = write_items(items, True)
            py_txt = write_items(items, False)
            # What Python reads back from its own text file, in binary form.
            py_txt_as_bin = write_items(read_items(py_txt), True)
            for name, data, expect_bin in [("in.bin", py_bin, py_bin),
                                           ("in.txt", py_txt, py_txt_as_bin)]:
                with open(self.path(name), "wb") as f:
                    f.write(data)
                run(FIXTURE_TOOL, "echo", self.path(name), self.path("out.bin"),
                    self.path("out.txt"))
                cpp_bin = harklo.read_file(self.path("out.bin"))
                cpp_txt = harklo.read_file(self.path("out.txt"))
                self.assertEqual(cpp_bin, expect_bin, name)
                # The C++ text writer prints what Python's does.
                self.assertEqual(cpp_txt, write_items(read_items(expect_bin), False))
                # Python reads the C++ binary file back to the same values.
                for (tag, a), (tag2, b) in zip(read_items(expect_bin),
                                               read_items(cpp_bin)):
                    self.assertEqual(tag, tag2)
                    np.testing.assert_array_equal(np.asarray(a), np.asarray(b))

    def test_resource_packing_identical(self):
        files = []
        rng = np.random.default_rng(1)
        for k, size in enumerate([10, 0, 333]):
            p = self.path("model%d" % k)
            with open(p, "wb") as f:
                f.write(rng.integers(0, 256, size, dtype=np.uint8).tobytes())
            files.append(p)
        config = ("--detectp.feat.model-filename=%s --detectp.apply-frontend "
                  "--vadp.vadr2.model-filename=%s --detectp.gc.audio-gain=2 "
                  "--x.model-filename=%s --vadp.vads1.min-voice-frames=3 "
                  "--y-filename=%s" % (files[0], files[1], files[2], files[0]))
        for binary in (True, False):
            flag = [] if binary else ["--text"]
            py = harklo.pack_resource(binary, self.path("py.res"), config)
            run(HWTOOL, "pack", *flag, self.path("cpp.res"), config)
            self.assertEqual(harklo.read_file(self.path("cpp.res")), py)
            cpp_config = run(FIXTURE_TOOL, "unpack", self.path("py.res")).decode("latin-1")
            self.assertEqual(cpp_config, harklo.unpack_resource(self.path("py.res")))
            # hwtool unpack extracts the packed files unchanged, into a
            # folder it makes.
            out_dir = os.path.join(self.path("unpacked"), "binary" if binary else "text")
            listing = run(HWTOOL, "unpack", self.path("cpp.res"), out_dir).decode()
            for token in listing.split():
                if "filename=" in token:
                    name, extracted = token.split("=")
                    original = {"--detectp.feat.model-filename": files[0],
                                "--vadp.vadr2.model-filename": files[1],
                                "--x.model-filename": files[2],
                                "--y-filename": files[0]}[name]
                    self.assertEqual(harklo.read_file(extracted),
                                     harklo.read_file(original))

    def test_blas_against_numpy(self):
        rng = np.random.default_rng(11)
        cases = []
        w = harklo.Writer(True)
        w.token("<Blas>")
        shapes = [(rng.integers(1, 40), rng.integers(1, 150), rng.integers(1, 150))
                  for _ in range(14)] + [(128, 128, 16), (16, 143, 128), (3, 2, 65)]
        w.int32(len(shapes))
        for n, (rows, inner, cols) in enumerate(shapes):
            ta, tb = n % 2, (n // 2) % 2
            alpha, beta = np.float32(rng.normal()), np.float32(rng.normal())
            A = rng.normal(size=(inner, rows) if ta else (rows, inner)).astype(np.float32)
            B = rng.normal(size=(cols, inner) if tb else (inner, cols)).astype(np.float32)
            C = rng.normal(size=(rows, cols)).astype(np.float32)
            x = rng.normal(size=inner).astype(np.float32)
            y = rng.normal(size=rows).astype(np.float32)
            u = rng.normal(size=rows).astype(np.float32)
            v = rng.normal(size=cols).astype(np.float32)
            cases.append((ta, tb, alpha, beta, A, B, C, x, y, u, v))
            w.token("<Case>")
            w.int32(ta)
            w.int32(tb)
            w.float32(alpha)
            w.float32(beta)
            for m in (A, B, C):
                w.matrix(m)
            for vec in (x, y, u, v):
                w.vector(vec)
        with open(self.path("blas.in"), "wb") as f:
            f.write(w.data())
        run(FIXTURE_TOOL, "blas", self.path("blas.in"), self.path("blas.out"))
        r = harklo.Reader(harklo.read_file(self.path("blas.out")))
        r.expect("<Out>")
        for ta, tb, alpha, beta, A, B, C, x, y, u, v in cases:
            a64 = [np.float64(t) for t in (alpha, beta)]
            opA = (A.T if ta else A).astype(np.float64)
            opB = (B.T if tb else B).astype(np.float64)
            C64 = C.astype(np.float64)
            expect = [
                ("product", r.matrix(), a64[1] * C64 + a64[0] * opA @ opB),
                ("gemv", r.vector(), a64[1] * y + a64[0] * opA @ x),
                ("rank1", r.matrix(), C64 + a64[0] * np.outer(u, v)),
                ("rows", r.matrix(), C64 + a64[0] * v[None, :]),
                ("scale", r.matrix(), a64[0] * C64),
                ("axpy", r.vector(), v + a64[0] * v),
                ("dot", r.float32(), np.dot(u.astype(np.float64), u)),
                ("nrm2", r.float32(), np.linalg.norm(v.astype(np.float64))),
            ]
            e = np.exp(v - v.max())
            expect += [("softmax", r.vector(), e / e.sum()),
                       ("lognorm", r.float32(), v.max() + np.log(e.sum())),
                       ("diag", r.vector(), a64[1] * u + a64[0] * (C64 * C64).sum(axis=1))]
            for name, got, want in expect:
                np.testing.assert_allclose(np.asarray(got, dtype=np.float64), want,
                                           rtol=2e-4, atol=2e-4, err_msg=name)
        self.assertTrue(r.at_end())

    def test_dump_prints_binary_files_as_text(self):
        rng = np.random.default_rng(5)
        W = rng.normal(size=(4, 65)).astype(np.float32)
        b = rng.normal(size=4).astype(np.float32)

        def network(w):
            w.token("<Nnet>")
            w.token("<NumComponents>")
            w.int32(3)
            w.token("<SpliceComponent>")
            w.token("<InputDim>")
            w.int32(13)
            w.token("<Context>")
            w.int_list([-2, -1, 0, 4, 2])
            w.token("<ConstComponentDim>")
            w.int32(0)
            w.token("</SpliceComponent>")
            w.token("<AffineComponent>")
            w.token("<LinearParams>")
            w.matrix(W)
            w.token("<BiasParams>")
            w.vector(b)
            w.token("</AffineComponent>")
            w.token("<PosteriorMapComponent>")
            w.token("<OutputDim>")
            w.int32(3)
            w.token("<Indices>")
            w.int_list([4, 84])
            w.int_list([])
            w.token("</PosteriorMapComponent>")
            w.token("<Sensitivity>")
            w.float32(0.45)
            w.token("<SearchMax>")
            w.bool(True)
            w.bool(False)
            w.float32(-1234.5)
            w.int32(-7)
            w.token("</Nnet>")

        bw, tw = harklo.Writer(True), harklo.Writer(False)
        network(bw)
        network(tw)
        with open(self.path("net.bin"), "wb") as f:
            f.write(bw.data())
        dumped = run(HWTOOL, "dump", self.path("net.bin"))
        # Same items, same order, as the text writer gives.
        self.assertEqual(dumped.split(), tw.data().split())
        # A text file is printed unchanged.
        with open(self.path("net.txt"), "wb") as f:
            f.write(tw.data())
        self.assertEqual(run(HWTOOL, "dump", self.path("net.txt")), tw.data())
        # A binary resource: header, then the packed binary file on its line.
        harklo.pack_resource(True, self.path("r.res"),
                             "--detectp.feat.model-filename=%s --a=1" % self.path("net.bin"))
        lines = run(HWTOOL, "dump", self.path("r.res")).split(b"\n")
        self.assertEqual(lines[:4], [b"<ResourceFileOffsets>", b"<NumOffsets>", b"1", b"0"])
        self.assertIn(b"--detectp.feat.model-filename=0 --a=1 </Configuration>",
                      b" ".join(lines))
        self.assertEqual(b" ".join(lines).split()[-len(tw.data().split()):],
                         tw.data().split())

    def test_dump_puts_one_item_on_each_line(self):
        w = harklo.Writer(True)
        w.token("<Nnet>")
        w.token("<NumComponents>")
        w.int32(1 << 24)
        w.token("<Dim>")
        w.int32(2147483647)
        w.token("<Sensitivity>")
        w.float32(1e-38)
        w.token("<Context>")
        w.int_list([-1, 0, 1])
        w.token("<SearchMax>")
        w.bool(True)
        w.float32(-1234.5)
        w.int32(-7)
        w.token("<LinearParams>")
        w.matrix([[1, 2], [3, 4]])
        w.token("</Nnet>")
        with open(self.path("items.bin"), "wb") as f:
            f.write(w.data())
        lines = [l.strip() for l in run(HWTOOL, "dump", self.path("items.bin")).decode().split("\n")]
        self.assertEqual(lines[:6], ["<Nnet>", "<NumComponents>", "16777216", "<Dim>", "2147483647",
                                     "<Sensitivity>"])
        # A tiny float after the tag that carries a float stays a float.
        self.assertAlmostEqual(float(lines[6]), float(np.float32(1e-38)), delta=1e-44)
        self.assertEqual(lines[7:], ["<Context>", "[ -1 0 1 ]", "<SearchMax>", "T", "-1234.5", "-7",
                                     "<LinearParams>", "[", "1 2", "3 4 ]", "</Nnet>", ""])

    def test_hwtool_reports_engine_errors(self):
        missing = self.path("missing")
        res = subprocess.run([HWTOOL, "dump", missing], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        self.assertEqual(res.returncode, 1)
        self.assertIn(b'Fail to open input file "%s"' % missing.encode(), res.stderr)
        res = subprocess.run([HWTOOL, "options", "other"], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        self.assertEqual(res.returncode, 2)

    def test_python_reader_refuses_hostile_sizes(self):
        w = harklo.Writer(True)
        w.token("FM")
        w.int32(1 << 30)
        w.int32(1 << 30)
        with self.assertRaises(harklo.FormatError):
            harklo.Reader(w.data()).matrix()

    def test_scramble_is_an_involution(self):
        for b in range(1, 256):
            if bytes([b]) in [bytes([c]) for c in harklo.WHITESPACE]:
                continue
            s = harklo.scramble(bytes([b]))
            self.assertNotIn(s[0], harklo.WHITESPACE + b"\0")
            self.assertEqual(harklo.scramble(s), bytes([b]))


if __name__ == "__main__":
    FIXTURE_TOOL, HWTOOL = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
