"""Detection runs over scenes and their scores: misses per group of
hotword takes, false wakes per hour, sensitivity sweeps."""

import os
import subprocess
from multiprocessing import Pool


import corpus
import speech

BLOCK = 640  # the robot's 40 ms capture blocks
LATE = 1.5  # seconds after the word's end within which a wake counts as its


def detections(hwtool, resource, model, raw, sensitivity):
    """Seconds at which the detector wakes over a raw recording."""
    out = subprocess.run([hwtool, "detect", "--sensitivity=%.6g" % sensitivity,
                          "--chunk=%d" % BLOCK, resource, model, raw], check=True,
                         capture_output=True, text=True).stdout
    return [float(line.split()[3]) for line in out.splitlines() if line.startswith("hotword")]


def _run(job):
    return detections(*job)


def run_many(jobs):
    with Pool(corpus.THREADS) as pool:
        return pool.map(_run, jobs)


class Scene:
    """A recording on disk with its items' spans and labels: tags per item
    (condition, voice, kind)."""

    def __init__(self, path, spans, items, condition):
        self.path = path
        self.spans = spans
        self.items = items
        self.condition = condition

    def words(self):
        """(start s, end s, item) of every hotword."""
        return [(a / speech.RATE, b / speech.RATE, self.items[i])
                for a, b, label, i in self.spans if label == "word"]

    def seconds(self):
        return os.path.getsize(self.path) / 2 / speech.RATE


def score(scene, times):
    """Per hotword whether it woke the detector, and the false wakes: the
    wakes outside every hotword's window, with the kind of item they fell
    in ("near", "speech" or "quiet")."""
    words = scene.words()
    hit = [False] * len(words)
    false = []
    for t in times:
        for k, (a, b, _) in enumerate(words):
            if a <= t <= b + LATE:
                hit[k] = True
                break
        else:
            kind = "quiet"
            for a, b, label, i in scene.spans:
                if a / speech.RATE <= t <= b / speech.RATE + LATE:
                    kind = scene.items[i].kind
            false.append(kind)
    return hit, false


class Tally:
    """Scores of one detector setting over a set of scenes."""

    def __init__(self):
        self.hits = 0
        self.total = 0
        self.speech_wakes = 0  # in scenes without the hotword
        self.hours = 0.0  # of those scenes
        self.near_wakes = 0  # on sound-alike words, anywhere
        self.other_wakes = 0  # elsewhere in the hotword scenes

    def add(self, scene, times):
        h, f = score(scene, times)
        self.hits += sum(h)
        self.total += len(h)
        self.near_wakes += sum(1 for k in f if k == "near")
        rest = sum(1 for k in f if k != "near")
        if scene.words():
            self.other_wakes += rest
        else:
            self.speech_wakes += rest
            self.hours += scene.seconds() / 3600.0

    def missed(self):
        return 100.0 * (self.total - self.hits) / max(1, self.total)

    def per_hour(self):
        return self.speech_wakes / self.hours if self.hours > 0 else 0.0


def sweep(hwtool, resource, model, scenes, values):
    """A Tally per sensitivity value."""
    jobs = [(hwtool, resource, model, s.path, v) for v in values for s in scenes]
    results = run_many(jobs)
    out = []
    for vi, v in enumerate(values):
        t = Tally()
        for si, s in enumerate(scenes):
            t.add(s, results[vi * len(scenes) + si])
        out.append((v, t))
    return out


def print_sweep(rows, out):
    out.write("  sensitivity   missed  false wakes/hour  near-word wakes  other wakes\n")
    for v, t in rows:
        out.write("  %11.3f  %5.1f %%  %16.1f  %15d  %11d\n" % (
            v, t.missed(), t.per_hour(), t.near_wakes, t.other_wakes))
