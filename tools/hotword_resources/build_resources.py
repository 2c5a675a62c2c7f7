#!/usr/bin/python3
"""Builds the robot's hotword files from synthetic speech:

  common.res   the voice-activity network, the feature network and the
               pipeline configuration, packed by the engine's own packer;
  tovi.pmdl    a personal model of the word "tovi": templates enrolled by
               the engine's own chain (hwtool enrol), one merged from each
               of TEMPLATE_GROUPS groups of takes in training voices.

The feature network is a time-delay network (network.py, trained with
torch) over the MFCC frames: its layers splice their input at a few time
offsets, so that each frame's posteriors see 0.39 s before it and 0.11 s
after it. Its classes are quiet, other speech, sound-alike words and three
stretches of the hotword (its two halves and its end). It is trained on
many voices (espeak-ng voices, accents and variants, flite voices, festival's voices of
other languages, vocal tracts stretched and shrunk) at many speeds,
pitches and levels, alone and in carrier phrases and running speech, next
to sound-alike words, in noise (white, pink, babble, music), under other
microphone colours and in rooms. The personal detector compares the
posteriors of the hotword's stretches with its template by DTW: those
classes come up on "tovi" in any voice, and the end class at its end
whatever the speed, so one template merged from takes in training voices
serves every speaker, and a user's own recordings (hwtool enrol) make
templates of the same kind.

The chat client passes the sensitivity 0.5, which a personal model uses as
its DTW distance threshold. Distances grow linearly with the scale of the
network's last component, so the build sweeps the threshold on calibration
scenes in voices held out from training (misses, false wakes per hour of
running speech, wakes on sound-alike words), takes the threshold just below
the first that wakes on running speech more than once an hour, and scales
the network so that it becomes 0.5.

Everything is seeded and every sox call runs with -R: two runs write the
same files.

  build_resources.py --hwtool PATH [--out DIR] [--work DIR]
"""

import argparse
import hashlib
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
import torch  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "harklo_py"))

import corpus  # noqa: E402
import harklo  # noqa: E402
import network  # noqa: E402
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

