#!/usr/bin/python3
"""Evaluates the robot's hotword files at the robot's own setting (front
end off, 40 ms blocks, sensitivity 0.5) on scenes made only of what the
build never saw: evaluation voices (festival's voices and espeak-ng
accents and variants of their own), brown noise, mains hum, babble of
evaluation voices, "mellow" music and rooms of other settings.

Prints misses by condition and by voice, false wakes per hour of running
speech (English and Mandarin), wakes on sound-alike words, a sensitivity
sweep, and the misses of models enrolled with `hwtool enrol` from three
takes of one evaluation voice on that voice's other takes.

  evaluate.py --hwtool PATH [--resource R] [--model M] [--work DIR] [--short]
              [--benchmark_out=FILE] [--benchmark_filter=REGEX] [--benchmark_list_tests]

--short is the quick form for the tests: fewer voices, conditions and
minutes; it exits non-zero when the misses at 0.5 pass --max-missed (per
cent), the wakes on sound-alike words --max-near or those on running speech
--max-wakes.

As bench_hotword_eval under scripts/bench it takes a benchmark program's
flags: its figures (misses by condition, false wakes per hour, sound-alike
wakes, enrolled models' misses) are written to --benchmark_out as the
counters of named entries in Google Benchmark's JSON layout,
--benchmark_list_tests prints the names of those entries, and
--benchmark_filter chooses among them (nothing is evaluated when it
chooses none). Other flags are ignored.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import corpus  # noqa: E402
import scoring  # noqa: E402
import speech  # noqa: E402

RESOURCES = os.path.join(HERE, "..", "..", "runtime", "third_party", "harklo", "resources")

CONDITIONS = [
    corpus.Condition("clean"),
    corpus.Condition("clean, quiet (x0.2)", gain=0.2),
    corpus.Condition("pink 20 dB", "pink", 20),
    corpus.Condition("pink 10 dB", "pink", 10),
    corpus.Condition("brown 10 dB", "brown", 10),
    corpus.Condition("hum 10 dB", "hum", 10),
    corpus.Condition("babble 10 dB", "babble", 10),
    corpus.Condition("music 10 dB", "music-mellow", 10),
    corpus.Condition("pink 5 dB", "pink", 5),
    corpus.Condition("babble 5 dB", "babble", 5),
    corpus.Condition("medium room", room=(45, 70, 60, 8)),
    corpus.Condition("strong room", room=(85, 20, 100, 15)),
]
SHORT_CONDITIONS = ["clean", "pink 10 dB", "babble 10 dB", "medium room"]

SPEECH_CONDITIONS = [
    corpus.Condition("clean"),
    corpus.Condition("quiet over brown 10 dB", "brown", 10, gain=0.15),
    corpus.Condition("pink 15 dB", "pink", 15),
    corpus.Condition("babble 10 dB", "babble", 10),
    corpus.Condition("quiet over pink 10 dB", "pink", 10, gain=0.15),
    corpus.Condition("medium room", room=(45, 70, 60, 8)),
]


def word_items(voices, rng, per_voice):
    items = []
    for v in voices:
        for k in range(per_voice):
            rate, pitch = corpus.random_prosody(v, rng, (0.63, 1.46))
            level = float(np.exp(rng.uniform(np.log(0.07), np.log(0.8))))
            form = k % 3
            if form == 0:
                pieces = [(corpus.WORD, True)]
            elif form == 1:
                pieces = [(str(rng.choice(corpus.BEFORE)), False), (corpus.WORD, True)]
            else:
                pieces = [(corpus.WORD, True), (str(rng.choice(corpus.AFTER)), False)]
            items.append(corpus.Item("word", pieces, v, rate, pitch, level))
    return items


def speech_items(voices, rng, seconds, seed):
    items = []
    total = 0.0
    sents = iter(corpus.sentences(int(seconds), seed))
    while total < seconds:
        v = voices[int(rng.integers(len(voices)))]
        rate, pitch = corpus.random_prosody(v, rng, (0.7, 1.4))
        level = float(np.exp(rng.uniform(np.log(0.07), np.log(0.8))))
        if rng.random() < 0.25:
            v = ("espeak", "cmn", 1.0, 50)
            pieces = [(str(rng.choice(corpus.CHINESE_SENTENCES)), False)]
        else:
            pieces = [(next(sents), False)]
        items.append(corpus.Item("speech", pieces, v, rate, pitch, level))
        total += 3.0
    return items


def near_items(voices, rng):
    items = []
    for v in voices:
        for w in corpus.NEAR_WORDS_EVAL:
            rate, pitch = corpus.random_prosody(v, rng)
            pieces = [(w, False)] if rng.random() < 0.5 else [
                (str(rng.choice(corpus.BEFORE)), False), (w, False)]
            items.append(corpus.Item("near", pieces, v, rate, pitch, 0.3))
    return items


def make_scene(work, name, items, cond, seed, babble_bank):
    rng = np.random.default_rng(seed)
    clean, spans = corpus.build_items(items, rng, gap=(0.8, 1.6))
    noisy = corpus.apply_condition(clean, spans, cond, seed, babble_bank)
    path = os.path.join(work, name + ".raw")
    speech.write_raw(path, noisy)
    return scoring.Scene(path, spans, items, cond.name)


ENROL_VOICES = [corpus.EVAL_VOICES[-2], corpus.EVAL_VOICES[0], corpus.EVAL_VOICES[-1]]
ENROL_CONDITIONS = [corpus.Condition("clean"), corpus.Condition("pink 10 dB", "pink", 10)]


def enrolment_check(args, work, voices, out):
    """Per voice: a model from three takes, scored on twelve other takes
    clean and at 10 dB pink noise."""
    rows = []
    for vi, v in enumerate(voices):
        rng = np.random.default_rng(8000 + vi)
        jobs = [(corpus.WORD, v) + corpus.random_prosody(v, rng, (0.85, 1.15))
                for _ in range(15)]
        audio = corpus.synthesize(jobs)
        takes = []
        for k in range(3):
            clean, spans = speech.place([audio[k]], lead=0.8, tail=0.6, level=0.3)
            p = os.path.join(work, "own%d_%d.raw" % (vi, k))
            speech.write_raw(p, speech.mix(clean, spans, None, seed=k, floor=2e-4))
            takes.append(p)
        model = os.path.join(work, "own%d.pmdl" % vi)
        subprocess.run([args.hwtool, "enrol", args.resource, model] + takes, check=True,
                       stdout=subprocess.DEVNULL)
        items = [corpus.Item("word", [(corpus.WORD, True)], v, j[2], j[3], 0.3)
                 for j in jobs[3:]]
        for cond in ENROL_CONDITIONS:
            scene = make_scene(work, "own%d_%s" % (vi, cond.name.split()[0]), items, cond,
                               8100 + vi, None)
            t = scoring.Tally()
            t.add(scene, scoring.detections(args.hwtool, args.resource, model, scene.path,
                                            0.5))
            rows.append((corpus.voice_name(v), cond.name, t))
    out.write("\nmodels enrolled from three takes of one evaluation voice, on its other "
              "takes (0.5):\n")
    for name, cond, t in rows:
        out.write("  %-34s %-12s missed %5.1f %% of %d, %d other wakes\n" % (
            name, cond, t.missed(), t.total, t.other_wakes))
    return rows


def figure_name(*parts):
    return "/".join(["HotwordEval"] + [re.sub(r"[^A-Za-z0-9.:+-]+", "_", p).strip("_") for p in parts])


def figure_names(conditions, enrolled_voices):
    """Every figure's name, known before anything is evaluated."""
    names = [figure_name("misses", c.name) for c in conditions]
    names += [figure_name("misses", "overall"), figure_name("false_wakes"),
              figure_name("sound_alike")]
    names += [figure_name("enrolled", corpus.voice_name(v), c.name)
              for v in enrolled_voices for c in ENROL_CONDITIONS]
    return names


