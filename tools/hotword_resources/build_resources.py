#!/usr/bin/python3
"""Builds the robot's hotword files from synthetic speech:

  common.res   the voice-activity network, the feature network and the
               pipeline configuration, packed by the engine's own packer;
  tovi.pmdl    a personal model of the word "tovi", enrolled by the engine's
               own chain from espeak-ng speech in several voices, speeds and
               pitches.

The chat client passes the sensitivity 0.5, which a personal model uses as
its DTW distance threshold. Distances grow linearly with the feature
network's scale, so the script measures, on held-out "tovi" recordings and
on other words, the thresholds at which each is found, and scales the
feature network so that 0.5 lies between the two groups.

  build_resources.py --hwtool PATH [--out DIR]
"""

import argparse
import os
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "harklo_py"))

import harklo  # noqa: E402
import speech  # noqa: E402

WORD = "tovi"
# Enrolment: voice, speed (words per minute), pitch (0-99).
ENROL = [(v, s, p) for v in ("en-us", "en-gb", "en-gb-x-rp", "en-029", "en-gb-scotland")
         for s, p in ((150, 40), (175, 55), (200, 30))]
# Calibration: other speeds and pitches, with noise.
CALIBRATE = [(v, s, p) for v in ("en-us", "en-gb", "en-gb-x-rp", "en-029", "en-gb-scotland")
             for s, p in ((135, 65), (190, 45), (220, 60))]
OTHER_WORDS = ["hello", "today", "robot", "movie", "over", "tiny", "window", "coffee",
               "seven", "weather", "music", "tomato", "travel", "happy", "video", "token"]
FRAME_SHIFT = 160
FRAME_LENGTH = 400
MFCC_DIM = 13


def run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def write_nnet(path, components):
    w = harklo.Writer(binary=False)
    w.token("<Nnet>")
    w.token("<NumComponents>")
    w.int32(len(components))
    w.token("<Components>")
    for kind, params in components:
        w.token("<%s>" % kind)
        if kind == "CmvnComponent":
            w.token("<Scales>")
            w.vector(params[0])
            w.token("<Offsets>")
            w.vector(params[1])
        elif kind == "AffineComponent":
            w.token("<LinearParams>")
            w.matrix(params[0])
            w.token("<BiasParams>")
            w.vector(params[1])
        elif kind == "SpliceComponent":
            w.token("<InputDim>")
            w.int32(params[0])
            w.token("<Context>")
            w.int_list(params[1])
            w.token("<ConstComponentDim>")
            w.int32(0)
        else:
            w.token("<Dim>")
            w.int32(params)
        w.token("</%s>" % kind)
    w.token("</Components>")
    w.token("</Nnet>")
    with open(path, "wb") as f:
        f.write(w.data())


class Builder:
    def __init__(self, hwtool, work):
        self.hwtool = hwtool
        self.work = work
        self.n = 0

    def path(self, name):
        return os.path.join(self.work, name)

    def pack(self, out, vad, feat):
        run([self.hwtool, "pack", out,
             "--detectp.vadr2.model-filename=" + vad,
             "--detectp.feat.model-filename=" + feat,
             "--vadp.vadr2.model-filename=" + vad])

    def recording(self, signal):
        self.n += 1
        p = self.path("rec%04d.raw" % self.n)
        speech.write_raw(p, signal)
        return p

    def features(self, resource, raw):
        out = raw + ".f32"
        run([self.hwtool, "features", resource, raw, out])
        data = np.fromfile(out, dtype="<i4")
        width = 2 + MFCC_DIM
        data = data.reshape(-1, width)
        ids = data[:, 0]
        rows = data[:, 2:].copy().view("<f4").astype(np.float64)
        return ids, rows

    def detected(self, resource, model, raw, sensitivity):
        out = subprocess.run([self.hwtool, "detect", "--sensitivity=%g" % sensitivity,
                              resource, model, raw], check=True,
                             capture_output=True, text=True).stdout
        return bool(out.strip())

    def threshold(self, resource, model, raw, lo=1e-3, hi=50.0, steps=14):
        """The smallest sensitivity at which the recording gives a detection
        (hi when none does)."""
        if not self.detected(resource, model, raw, hi):
            return hi
        for _ in range(steps):
            mid = np.sqrt(lo * hi)
            if self.detected(resource, model, raw, mid):
                hi = mid
            else:
                lo = mid
        return hi


def frame_labels(clean, count):
    """Voiced frames: the clean word's frame energy above 5 % of its peak."""
    e = np.array([np.mean(clean[i * FRAME_SHIFT:i * FRAME_SHIFT + FRAME_LENGTH] ** 2)
                  for i in range(count)])
    return e > 0.05 * (np.max(e) + 1e-12)


