#!/usr/bin/python3
"""Writes the held-out recordings of the hotword tests into DIR: raw 16 kHz
16-bit files and manifest.txt, one line per file: kind ("word", "other",
"noise"), file name, then the start and end sample of each "tovi" in it.

The "tovi" takes use speeds and pitches that the robot's model was not
enrolled or calibrated with, and noise at 10 to 20 dB SNR.

  make_recordings.py DIR
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "hotword_resources"))

import speech  # noqa: E402

HELD_OUT = [("en-us", 160, 70, 12), ("en-gb", 205, 25, 18), ("en-gb-x-rp", 145, 50, 15),
            ("en-029", 185, 35, 10), ("en-gb-scotland", 170, 60, 20), ("en-us", 230, 45, 16)]
OTHERS = ["hello", "window", "seven", "weather", "music", "travel", "happy", "token",
          "garden", "yellow"]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    lines = []
    for i, (voice, speed, pitch, snr) in enumerate(HELD_OUT):
        clean, spans = speech.place([speech.synth("tovi", voice, speed, pitch)])
        name = "tovi%d.raw" % i
        speech.write_raw(os.path.join(out, name),
                         speech.mix(clean, spans, snr, seed=300 + i, colour="pink" if i % 2 else "white"))
        lines.append("word %s %s" % (name, " ".join("%d %d" % s for s in spans)))
    # Two occurrences in one stream.
    clean, spans = speech.place([speech.synth("tovi", "en-us", 165, 55),
                                 speech.synth("tovi", "en-gb", 195, 40)], gap=1.5)
    speech.write_raw(os.path.join(out, "twice.raw"), speech.mix(clean, spans, 15, seed=400))
    lines.append("word twice.raw %s" % " ".join("%d %d" % s for s in spans))
    for i, word in enumerate(OTHERS):
        voice = ("en-us", "en-gb", "en-029", "en-gb-x-rp")[i % 4]
        clean, spans = speech.place([speech.synth(word, voice, 150 + 10 * (i % 5), 30 + 7 * i)])
        name = "other%d.raw" % i
        speech.write_raw(os.path.join(out, name),
                         speech.mix(clean, spans, 10 + (i % 3) * 5, seed=500 + i))
        lines.append("other %s" % name)
    for i, colour in enumerate(("white", "pink")):
        name = "noise%d.raw" % i
        speech.write_raw(os.path.join(out, name), speech.noise(4 * speech.RATE, 600 + i, colour) * 0.03)
        lines.append("noise %s" % name)
    with open(os.path.join(out, "manifest.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