def chosen(names, pattern):
    """The names a --benchmark_filter chooses: a regular expression searched
    in the name, or with a leading '-' the names it is not found in."""
    if pattern in ("", "all"):
        return names
    if pattern.startswith("-"):
        return [n for n in names if not re.search(pattern[1:], n)]
    return [n for n in names if re.search(pattern, n)]


def write_figures(path, figures, wanted):
    benchmarks = [dict(name=name, run_name=name, run_type="iteration", repetitions=1,
                       repetition_index=0, threads=1, iterations=1, **counters)
                  for name, counters in figures if name in wanted]
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"context": {"executable": "bench_hotword_eval"}, "benchmarks": benchmarks}, f,
                  indent=1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--hwtool", required=True)
    ap.add_argument("--resource", default=os.path.join(RESOURCES, "common.res"))
    ap.add_argument("--model", default=os.path.join(RESOURCES, "models", "tovi.pmdl"))
    ap.add_argument("--work")
    ap.add_argument("--short", action="store_true")
    ap.add_argument("--max-missed", type=float, default=30.0)
    ap.add_argument("--max-wakes", type=int, default=0)
    ap.add_argument("--max-near", type=int, default=0)
    ap.add_argument("--benchmark_out")
    ap.add_argument("--benchmark_filter", default="all")
    ap.add_argument("--benchmark_list_tests", nargs="?", const="true", default="false")
    args, _ = ap.parse_known_args()  # other benchmark flags do not apply
    args.resource = os.path.abspath(args.resource)
    args.model = os.path.abspath(args.model)
    conditions = [c for c in CONDITIONS if c.name in SHORT_CONDITIONS] if args.short else CONDITIONS
    enrolled_voices = [] if args.short else ENROL_VOICES
    wanted = chosen(figure_names(conditions, enrolled_voices), args.benchmark_filter)
    if args.benchmark_list_tests.lower() in ("true", "1", "yes"):
        for name in wanted:
            print(name)
        return 0
    if not wanted:
        print("Failed to match any figure of the evaluation against regex: " + args.benchmark_filter,
              file=sys.stderr)
        return 0
    figures = []
    out = sys.stdout
    with tempfile.TemporaryDirectory() as tmp:
        work = args.work or tmp
        os.makedirs(work, exist_ok=True)
        voices = corpus.EVAL_VOICES
        per_voice = 4
        speech_seconds = 300
        if args.short:
            voices = voices[::3]
            per_voice = 3
            speech_seconds = 45
        babble_bank = corpus.babble(40 if args.short else 90, corpus.EVAL_VOICES, 21)
        word_scenes = []
        for ci, cond in enumerate(conditions):
            rng = np.random.default_rng(9000 + ci)
            word_scenes.append(make_scene(work, "word%02d" % ci,
                                          word_items(voices, rng, per_voice), cond,
                                          9100 + ci, babble_bank))
        speech_scenes = []
        for ci, cond in enumerate(SPEECH_CONDITIONS[:2] if args.short else SPEECH_CONDITIONS):
            rng = np.random.default_rng(9300 + ci)
            speech_scenes.append(make_scene(work, "speech%02d" % ci,
                                            speech_items(voices, rng, speech_seconds,
                                                         9400 + ci),
                                            cond, 9500 + ci, babble_bank))
        rng = np.random.default_rng(9600)
        near_scene = make_scene(work, "near", near_items(voices, rng),
                                corpus.Condition("clean"), 9700, babble_bank)
        scenes = word_scenes + speech_scenes + [near_scene]

        results = scoring.run_many([(args.hwtool, args.resource, args.model, s.path, 0.5)
                                    for s in scenes])
        total = scoring.Tally()
        by_voice = {}
        out.write("hotword evaluation at 0.5, 40 ms blocks, front end off\n")
        out.write("%d evaluation voices, %d conditions\n\nmisses by condition:\n" % (
            len(voices), len(conditions)))
        for s, times in zip(scenes, results):
            total.add(s, times)
            if not s.words():
                continue
            t = scoring.Tally()
            t.add(s, times)
            out.write("  %-22s missed %5.1f %% of %d\n" % (s.condition, t.missed(), t.total))
            figures.append((figure_name("misses", s.condition),
                            {"missed_percent": t.missed(), "takes": t.total}))
            hits, _ = scoring.score(s, times)
            for (_, _, item), h in zip(s.words(), hits):
                key = corpus.voice_name(item.voice)
                got = by_voice.setdefault(key, [0, 0])
                got[0] += h
                got[1] += 1
        out.write("\nmisses by voice (all conditions):\n")
        for key in sorted(by_voice):
            hit, n = by_voice[key]
            out.write("  %-34s missed %5.1f %% of %d\n" % (key, 100.0 * (n - hit) / n, n))
        out.write("\nrunning speech: %.2f h, %d false wakes, %.1f per hour\n" % (
            total.hours, total.speech_wakes, total.per_hour()))
        for s, times in zip(speech_scenes, results[len(word_scenes):]):
            t = scoring.Tally()
            t.add(s, times)
            out.write("  %-26s %d false wakes in %.1f min\n" % (
                s.condition, t.speech_wakes, s.seconds() / 60))
        out.write("sound-alike words (%s): %d wakes of %d\n" % (
            ", ".join(corpus.NEAR_WORDS_EVAL), total.near_wakes, len(near_scene.items)))
        out.write("other wakes in the hotword scenes: %d\n" % total.other_wakes)
        out.write("overall: missed %.1f %% of %d\n" % (total.missed(), total.total))
        figures.append((figure_name("misses", "overall"),
                        {"missed_percent": total.missed(), "takes": total.total}))
        figures.append((figure_name("false_wakes"),
                        {"per_hour": total.per_hour(), "wakes": total.speech_wakes,
                         "hours": total.hours}))
        figures.append((figure_name("sound_alike"),
                        {"wakes": total.near_wakes, "words": len(near_scene.items)}))

        values = [0.5] if args.short else [0.3, 0.4, 0.45, 0.5, 0.55, 0.6, 0.7, 0.8, 1.0]
        if not args.short:
            out.write("\nsensitivity sweep:\n")
            scoring.print_sweep(scoring.sweep(args.hwtool, args.resource, args.model,
                                              scenes, values), out)
            for name, cond, t in enrolment_check(args, work, enrolled_voices, out):
                figures.append((figure_name("enrolled", name, cond),
                                {"missed_percent": t.missed(), "takes": t.total,
                                 "other_wakes": t.other_wakes}))
    if args.benchmark_out:
        write_figures(args.benchmark_out, figures, wanted)
    if args.short:
        bad = (total.missed() > args.max_missed or total.near_wakes > args.max_near or
               total.speech_wakes > args.max_wakes)
        return 1 if bad else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
