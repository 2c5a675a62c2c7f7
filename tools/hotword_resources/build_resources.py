#!/usr/bin/python3
"""Builds the robot's hotword files from synthetic speech:

  common.res   the voice-activity network, the feature network and the
               pipeline configuration, packed by the engine's own packer;
  tovi.pmdl    a personal model of the word "tovi": templates enrolled by
               the engine's own chain (hwtool enrol), each merged from a
               group of takes in training voices.

The feature network maps spliced MFCC frames to posteriors of frame
classes: quiet, clusters of other speech, sound-alike words and time
slices of the hotword. It is trained on many voices (espeak-ng voices,
accents and variants, flite voices, vocal tracts stretched and shrunk) at
many speeds, pitches and levels, alone and in carrier phrases and running
speech, next to sound-alike words, in noise (white, pink, babble, music),
under other microphone colours and in rooms. The personal detector
compares the posteriors of quiet, of sound-alikes and of the slices (the
clusters summed into one) with its templates by DTW.

The chat client passes the sensitivity 0.5, which a personal model uses as
its DTW distance threshold. Distances grow linearly with the scale of the
network's last component, so the build sweeps the threshold on calibration
scenes in voices held out from training (misses, false wakes per hour of
running speech, wakes on sound-alike words), takes the threshold just below
the first false wake on running speech, and scales the network so that it
becomes 0.5.

Everything is seeded and every sox call runs with -R: two runs write the
same files.

  build_resources.py --hwtool PATH [--out DIR] [--work DIR]
"""

import argparse
import os
import pickle
import subprocess
import sys
import tempfile

# Six threads at most (the machine is shared), and always six: the same
# split of the matrix products every run.
os.environ["OPENBLAS_NUM_THREADS"] = "6"
os.environ["OMP_NUM_THREADS"] = "6"

import numpy as np  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "harklo_py"))

import corpus  # noqa: E402
import harklo  # noqa: E402
import scoring  # noqa: E402
import speech  # noqa: E402

FRAME_SHIFT = 160
FRAME_LENGTH = 400
MFCC_DIM = 13
# Options of the pipelines beside the packed networks. The dither is off:
# 16-bit capture always carries its own noise floor, and drawing a Gaussian
# per sample was most of the detection's time.
# The personal detector measures once per 40 ms block (four frames), the
# robot's capture block, which keeps the search to a quarter of its cost.
CONFIG = ["--detectp.framer.dither-coeff=0", "--vadp.framer.dither-coeff=0",
          "--detectp.pdetect.slide-step=4"]

CLUSTERS = 6  # classes of other speech
NEAR = 1 + CLUSTERS  # the class of sound-alike words
SEGMENTS = 4  # time slices of the hotword, a class each
CLASSES = 2 + CLUSTERS + SEGMENTS
# An eighth of a second on either side; more on the right would delay the
# wake past a quarter second after the word.
CONTEXT = [-12, -8, -5, -3, -1, 0, 1, 3, 5, 8, 12]
HIDDEN = (128, 64)
VAD_CONTEXT = [-3, 0, 3]
VAD_HIDDEN = (24,)
TEMPLATE_GROUPS = 3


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
        elif kind == "PosteriorMapComponent":
            w.token("<InputDim>")
            w.int32(params[0])
            w.token("<OutputDim>")
            w.int32(len(params[1]) + 1)
            w.token("<Indices>")
            for cols in params[1]:
                w.int_list(cols)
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

    def path(self, name):
        return os.path.join(self.work, name)

    def pack(self, out, vad, feat):
        run([self.hwtool, "pack", out,
             "--detectp.vadr2.model-filename=" + vad,
             "--detectp.feat.model-filename=" + feat,
             "--vadp.vadr2.model-filename=" + vad] + CONFIG)

    def features(self, resource, raw):
        out = raw + ".f32"
        run([self.hwtool, "features", resource, raw, out])
        data = np.fromfile(out, dtype="<i4")
        os.remove(out)
        data = data.reshape(-1, 2 + MFCC_DIM)
        return data[:, 0], data[:, 2:].copy().view("<f4").astype(np.float32)


