#!/usr/bin/python3
"""Checks the universal detector's keyword searches and piece layouts
against a numpy model written from their documented recurrences, on seeded
random posteriors and keyword settings.

Usage: search_reference_test.py SEARCH_DUMP"""
import os
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "harklo_py"))
import harklo  # noqa: E402

DUMP = sys.argv[1]
F = np.float32
NEG = F(-3.4028235e38)
TINY = F(1.17549435e-38)


class Kw:
    def __init__(self, labels, mask, floors, neighbour, smax, pieces, dpass,
                 fpass, sens):
        self.labels, self.mask, self.floors = labels, mask, floors
        self.neighbour, self.smax, self.pieces = neighbour, smax, pieces
        self.dpass, self.fpass, self.sens = dpass, fpass, sens


def window(kw, T):
    W = kw.mask[-1]
    return W, max(0, T - W)


def naive(post, kw, debug):
    T = post.shape[0]
    prev, s = -1, F(0)
    for l, x in enumerate(kw.labels):
        col = post[:, x]
        p = int(np.argmax(col))
        v = col[p]
        if not debug and (v < kw.floors[l] or p <= prev):
            return F(0)
        s = F(s + np.log(max(v, TINY)))
        prev = p
    return F(np.exp(F(s / F(len(kw.labels)))))


def dtw(post, kw):
    T = post.shape[0]
    W, ts = window(kw, T)
    L = len(kw.labels)
    A = [F(0)] * L
    X = [F(0)] * L
    for t in range(ts, T):
        u = t - ts
        for l in range(L - 1, -1, -1):
            inb = kw.mask[l] - kw.neighbour <= u < kw.mask[l + 1] + kw.neighbour
            v = post[t, kw.labels[l]] if inb else F(0)
            X[l] = max(X[l], v)
            if l >= 1:
                A[l] = F(v + max(A[l], A[l - 1]))
            else:
                A[0] = F(A[0] + v)
    if any(X[l] < kw.floors[l] for l in range(L)):
        return F(0)
    return F(A[L - 1] / F(W))


def viterbi_core(post, labels, floors, frames, r, smax, final_floor):
    n = len(labels)
    S = [NEG] * n
    S[0] = F(0)
    X = [F(0)] * n
    D = [0] * n
    B = [True] * n
    for t in frames:
        for l in range(n - 1, -1, -1):
            x = post[t, labels[l]]
            X[l] = max(X[l], x)
            if l >= 1 and not B[l - 1] and S[l] <= S[l - 1]:
                S[l] = F(S[l - 1] + x)
                D[l] = 0
                X[l] = x
                B[l] = True
                continue
            S[l] = F(S[l] + x)
            if D[l] < r:
                D[l] += 1
                if D[l] < r:
                    continue
            if X[l] >= floors[l]:
                B[l] = False
    if final_floor and X[n - 1] < floors[n - 1]:
        return F(0)
    return max(S) if smax else S[n - 1]


def viterbi(post, kw, r):
    T = post.shape[0]
    W, ts = window(kw, T)
    v = viterbi_core(post, kw.labels, kw.floors, range(ts, T), r, kw.smax, True)
    return F(v / F(W))


def layouts(L, P, R):
    a = int(np.floor(F(F(2 * L) / F(P * (P + 1))))) or 1
    b = int(np.ceil(F(F(L) / F(P)))) or 1
    out = []
    reps = R
    for j in range(R):
        if P >= L:
            out.append([(1, l, l + 1) for l in range(L)])
            reps = 1
            continue
        lay, start = [], 0
        for p in range(P - 1):
            n = (p + 1) * a if j == 0 else (b if j == 1 else (P - p) * a)
            if start + n > L:
                return None, None
            lay.append((10 * b if j == 1 else 10 * n, start, start + n))
            start += n
        if start == L:
            start = L - 1
        lay.append((10 * b if j == 1 else 10 * (L - start), start, L))
        out.append(lay)
    return out, reps