# Frame classes of the feature network: quiet, other speech, sound-alike
# words and three stretches of the hotword (its first half, its second half
# and its end). The end is a class of its own: the network sees the whole
# word before it (its left context) and a little after it, so the end of
# "tovi" is told from the sound-alikes and from running speech whatever the
# speaker's speed.
QUIET, OTHER, NEAR, START, MIDDLE, END = range(6)
CLASSES = END + 1
# The end stretch: from this many frames before the word's last loud frame
# to this many after it.
END_BEFORE, END_AFTER = 7, 2
# Layers of the feature network: the time offsets each one splices. 0.39 s
# of left context holds most of the word; the right context stays at 11
# frames so that the wake comes within a quarter second of the word.
FEAT_CONTEXTS = [[-2, -1, 0, 1, 2], [-3, 0, 3], [-6, 0, 6], [-28, -14, 0]]
FEAT_HIDDEN = [64, 64, 64, 64]
FEAT_EPOCHS = 12
# Sound-alike words weigh more: the detector must never wake on them.
CLASS_BOOST = [1.0, 1.0, 3.0, 1.0, 1.0, 1.0]
# Voices that say "tovi" as they say "toby" (in Catalan a v is a b): their
# hotwords and sound-alikes teach nothing.
AMBIGUOUS_VOICES = ("upc_ca_ona_hts",)
VAD_CONTEXTS = [[-3, 0, 3]]
VAD_HIDDEN = [24]
VAD_EPOCHS = 4
# One template merged from every enrolment take: the network's classes of
# the hotword look alike in every voice, and one template is a third of the
# search.
TEMPLATE_GROUPS = 1
# Training scenes: batches of 45 s scenes.
TRAIN_BATCHES = 4
TRAIN_SCENES = 120
# Each training scene is heard under this many conditions.
TRAIN_VERSIONS = 2
THREADS = 6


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
    corpus.Condition("babble 11 dB", "babble", 11),
    corpus.Condition("babble 6 dB", "babble", 6),
    corpus.Condition("pink 10 dB", "pink", 10),
    corpus.Condition("white 12 dB", "white", 12),
    corpus.Condition("quiet over pink 10 dB", "pink", 10, gain=0.2),
    corpus.Condition("music 12 dB", "music-bright", 12),
    corpus.Condition("music 4 dB", "music-bright", 4),
    corpus.Condition("music 8 dB", "music-bright", 8),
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
    """Per frame its class (network.IGNORE for a frame that teaches
    nothing) and whether it is voiced, from the loudness of the clean
    speech: the frames of a span within 6 dB of its loudest are voiced."""
    c = frame_centres(ids)
    lab = np.full(len(ids), QUIET, dtype=np.int64)
    voiced = np.zeros(len(ids), dtype=bool)
    energy = clean_rows[:, 0]
    for a, b, label, i in spans:
        lo, hi = np.searchsorted(c, [a, b])
        if hi <= lo:
            continue
        loud = energy[lo:hi] > energy[lo:hi].max() - 6.0
        voiced[lo:hi] = loud
        if label in ("word", "near") and items[i].voice[1] in AMBIGUOUS_VOICES:
            lab[lo:hi] = network.IGNORE
        elif label == "word":
            loud_at = lo + np.nonzero(loud)[0]
            first, last = int(loud_at[0]), int(loud_at[-1])
            end = max(lo, last - END_BEFORE)
            lab[lo:hi] = START
            lab[(first + end) // 2:end] = MIDDLE
            lab[end:last + END_AFTER + 1] = END
        else:
            lab[lo:hi] = np.where(loud, NEAR if label == "near" else OTHER, QUIET)
    return lab, voiced


def make_scenes(b, name, voices, conditions, count, seconds, seed, near_words, babble_bank,
                warp_speakers=False, versions=1):
    """count scenes of about seconds each, each heard under versions
    conditions in turn; returns for each version the noisy and clean MFCC
    rows with frame ids, the spans and the items."""
    cache = b.path("%s-scenes.pickle" % name)
    if os.path.exists(cache):
        with open(cache, "rb") as f:
            return pickle.load(f)
    out = []
    boot = b.path("boot.res")
    for k in range(count):
        rng = np.random.default_rng(seed + 1009 * k)
        items = scene_items(voices, rng, seconds, near_words, warp_speakers=warp_speakers)
        clean, spans = corpus.build_items(items, rng)
        if warp_speakers:
            clean = speech.equalize(clean, rng.uniform(-8, 8), rng.uniform(-8, 8))
        raw = b.path("%s%03d.raw" % (name, k))
        speech.write_raw(raw, clean + 2e-4 * speech.noise(len(clean), seed + 3 * k))
        cids, crows = b.features(boot, raw)
        for v in range(versions):
            cond = conditions[(k * versions + v) % len(conditions)]
            noisy = corpus.apply_condition(clean, spans, cond, seed + 7 * k + 100003 * v,
                                           babble_bank)
            speech.write_raw(raw, noisy)
            ids, rows = b.features(boot, raw)
            n = min(len(ids), len(cids))
            out.append((ids[:n], rows[:n], crows[:n], spans, items))
        os.remove(raw)
    with open(cache, "wb") as f:
        pickle.dump(out, f)
    return out


def streams(scenes, mu, sd):
    """Normalised MFCC rows, frame classes and voice marks per scene."""
    xs, ys, vs = [], [], []
    for ids, rows, crows, spans, items in scenes:
        lab, voiced = label_frames(ids, crows, spans, items)
        xs.append(((rows - mu) / sd).astype(np.float32))
        ys.append(lab)
        vs.append(voiced.astype(np.int64))
    return xs, ys, vs


def accuracy_report(net, xs, ys, title):
    p = np.concatenate([network.posteriors(net, x) for x in xs])
    y = np.concatenate(ys)
    end = p[:, END] > 0.5
    away = (y == QUIET) | (y == OTHER)
    print("%s: %d frames; end of the hotword called so %.3f, speech and quiet called so "
          "%.4f, sound-alikes called so %.4f" % (
              title, len(y), np.mean(end[y == END]), np.mean(end[away]),
              np.mean(end[y == NEAR])))


# What the personal detector compares: the posteriors of the hotword's
# stretches (and, in the first column, what is left to the rest).
FEATURES = [[START], [MIDDLE], [END]]


def write_feat(path, mu, sd, net, scale):
    comps = network.components(net, mu, sd)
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


# False wakes per hour of running speech that the sensitivity 0.5 allows.
WAKES_PER_HOUR = 1.0


def calibration_scenes(b, babble_bank):
    """Six scenes of hotwords among other words, thirty of running speech
    and sound-alikes (150 s of speech each)."""
    scenes = []
    for k in range(36):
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
    which running speech of the calibration scenes wakes the detector at
    most WAKES_PER_HOUR times an hour."""
    values = list(np.geomspace(0.003, 0.6, 16))
    rows = scoring.sweep(b.hwtool, resource, model, scenes, values)
    print("calibration sweep (held-out voices, scale 1):")
    scoring.print_sweep(rows, sys.stdout)
    negatives = [s for s in scenes if not s.words()]
    allowed = int(WAKES_PER_HOUR * sum(s.seconds() for s in negatives) / 3600.0)
    first_over = next((v for v, t in rows if t.speech_wakes > allowed), values[-1])
    # Finer: the last threshold within the allowance below the first over it.
    lo = max([v for v, _ in rows if v < first_over], default=values[0])
    hi = first_over
    for _ in range(6):
        mid = np.sqrt(lo * hi)
        t = scoring.sweep(b.hwtool, resource, model, negatives, [mid])[0][1]
        if t.speech_wakes > allowed:
            hi = mid
        else:
            lo = mid
    chosen = 0.95 * lo
    t = scoring.sweep(b.hwtool, resource, model, scenes, [chosen])[0][1]
    print("more than %d false wakes from %.4f; threshold %.4f: missed %.1f %%, %.1f false "
          "wakes/hour over %.2f h, %d near-word wakes" % (
              allowed, hi, chosen, t.missed(), t.per_hour(), t.hours, t.near_wakes))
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
        train = []
        for k in range(TRAIN_BATCHES):
            train += make_scenes(b, "train%d" % k, corpus.TRAIN_VOICES, TRAIN_CONDITIONS,
                                 TRAIN_SCENES, 45, 100 + 100000 * k, corpus.NEAR_WORDS_TRAIN,
                                 train_babble, warp_speakers=True, versions=TRAIN_VERSIONS)
        check = make_scenes(b, "check", corpus.CALIB_VOICES, CALIB_CONDITIONS, 6, 45, 900,
                            corpus.NEAR_WORDS_TRAIN, calib_babble)
        all_rows = np.concatenate([t[1] for t in train])
        mu, sd = all_rows.mean(0), all_rows.std(0) + 1e-6
        x, y, voiced = streams(train, mu, sd)
        xc, yc, vc = streams(check, mu, sd)
        labels = np.concatenate(y)
        print("training frames: %d (%.1f min), classes %s, %d ignored" % (
            len(labels), len(labels) / 6000.0,
            np.bincount(labels[labels >= 0], minlength=CLASSES).tolist(),
            np.sum(labels < 0)))
        network.deterministic(THREADS)
        vad_net = network.Tdnn(MFCC_DIM, VAD_CONTEXTS, VAD_HIDDEN, 2)
        net = network.Tdnn(MFCC_DIM, FEAT_CONTEXTS, FEAT_HIDDEN, CLASSES)
        print("feature network: %d multiply-adds per frame" % net.macs())
        # A work directory keeps the trained networks for the next run with
        # the same settings and training code on the same frames and labels.
        digest = hashlib.sha256(harklo.read_file(network.__file__))
        for part in [mu, sd] + x + y + voiced:
            digest.update(part.tobytes())
        settings = repr((VAD_CONTEXTS, VAD_HIDDEN, VAD_EPOCHS, FEAT_CONTEXTS, FEAT_HIDDEN,
                         FEAT_EPOCHS, CLASS_BOOST, digest.hexdigest()))
        cache = b.path("networks.pt")
        kept = torch.load(cache) if os.path.exists(cache) else {}
        if kept.get("settings") == settings:
            vad_net.load_state_dict(kept["vad"])
            net.load_state_dict(kept["feat"])
        else:
            network.train(vad_net, x, voiced, VAD_EPOCHS, 2)
            network.train(net, x, y, FEAT_EPOCHS, 3, CLASS_BOOST)
            torch.save({"settings": settings, "vad": vad_net.state_dict(),
                        "feat": net.state_dict()}, cache)
        for title, xv, vv in (("training", x, voiced), ("held-out", xc, vc)):
            pred = np.concatenate([network.posteriors(vad_net, s_)[:, 1] > 0.5 for s_ in xv])
            print("voice-activity network, %s voices: accuracy %.3f" % (
                title, np.mean(pred == np.concatenate(vv).astype(bool))))
        vad = b.path("vad.nnet")
        write_nnet(vad, network.components(vad_net, mu, sd))
        accuracy_report(net, x, y, "feature network, training voices")
        accuracy_report(net, xc, yc, "feature network, held-out voices")

        feat1 = b.path("feat1.nnet")
        write_feat(feat1, mu, sd, net, 1.0)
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
        write_feat(feat, mu, sd, net, scale)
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