# Conditions of the training scenes, taken in turn.
TRAIN_CONDITIONS = [
    corpus.Condition("clean"),
    corpus.Condition("clean-quiet", gain=0.15),
    corpus.Condition("white 20 dB", "white", 20),
    corpus.Condition("white 8 dB", "white", 8),
    corpus.Condition("pink 15 dB", "pink", 15),
    corpus.Condition("pink 5 dB", "pink", 5),
    corpus.Condition("babble 15 dB", "babble", 15),
    corpus.Condition("babble 8 dB", "babble", 8),
    corpus.Condition("babble 3 dB", "babble", 3),
    corpus.Condition("music 12 dB", "music-bright", 12),
    corpus.Condition("music 4 dB", "music-bright", 4),
    corpus.Condition("small room", room=(30, 60, 40, 0)),
    corpus.Condition("medium room", room=(55, 50, 70, 5)),
    corpus.Condition("large room", room=(80, 30, 100, 10)),
    corpus.Condition("room + pink 12 dB", "pink", 12, room=(50, 50, 60, 0)),
    corpus.Condition("room + babble 10 dB", "babble", 10, room=(40, 40, 80, 0)),
]


def scene_items(voices, rng, seconds, near_words, word_share=0.45, warp_speakers=False):
    """Items filling about seconds of speech: the hotword alone or in a
    carrier phrase, sound-alike words alone or in carriers, sentences; with
    warp_speakers most items get a vocal tract of another length."""
    items = []
    total = 0.0
    sents = iter(corpus.sentences(int(seconds), int(rng.integers(1 << 30))))
    while total < seconds:
        v = voices[int(rng.integers(len(voices)))]
        rate, pitch = corpus.random_prosody(v, rng, (0.65, 1.45))
        level = float(np.exp(rng.uniform(np.log(0.05), np.log(0.8))))
        r = rng.random()
        if r < word_share:
            form = rng.random()
            if form < 0.5:
                pieces = [(corpus.WORD, True)]
            elif form < 0.75:
                pieces = [(str(rng.choice(corpus.BEFORE)), False), (corpus.WORD, True)]
            else:
                pieces = [(corpus.WORD, True), (str(rng.choice(corpus.AFTER)), False)]
            kind = "word"
            total += 1.5
        elif r < word_share + 0.3:
            # The usual sound-alikes come up more often than the rest.
            near = str(rng.choice(near_words + 2 * corpus.NEAR_WORDS_CALIB))
            pieces = [(near, False)] if rng.random() < 0.6 else [
                (str(rng.choice(corpus.BEFORE)), False), (near, False)]
            kind = "near"
            total += 1.5
        else:
            if v[0] == "espeak" and rng.random() < 0.08:
                v = ("espeak", "cmn", 1.0, 50)
                pieces = [(str(rng.choice(corpus.CHINESE_SENTENCES)), False)]
            else:
                pieces = [(next(sents), False)]
            kind = "speech"
            total += 3.5
        warp = 1.0
        if warp_speakers and rng.random() < 0.7:
            warp = float(np.exp(rng.uniform(np.log(0.82), np.log(1.25))))
        items.append(corpus.Item(kind, pieces, v, rate, pitch, level, warp))
    return items


def frame_centres(ids):
    return (ids - 1) * FRAME_SHIFT + FRAME_LENGTH // 2


def label_frames(ids, clean_rows, spans, items):
    """Per frame: 0 quiet, -1 other speech (clustered later), the class of
    sound-alike words or of its hotword slice; and whether the frame is
    voiced."""
    c = frame_centres(ids)
    lab = np.zeros(len(ids), dtype=np.int64)
    voiced = np.zeros(len(ids), dtype=bool)
    energy = clean_rows[:, 0]
    for a, b, label, i in spans:
        lo, hi = np.searchsorted(c, [a, b])
        if hi <= lo:
            continue
        loud = energy[lo:hi] > energy[lo:hi].max() - 6.0
        voiced[lo:hi] = loud
        if label == "word":
            part = ((c[lo:hi] - a) * SEGMENTS) // max(1, b - a)
            lab[lo:hi] = NEAR + 1 + np.clip(part, 0, SEGMENTS - 1)
        elif label == "near":
            lab[lo:hi] = np.where(loud, NEAR, -1)
        else:
            lab[lo:hi] = -1
    return lab, voiced