def piecewise(post, kw, r, lays, reps, interval):
    T = post.shape[0]
    thr = F(F(1) - kw.sens)
    I = F(interval)
    matches = 0
    for j in range(reps):
        lay = lays[j]
        found = [False] * len(lay)
        nxt, last = 0, -1
        for e in range(T):
            span, p0, p1 = lay[nxt]
            frames = range(max(0, e - span), e)
            v = viterbi_core(post, kw.labels[p0:p1], kw.floors[p0:p1], frames,
                             r, kw.smax, False)
            if not F(v / F(span)) > thr:
                continue
            if nxt == 0:
                last, found[0], nxt = e, True, 1
            else:
                g = F(abs(e - last))
                if g < I and float(g) > 0.2 * float(interval):
                    last, found[nxt] = e, True
                    nxt += 1
            if sum(found) == len(lay):
                matches += 1
                found = [False] * len(lay)
                nxt, last = 0, -1
    return F(1) if matches > reps * 0.5 else F(0)


def reduplication(v, kw, hits):
    """The repeated-keyword search called at each frame id of hits, with the
    Viterbi score v every time."""
    W = kw.mask[-1]
    first, frame, score = False, -1000, F(0)
    out = []
    for f in hits:
        if not v > F(F(1) - kw.sens) or F(W) >= abs(F(f - frame)):
            out.append(F(0))
        elif first and float(f - frame) < 1.5 * W:
            first = False
            out.append(F(F(v + score) * F(0.5)))
        else:
            first, frame, score = True, f, v
            out.append(F(0))
    return out


def soft_floor(post, kw, r):
    T = post.shape[0]
    W, ts = window(kw, T)
    L = len(kw.labels)
    S = [NEG] * L
    S[0] = F(0)
    D = [0] * L
    B = [True] * L
    for t in range(ts, T):
        for l in range(L - 1, -1, -1):
            y = post[t, kw.labels[l]]
            if y < kw.floors[l]:
                y = -kw.floors[l]
            if l >= 1 and not B[l - 1] and S[l] <= S[l - 1]:
                S[l] = F(S[l - 1] + y)
                D[l] = 0
                B[l] = True
                continue
            S[l] = F(S[l] + y)
            if D[l] < r:
                D[l] += 1
                if D[l] < r:
                    continue
            B[l] = False
    v = max(S) if kw.smax else S[L - 1]
    return F(v / F(W))


def traceback(post, kw, r):
    T = post.shape[0]
    W, ts = window(kw, T)
    L = len(kw.labels)
    S = [NEG] * L
    S[0] = F(0)
    rows = T - ts
    bp = -np.ones((rows, L), dtype=int)
    for t in range(ts, T):
        u = t - ts
        for l in range(L - 1, 0, -1):
            x = post[t, kw.labels[l]]
            if S[l] <= S[l - 1]:
                S[l], bp[u, l] = F(x + S[l - 1]), l - 1
            else:
                S[l], bp[u, l] = F(x + S[l]), l
        S[0] = F(S[0] + post[t, kw.labels[0]])
        bp[u, 0] = 0
    if S[L - 1] < 0:
        return F(0)
    l, E, C, dp, fp = L - 1, F(0), [0] * L, 0, 0
    for u in range(rows - 1, -1, -1):
        t = ts + u
        q = bp[u, l]
        x = post[t, kw.labels[l]]
        if q == l:
            C[l] += 1
            E = max(E, x)
        elif l > 0 and q == l - 1:
            C[l] += 1
            E = max(E, x)
            dp += C[l] >= r
            fp += E > kw.floors[l]
            E, l = F(0), l - 1
    dp += C[0] >= r
    fp += E > kw.floors[0]
    if dp >= kw.dpass and fp >= kw.fpass:
        return F((max(S) if kw.smax else S[L - 1]) / F(W))
    return F(0)