CONTEXT = list(range(-5, 6))
HIDDEN = 64
SEGMENTS = 4  # parts of the word, each a class of its own
# The word's onset tells it from rhymes ("movie"): it counts double.
CLASS_WEIGHTS = np.array([1.0, 1.0, 3.0, 1.5, 1.0, 1.0])


def splice(rows):
    padded = np.concatenate([np.repeat(rows[:1], 5, 0), rows, np.repeat(rows[-1:], 5, 0)])
    return np.concatenate([padded[5 + c:5 + c + len(rows)] for c in CONTEXT], axis=1)


def collect(b, boot):
    """MFCC rows of many recordings with their frame classes: 0 quiet,
    1 another word, 2.. the parts of the hotword."""
    feats, labels, voiced = [], [], []
    words = [WORD] * 3 + OTHER_WORDS
    k = 0
    for wi, word in enumerate(words):
        takes = ENROL if word == WORD else ENROL[::3]
        for voice, s, p in takes:
            if word == WORD and wi > 0:
                s, p = s + 15 * wi, (p + 20 * wi) % 90
            clean, spans = speech.place([speech.synth(word, voice, s, p)], lead=0.8, tail=0.6,
                                        level=0.05 + 0.3 * ((wi + k) % 4) / 3)
            k += 1
            for snr in (None, 20, 10):
                noisy = speech.mix(clean, spans, snr, seed=1000 + k * 7 + (snr or 0),
                                   colour="pink" if k % 2 else "white")
                ids, rows = b.features(boot, b.recording(noisy))
                v = frame_labels(clean, int(ids.max()) + 1)[ids - 1]
                lab = np.zeros(len(ids), dtype=int)
                idx = np.nonzero(v)[0]
                if word == WORD and len(idx):
                    lo, hi = idx[0], idx[-1] + 1
                    part = (np.arange(lo, hi) - lo) * SEGMENTS // (hi - lo)
                    lab[lo:hi] = 2 + part
                else:
                    lab[v] = 1
                feats.append(rows)
                labels.append(lab)
                voiced.append(v)
    return feats, labels, voiced


def train_vad(feats, voiced):
    x = np.concatenate(feats)
    y = np.concatenate(voiced).astype(np.float64)
    mu, sd = x.mean(0), x.std(0) + 1e-6
    z = (x - mu) / sd
    w = np.zeros(MFCC_DIM)
    c = 0.0
    for _ in range(2000):
        p = 1.0 / (1.0 + np.exp(-(z @ w + c)))
        g = p - y
        w -= 0.5 * (z.T @ g / len(y) + 1e-4 * w)
        c -= 0.5 * np.mean(g)
    acc = np.mean((p > 0.6) == (y > 0.5))
    print("voice-activity network: %d frames, accuracy %.3f" % (len(y), acc))
    # Softmax over (non-voice, voice): logits -s/2 and s/2 give sigmoid(s).
    return mu, sd, np.stack([-w / 2, w / 2]), np.array([-c / 2, c / 2])


def train_classes(feats, labels, mu, sd, seed=3):
    """Spliced normalised MFCC -> hidden layer -> frame classes."""
    x = np.concatenate([splice((f - mu) / sd) for f in feats])
    y = np.concatenate(labels)
    k = 2 + SEGMENTS
    rng = np.random.default_rng(seed)
    W1 = rng.standard_normal((x.shape[1], HIDDEN)) * np.sqrt(2.0 / x.shape[1])
    b1 = np.zeros(HIDDEN)
    W2 = rng.standard_normal((HIDDEN, k)) * np.sqrt(1.0 / HIDDEN)
    b2 = np.zeros(k)
    params = [W1, b1, W2, b2]
    m = [np.zeros_like(q) for q in params]
    v = [np.zeros_like(q) for q in params]
    # Classes weighted to equal shares.
    counts = np.bincount(y, minlength=k).astype(np.float64)
    cw = (len(y) / (k * np.maximum(counts, 1)))[y]
    onehot = np.eye(k)[y]
    t = 0
    for epoch in range(12):
        order = rng.permutation(len(y))
        for i in range(0, len(y), 256):
            j = order[i:i + 256]
            h = np.maximum(x[j] @ W1 + b1, 0)
            o = h @ W2 + b2
            o -= o.max(1, keepdims=True)
            p = np.exp(o)
            p /= p.sum(1, keepdims=True)
            g = (p - onehot[j]) * cw[j, None] / len(j)
            gW2 = h.T @ g
            gb2 = g.sum(0)
            gh = (g @ W2.T) * (h > 0)
            gW1 = x[j].T @ gh + 1e-4 * W1
            gb1 = gh.sum(0)
            t += 1
            for q, gq, mq, vq in zip(params, (gW1, gb1, gW2, gb2), m, v):
                mq *= 0.9
                mq += 0.1 * gq
                vq *= 0.999
                vq += 0.001 * gq * gq
                q -= 2e-3 * (mq / (1 - 0.9 ** t)) / (np.sqrt(vq / (1 - 0.999 ** t)) + 1e-8)
    h = np.maximum(x @ W1 + b1, 0)
    acc = np.mean(np.argmax(h @ W2 + b2, 1) == y)
    print("feature network: %d frames, %d classes, accuracy %.3f" % (len(y), k, acc))
    return W1, b1, W2, b2