def make_scenes(b, name, voices, conditions, count, seconds, seed, near_words, babble_bank,
                warp_speakers=False):
    """count scenes of about seconds each; returns for each the noisy and
    clean MFCC rows with frame ids, the spans and the scene."""
    cache = b.path("%s-scenes.pickle" % name)
    if os.path.exists(cache):
        with open(cache, "rb") as f:
            return pickle.load(f)
    out = []
    boot = b.path("boot.res")
    for k in range(count):
        rng = np.random.default_rng(seed + 1009 * k)
        cond = conditions[k % len(conditions)]
        items = scene_items(voices, rng, seconds, near_words, warp_speakers=warp_speakers)
        clean, spans = corpus.build_items(items, rng)
        if warp_speakers:
            clean = speech.equalize(clean, rng.uniform(-8, 8), rng.uniform(-8, 8))
        noisy = corpus.apply_condition(clean, spans, cond, seed + 7 * k, babble_bank)
        raw = b.path("%s%03d.raw" % (name, k))
        speech.write_raw(raw, noisy)
        clean_raw = raw + ".clean"
        speech.write_raw(clean_raw, clean + 2e-4 * speech.noise(len(clean), seed + 3 * k))
        ids, rows = b.features(boot, raw)
        cids, crows = b.features(boot, clean_raw)
        os.remove(clean_raw)
        n = min(len(ids), len(cids))
        out.append((ids[:n], rows[:n], crows[:n], spans, items))
    with open(cache, "wb") as f:
        pickle.dump(out, f)
    return out


def kmeans(x, k, seed, iterations=15):
    rng = np.random.default_rng(seed)
    centres = x[rng.choice(len(x), k, replace=False)].copy()
    for _ in range(iterations):
        d = ((x[:, None, :] - centres[None, :, :]) ** 2).sum(-1)
        a = d.argmin(1)
        for j in range(k):
            if np.any(a == j):
                centres[j] = x[a == j].mean(0)
    return centres


def nearest(x, centres):
    return ((x[:, None, :] - centres[None, :, :]) ** 2).sum(-1).argmin(1)


def splice(rows):
    pad = max(-CONTEXT[0], CONTEXT[-1])
    p = np.concatenate([np.repeat(rows[:1], pad, 0), rows, np.repeat(rows[-1:], pad, 0)])
    return np.concatenate([p[pad + c:pad + c + len(rows)] for c in CONTEXT], axis=1)


def dataset(scenes, mu, sd, centres):
    """Spliced normalised frames, their classes, voice marks and weights
    (sound-alike words count double)."""
    xs, ys, vs, ws = [], [], [], []
    for ids, rows, crows, spans, items in scenes:
        lab, voiced = label_frames(ids, crows, spans, items)
        w = np.ones(len(ids), dtype=np.float32)
        c = frame_centres(ids)
        for a, b, _, i in spans:
            if items[i].kind == "near":
                lo, hi = np.searchsorted(c, [a, b + 20 * FRAME_SHIFT])
                w[lo:hi] = 3.0
        other = lab < 0
        if np.any(other):
            lab[other] = 1 + nearest((crows[other] - mu) / sd, centres)
        xs.append(splice((rows - mu) / sd).astype(np.float32))
        ys.append(lab)
        vs.append(voiced)
        ws.append(w)
    return np.concatenate(xs), np.concatenate(ys), np.concatenate(vs), np.concatenate(ws)


def vad_input(x):
    """The voice-activity network's input: the frames of VAD_CONTEXT."""
    cols = [np.arange(CONTEXT.index(c) * MFCC_DIM, (CONTEXT.index(c) + 1) * MFCC_DIM)
            for c in VAD_CONTEXT]
    return x[:, np.concatenate(cols)]


def forward(params, x):
    h = x
    for i in range(0, len(params) - 2, 2):
        h = np.maximum(h @ params[i] + params[i + 1], 0)
    return h @ params[-2] + params[-1]