def traceback_log(post, kw, r):
    T = post.shape[0]
    W, ts = window(kw, T)
    L = len(kw.labels)
    N = r * L
    G = [NEG] * N
    H = [NEG] * N
    G[0] = H[0] = F(0)
    rows = T - ts
    bp = np.zeros((rows, N), dtype=int)
    for t in range(ts, T):
        u = t - ts
        for s in range(N - 1, -1, -1):
            if s > u:
                continue
            x = post[t, kw.labels[s // r]]
            y = F(np.log(max(x, F(1e-10))))
            if s >= 1:
                if H[s] > H[s - 1]:
                    G[s], H[s], bp[u, s] = F(G[s] + x), F(H[s] + y), s
                else:
                    G[s], H[s], bp[u, s] = F(G[s - 1] + x), F(H[s - 1] + y), s - 1
            else:
                G[0], H[0], bp[u, 0] = F(G[0] + x), F(H[0] + y), -1
    if G[N - 1] < 0:
        return F(0)
    s, E, C, Sg, dp, fp = N - 1, F(0), [0] * L, [F(0)] * L, 0, 0
    for u in range(rows - 1, -1, -1):
        t = ts + u
        lam = s // r
        q = 0 if s == 0 else bp[u, s]
        x = post[t, kw.labels[lam]]
        if q // r == lam:
            C[lam] += 1
            Sg[lam] = F(Sg[lam] + x)
            E = max(E, x)
            s = q
        elif q // r == lam - 1:
            C[lam] += 1
            Sg[lam] = F(Sg[lam] + x)
            E = max(E, x)
            dp += C[lam] >= r
            fp += E > kw.floors[lam]
            E, s = F(0), s - 1
    means = [F(Sg[l] / F(C[l])) if C[l] else Sg[l] for l in range(L)]
    dp += C[0] >= r
    fp += E > kw.floors[0]
    if not (dp >= kw.dpass and fp >= kw.fpass):
        return F(0)
    A = F((max(G) if kw.smax else G[N - 1]) / F(W))
    if L >= 2:
        tot = F(0)
        for m in means:
            tot = F(tot + m)
        Bv = F(F(tot - min(F(1), min(means))) / F(L - 1))
    else:
        Bv = means[0]
    return min(A, Bv)


def write_model(path, binary, slide, kws, dim, method):
    w = harklo.Writer(binary)
    w.token("<UniversalModel>")
    w.token("<KwInfo>")
    w.token("<SmoothWindow>")
    w.int32(1)
    w.token("<SlideWindow>")
    w.int32(slide)
    w.token("<NumKws>")
    w.int32(len(kws))
    for kw in kws:
        w.token("<Kw>")
        w.int_list(kw.labels)
        w.token("<Sensitivity>")
        w.float32(kw.sens)
        w.token("<SearchMethod>")
        w.int32(method)
        w.token("<SearchNeighbour>")
        w.int32(kw.neighbour)
        w.token("<SearchMask>")
        w.int_list(kw.mask)
        w.token("<SearchFloor>")
        w.vector(kw.floors)
        w.token("<SearchMax>")
        w.bool(kw.smax)
        w.token("<NumPieces>")
        w.int32(kw.pieces)
        w.token("<DurationPass>")
        w.int32(kw.dpass)
        w.token("<FloorPass>")
        w.int32(kw.fpass)
    w.token("</KwInfo>")
    w.token("<Nnet>")
    w.token("<NumComponents>")
    w.int32(1)
    w.token("<Components>")
    w.token("<CmvnComponent>")
    w.token("<Scales>")
    w.vector(np.ones(dim))
    w.token("<Offsets>")
    w.vector(np.zeros(dim))
    w.token("</CmvnComponent>")
    w.token("</Components>")
    w.token("</Nnet>")
    with open(path, "wb") as f:
        f.write(w.data())


def close(a, b):
    a, b = float(a), float(b)
    return abs(a - b) <= 2e-5 * max(1.0, abs(a), abs(b))


NONZERO = [0] * 7
HITS = [0]


def run_case(tmp, rng, case):
    L = int(rng.integers(1, 6))
    dim = L + int(rng.integers(1, 4))
    slide = int(rng.integers(4, 50))
    pushed = int(rng.integers(1, slide + 20))
    r = int(rng.integers(1, 4))
    debug = int(rng.integers(0, 4) == 0)
    reps = int(rng.integers(1, 4))
    interval = int(rng.integers(5, 40))
    # Peaky posteriors: most values small, some near 1, so that floors,
    # orderings and passes go both ways.
    post = rng.random((pushed, dim)).astype(F) ** 3
    kept = post[-slide:]
    kws = []
    for _ in range(int(rng.integers(1, 4))):
        labels = [int(x) for x in rng.integers(0, dim, L)]
        W = int(rng.integers(1, slide + 5))
        inner = sorted(int(x) for x in rng.integers(0, W + 1, L - 1))
        mask = [0] + inner + [W]
        floors = (rng.random(L) * 0.3).astype(F)
        pieces = int(rng.integers(1, L + 2))
        if pieces < L and layouts(L, pieces, reps)[0] is None:
            pieces = 1
        kws.append(Kw(labels, mask, floors, int(rng.integers(0, 4)),
                      bool(rng.integers(0, 2)), pieces,
                      int(rng.integers(0, L + 1)), int(rng.integers(0, L + 1)),
                      F(rng.random() * 0.9)))
    method = 4 if rng.integers(0, 2) else 3
    binary = bool(rng.integers(0, 2))
    model = os.path.join(tmp, "m%d" % case)
    write_model(model, binary, slide, kws, dim, method)
    pfile = os.path.join(tmp, "p%d" % case)
    with open(pfile, "w") as f:
        f.write("%d %d\n" % post.shape)
        for row in post:
            f.write(" ".join("%.9g" % x for x in row) + "\n")
    # Frame ids at steps of a fraction of a typical search window, so that
    # second hits fall before, inside and after one to one and a half windows.
    hits = list(np.cumsum(rng.integers(0, 2 * slide, 8)) + 1)
    out = subprocess.run([DUMP, model, pfile, str(r), str(debug), str(reps),
                          str(interval), ",".join(str(h) for h in hits)],
                         capture_output=True, text=True)
    if out.returncode != 0:
        raise AssertionError("case %d: dump failed: %s" % (case, out.stderr))
    got = {}
    got_pieces = {}
    got_reps = {}
    got_hits = {}
    for line in out.stdout.splitlines():
        f = line.split()
        if f[0] == "k":
            got[int(f[1])] = [float(x) for x in f[2:]]
        elif f[0] == "h":
            got_hits[int(f[1])] = [float(x) for x in f[2:]]
        elif f[0] == "r":
            got_reps[int(f[1])] = int(f[2])
        else:
            got_pieces.setdefault(int(f[1]), []).append(
                (int(f[2]), int(f[3]), int(f[4]), int(f[5])))
    failures = []
    for k, kw in enumerate(kws):
        want = [naive(kept, kw, debug), dtw(kept, kw), viterbi(kept, kw, r)]
        if method == 4:
            lays, nrep = layouts(L, kw.pieces, reps)
            flat = [(j, s, a, b) for j, lay in enumerate(lays)
                    for (s, a, b) in lay]
            if flat != got_pieces.get(k, []) or nrep != got_reps[k]:
                failures.append("case %d kw %d layouts %s vs %s" %
                                (case, k, flat, got_pieces.get(k)))
            want.append(piecewise(kept, kw, r, lays, nrep, interval))
        else:
            want.append(F(-1))
        want += [soft_floor(kept, kw, r), traceback(kept, kw, r),
                 traceback_log(kept, kw, r)]
        want_hits = reduplication(viterbi(kept, kw, r), kw, hits)
        HITS[0] += sum(h > 0 for h in want_hits)
        if not all(close(a, b) for a, b in zip(got_hits[k], want_hits)):
            failures.append("case %d kw %d repeated keyword: engine %s, "
                            "model %s" % (case, k, got_hits[k], want_hits))
        for i, a in enumerate(got[k]):
            NONZERO[i] += a > 0
        for i, (a, b) in enumerate(zip(got[k], want)):
            if not close(a, b):
                failures.append("case %d kw %d method slot %d: engine %r, "
                                "model %r" % (case, k, i, a, float(b)))
    return failures


def main():
    rng = np.random.default_rng(20261221)
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for case in range(150):
            failures += run_case(tmp, rng, case)
    print("positive results per method slot:", NONZERO)
    # Every search must have produced positive scores for the comparison to
    # mean something.
    print("second hits of the repeated-keyword search:", HITS[0])
    if min(NONZERO) < 5 or HITS[0] < 5:
        failures.append("too few positive results: %s, %d" % (NONZERO, HITS[0]))
    for f in failures[:20]:
        print(f)
    if failures:
        print("%d mismatches" % len(failures))
        return 1
    print("all searches agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