def write_feat(path, mu, sd, net, scale):
    W1, b1, W2, b2 = net
    k = len(b2)
    write_nnet(path, [("CmvnComponent", (1.0 / sd, -mu / sd)),
                      ("SpliceComponent", (MFCC_DIM, CONTEXT)),
                      ("AffineComponent", (W1.T, b1)), ("RectifiedLinearComponent", HIDDEN),
                      ("AffineComponent", (W2.T, b2)), ("SoftmaxComponent", k),
                      ("CmvnComponent", (scale * CLASS_WEIGHTS, np.zeros(k)))])


def enrol(b, resource, model):
    recs = []
    for voice, s, p in ENROL:
        clean, spans = speech.place([speech.synth(WORD, voice, s, p)], lead=0.8, tail=0.6)
        recs.append(b.recording(speech.mix(clean, spans, None, seed=s + p)))
    run([b.hwtool, "enrol", "--sensitivity=0.5", "--combine", resource, model] + recs)


def calibration_set(b):
    pos, neg = [], []
    for i, (voice, s, p) in enumerate(CALIBRATE):
        clean, spans = speech.place([speech.synth(WORD, voice, s, p)])
        pos.append(b.recording(speech.mix(clean, spans, 10 + 10 * (i % 2), seed=50 + i)))
    for i, word in enumerate(OTHER_WORDS):
        voice = ("en-us", "en-gb", "en-029")[i % 3]
        clean, spans = speech.place([speech.synth(word, voice, 170, 50)])
        neg.append(b.recording(speech.mix(clean, spans, 15, seed=90 + i)))
    noise_only = speech.noise(3 * speech.RATE, 7) * 0.02
    neg.append(b.recording(noise_only))
    return pos, neg


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--hwtool", required=True)
    ap.add_argument("--out", default=os.path.join(HERE, "..", "..", "runtime", "third_party",
                                                  "harklo", "resources"))
    args = ap.parse_args()
    os.makedirs(os.path.join(args.out, "models"), exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        b = Builder(os.path.abspath(args.hwtool), work)
        always = b.path("always.nnet")
        write_nnet(always, [("AffineComponent", (np.zeros((2, MFCC_DIM)), np.array([-5.0, 5.0]))),
                            ("SoftmaxComponent", 2)])
        ident = b.path("ident.nnet")
        write_nnet(ident, [("CmvnComponent", (np.ones(MFCC_DIM), np.zeros(MFCC_DIM)))])
        boot = b.path("boot.res")
        b.pack(boot, always, ident)

        feats, labels, voiced = collect(b, boot)
        mu, sd, W, bias = train_vad(feats, voiced)
        net = train_classes(feats, labels, mu, sd)
        vad = b.path("vad.nnet")
        write_nnet(vad, [("CmvnComponent", (1.0 / sd, -mu / sd)),
                         ("AffineComponent", (W, bias)), ("SoftmaxComponent", 2)])

        feat1 = b.path("feat1.nnet")
        write_feat(feat1, mu, sd, net, 1.0)
        res1 = b.path("res1.res")
        b.pack(res1, vad, feat1)
        model1 = b.path("tovi1.pmdl")
        enrol(b, res1, model1)
        pos, neg = calibration_set(b)
        tp = [b.threshold(res1, model1, r) for r in pos]
        tn = [b.threshold(res1, model1, r) for r in neg]
        print("tovi found from distance", " ".join(
            "%s/%d/%d:%.3f" % (c + (t,)) for c, t in zip(CALIBRATE, tp)))
        print("others found from distance", " ".join(
            "%s:%.3f" % (w, t) for w, t in zip(OTHER_WORDS + ["noise"], tn)))
        d_pos, d_neg = max(tp), min(tn)
        if d_pos >= d_neg:
            print("warning: the groups overlap (%.3f >= %.3f)" % (d_pos, d_neg))
        s_star = np.sqrt(d_pos * d_neg)
        scale = 0.5 / s_star
        print("feature scale %.4f: threshold 0.5 between %.3f and %.3f" %
              (scale, d_pos * scale, d_neg * scale))

        feat = b.path("feat.nnet")
        write_feat(feat, mu, sd, net, scale)
        common = os.path.join(args.out, "common.res")
        b.pack(common, vad, feat)
        enrol(b, common, os.path.join(args.out, "models", "tovi.pmdl"))
    print("wrote", common)


if __name__ == "__main__":
    main()