def train_classes(x, y, seed, classes, hidden, epochs, weight=None):
    """Rectified hidden layers -> classes, trained with Adam on
    class-balanced cross entropy (times a weight per frame when given)."""
    rng = np.random.default_rng(seed)
    dims = [x.shape[1]] + list(hidden) + [classes]
    params = []
    for i in range(len(dims) - 1):
        params.append((rng.standard_normal((dims[i], dims[i + 1])) *
                       np.sqrt(2.0 / dims[i])).astype(np.float32))
        params.append(np.zeros(dims[i + 1], dtype=np.float32))
    m = [np.zeros_like(q) for q in params]
    v = [np.zeros_like(q) for q in params]
    counts = np.bincount(y, minlength=classes).astype(np.float64)
    cw = np.sqrt(len(y) / (classes * np.maximum(counts, 1))).astype(np.float32)
    fw = cw[y] if weight is None else cw[y] * weight.astype(np.float32)
    onehot = np.eye(classes, dtype=np.float32)
    t = 0
    batch = 512
    for epoch in range(epochs):
        lr = 2e-3 * (0.85 ** epoch)
        order = rng.permutation(len(y))
        for i in range(0, len(y) - batch + 1, batch):
            j = order[i:i + batch]
            xb = x[j]
            # Forward, keeping the activations.
            acts = [xb]
            h = xb
            for k in range(0, len(params) - 2, 2):
                h = np.maximum(h @ params[k] + params[k + 1], 0)
                acts.append(h)
            o = h @ params[-2] + params[-1]
            o -= o.max(1, keepdims=True)
            p = np.exp(o)
            p /= p.sum(1, keepdims=True)
            g = (p - onehot[y[j]]) * (fw[j] / batch)[:, None]
            grads = [None] * len(params)
            for k in range(len(params) - 2, -1, -2):
                a = acts[k // 2]
                grads[k] = a.T @ g + 1e-4 * params[k]
                grads[k + 1] = g.sum(0)
                if k > 0:
                    g = (g @ params[k].T) * (a > 0)
            t += 1
            for q, gq, mq, vq in zip(params, grads, m, v):
                mq *= 0.9
                mq += 0.1 * gq
                vq *= 0.999
                vq += 0.001 * gq * gq
                q -= lr * (mq / (1 - 0.9 ** t)) / (np.sqrt(vq / (1 - 0.999 ** t)) + 1e-8)
    return params


def accuracy_report(params, x, y, title):
    pred = forward(params, x).argmax(1)
    word = y > NEAR
    near = y == NEAR
    word_hit = np.mean(pred[word] > NEAR) if np.any(word) else 0.0
    slice_hit = np.mean(pred[word] == y[word]) if np.any(word) else 0.0
    false_word = np.mean(pred[~word] > NEAR)
    near_word = np.mean(pred[near] > NEAR) if np.any(near) else 0.0
    print("%s: %d frames, accuracy %.3f; hotword frames called hotword %.3f "
          "(right slice %.3f), other frames called hotword %.3f, sound-alike %.3f" % (
              title, len(y), np.mean(pred == y), word_hit, slice_hit, false_word, near_word))


def net_components(mu, sd, context, params, classes):
    comps = [("CmvnComponent", (1.0 / sd, -mu / sd)),
             ("SpliceComponent", (MFCC_DIM, context))]
    for i in range(0, len(params), 2):
        comps.append(("AffineComponent", (params[i].T, params[i + 1])))
        if i + 2 < len(params):
            comps.append(("RectifiedLinearComponent", params[i].shape[1]))
    comps.append(("SoftmaxComponent", classes))
    return comps


def write_net(path, mu, sd, context, params, classes):
    write_nnet(path, net_components(mu, sd, context, params, classes))


# What the personal detector compares: the posteriors of the sound-alike
# class, of the hotword's slices and of quiet; the clusters of other speech
# are summed into the first column.
FEATURES = [[NEAR]] + [[NEAR + 1 + k] for k in range(SEGMENTS)] + [[0]]


def write_feat(path, mu, sd, params, scale):
    comps = net_components(mu, sd, CONTEXT, params, CLASSES)
    comps.append(("PosteriorMapComponent", (CLASSES, FEATURES)))
    dim = len(FEATURES) + 1
    comps.append(("CmvnComponent", (np.full(dim, scale), np.zeros(dim))))
    write_nnet(path, comps)


def enrolment_takes(b, voices, count, seed):
    """Raw files of the hotword alone, quiet around it, in voices taken in
    turn at about their own speed: every template must suit every speaker,
    as the detector wants most of them to match."""
    rng = np.random.default_rng(seed)
    jobs = []
    for k in range(count):
        v = voices[(k * 7) % len(voices)]
        rate = float(np.exp(rng.uniform(-0.08, 0.08)))
        pitch = int(rng.integers(25, 75)) if v[0] == "espeak" else v[3]
        jobs.append((corpus.WORD, v, rate, pitch))
    audio = corpus.synthesize(jobs)
    paths = []
    for k, a in enumerate(audio):
        clean, spans = speech.place([a], lead=0.8, tail=0.6, level=0.3)
        p = b.path("enrol%02d.raw" % k)
        speech.write_raw(p, speech.mix(clean, spans, None, seed=seed + k, floor=2e-4))
        paths.append(p)
    return paths


# Calibration scenes: voices held out from training, training noises.
CALIB_CONDITIONS = [
    corpus.Condition("clean"),
    corpus.Condition("pink 10 dB", "pink", 10),
    corpus.Condition("babble 10 dB", "babble", 10),
    corpus.Condition("room", room=(50, 50, 70, 0)),
    corpus.Condition("white 10 dB", "white", 10),
    corpus.Condition("music 10 dB", "music-bright", 10),
]


def calibration_scenes(b, babble_bank):
    scenes = []
    for k in range(16):
        rng = np.random.default_rng(7000 + k)
        cond = CALIB_CONDITIONS[k % len(CALIB_CONDITIONS)]
        if k < 6:
            items = scene_items(corpus.CALIB_VOICES, rng, 60, corpus.NEAR_WORDS_CALIB,
                                word_share=0.7)
        else:
            items = scene_items(corpus.CALIB_VOICES, rng, 150, corpus.NEAR_WORDS_CALIB,
                                word_share=0.0)
        clean, spans = corpus.build_items(items, rng)
        noisy = corpus.apply_condition(clean, spans, cond, 7100 + k, babble_bank)
        p = b.path("calib%02d.raw" % k)
        speech.write_raw(p, noisy)
        scenes.append(scoring.Scene(p, spans, items, cond.name))
    return scenes


def calibrate(b, resource, model, scenes):
    """The DTW threshold for 0.5: 0.95 of the largest threshold found at
    which running speech of the calibration scenes does not yet wake the
    detector."""
    values = list(np.geomspace(0.05, 1.5, 18))
    rows = scoring.sweep(b.hwtool, resource, model, scenes, values)
    print("calibration sweep (held-out voices, scale 1):")
    scoring.print_sweep(rows, sys.stdout)
    first_false = next((v for v, t in rows if t.speech_wakes > 0), values[-1])
    # Finer: the last clean threshold below the first false wake.
    lo = max([v for v, _ in rows if v < first_false], default=values[0])
    negatives = [s for s in scenes if not s.words()]
    hi = first_false
    for _ in range(6):
        mid = np.sqrt(lo * hi)
        t = scoring.sweep(b.hwtool, resource, model, negatives, [mid])[0][1]
        if t.speech_wakes > 0:
            hi = mid
        else:
            lo = mid
    chosen = 0.95 * lo
    t = scoring.sweep(b.hwtool, resource, model, scenes, [chosen])[0][1]
    print("first false wake at %.4f; threshold %.4f: missed %.1f %%, %.1f false wakes/hour "
          "over %.2f h, %d near-word wakes" % (hi, chosen, t.missed(), t.per_hour(), t.hours,
                                               t.near_wakes))
    return chosen


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--hwtool", required=True)
    ap.add_argument("--out", default=os.path.join(HERE, "..", "..", "runtime", "third_party",
                                                  "harklo", "resources"))
    ap.add_argument("--work", help="keep the intermediate files in this directory")
    args = ap.parse_args()
    os.makedirs(os.path.join(args.out, "models"), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        work = args.work or tmp
        os.makedirs(work, exist_ok=True)
        b = Builder(os.path.abspath(args.hwtool), work)
        always = b.path("always.nnet")
        write_nnet(always, [("AffineComponent", (np.zeros((2, MFCC_DIM)), np.array([-5.0, 5.0]))),
                            ("SoftmaxComponent", 2)])
        ident = b.path("ident.nnet")
        write_nnet(ident, [("CmvnComponent", (np.ones(MFCC_DIM), np.zeros(MFCC_DIM)))])
        b.pack(b.path("boot.res"), always, ident)

        train_babble = corpus.babble(120, corpus.TRAIN_VOICES, 11)
        calib_babble = corpus.babble(60, corpus.CALIB_VOICES, 12)
        train = make_scenes(b, "train", corpus.TRAIN_VOICES, TRAIN_CONDITIONS, 112, 45, 100,
                            corpus.NEAR_WORDS_TRAIN, train_babble, warp_speakers=True)
        check = make_scenes(b, "check", corpus.CALIB_VOICES, CALIB_CONDITIONS, 6, 45, 900,
                            corpus.NEAR_WORDS_TRAIN, calib_babble)
        all_rows = np.concatenate([t[1] for t in train])
        mu, sd = all_rows.mean(0), all_rows.std(0) + 1e-6
        other = []
        for ids, rows, crows, spans, items in train:
            lab, _ = label_frames(ids, crows, spans, items)
            other.append((crows[lab < 0] - mu) / sd)
        other = np.concatenate(other)
        centres = kmeans(other[::7], CLUSTERS, 5)
        x, y, voiced, weight = dataset(train, mu, sd, centres)
        xc, yc, vc, _ = dataset(check, mu, sd, centres)
        print("training frames: %d (%.1f min), classes %s" % (
            len(y), len(y) / 6000.0, np.bincount(y, minlength=CLASSES).tolist()))
        vad_params = train_classes(vad_input(x), voiced.astype(np.int64), 2, 2, VAD_HIDDEN, 6)
        for title, xv, yv in (("training", x, voiced), ("held-out", xc, vc)):
            pred = forward(vad_params, vad_input(xv)).argmax(1) == 1
            print("voice-activity network, %s voices: %d frames, accuracy %.3f" % (
                title, len(yv), np.mean(pred == yv)))
        vad = b.path("vad.nnet")
        write_net(vad, mu, sd, VAD_CONTEXT, vad_params, 2)
        params = train_classes(x, y, 3, CLASSES, HIDDEN, 16, weight)
        accuracy_report(params, x, y, "feature network, training voices")
        accuracy_report(params, xc, yc, "feature network, held-out voices")

        feat1 = b.path("feat1.nnet")
        write_feat(feat1, mu, sd, params, 1.0)
        res1 = b.path("res1.res")
        b.pack(res1, vad, feat1)
        takes = enrolment_takes(b, corpus.TRAIN_VOICES, 15, 4000)
        model1 = b.path("tovi1.pmdl")
        run([b.hwtool, "enrol", "--groups=%d" % TEMPLATE_GROUPS, res1, model1] + takes)
        scenes = calibration_scenes(b, calib_babble)
        threshold = calibrate(b, res1, model1, scenes)
        scale = 0.5 / threshold
        print("feature scale %.4f: the threshold becomes 0.5" % scale)

        feat = b.path("feat.nnet")
        write_feat(feat, mu, sd, params, scale)
        common = os.path.join(args.out, "common.res")
        b.pack(common, vad, feat)
        model = os.path.join(args.out, "models", "tovi.pmdl")
        run([b.hwtool, "enrol", "--groups=%d" % TEMPLATE_GROUPS, common, model] + takes)
        t = scoring.sweep(b.hwtool, common, model, scenes, [0.5])[0][1]
        print("calibration scenes at 0.5: missed %.1f %%, %.1f false wakes/hour, "
              "%d near-word wakes" % (t.missed(), t.per_hour(), t.near_wakes))
    print("wrote", common, "and", model)


if __name__ == "__main__":
    main()
