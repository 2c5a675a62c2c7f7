"""Synthetic speech and sound scenes for the hotword files and tests.

Speech comes from Debian's synthesizers (espeak-ng with its voices and
variants, flite, festival), converted by sox to 16 kHz 16-bit mono. Every
sox call runs with -R, and every noise is drawn from a seeded generator, so
the same arguments always give the same samples.

Signals are float arrays at 16 kHz, full scale 1.0.
"""

import hashlib
import os
import subprocess
import tempfile

import numpy as np

RATE = 16000
ESPEAK_SPEED = 175  # words per minute at rate 1.0


def _sox(args, stdin=None):
    return subprocess.run(["sox", "-R"] + args, check=True, input=stdin,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout


def _to_pcm(wav, effects=()):
    raw = _sox([wav, "-r", str(RATE), "-c", "1", "-b", "16", "-e", "signed-integer",
                "-t", "raw", "-"] + list(effects))
    return np.frombuffer(raw, dtype="<i2").astype(np.float64) / 32768.0


def _trim(pcm):
    """Drops the synthesizer's own silence around the speech."""
    loud = np.nonzero(np.abs(pcm) > 0.01)[0]
    if len(loud):
        pcm = pcm[max(0, loud[0] - 160):loud[-1] + 160]
    return pcm


def synth(text, voice, speed, pitch):
    """espeak-ng speech of text in voice at speed (words per minute) and
    pitch (0-99)."""
    return say(text, ("espeak", voice, speed / ESPEAK_SPEED, pitch))


def say(text, voice, rate=None, pitch=None, warp=1.0):
    """Speech of text. voice: (engine, name, rate, pitch) with engine
    "espeak" (name a voice, optionally "+variant"), "flite" (a flite voice)
    or "festival" (a festival voice procedure without "voice_"); rate is a
    speed factor (1.0 the voice's own), pitch the espeak pitch 0-99 or, for
    the other engines, a shift in semitones. rate and pitch given here
    override the voice's. warp != 1 scales every frequency of the speech
    (pitch and formants, as a shorter or longer vocal tract would) by
    that factor, keeping its length."""
    engine, name, v_rate, v_pitch = voice
    rate = v_rate if rate is None else rate
    pitch = v_pitch if pitch is None else pitch
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "w.wav")
        effects = []
        if engine == "espeak":
            subprocess.run(["espeak-ng", "-v", name, "-s", str(int(round(ESPEAK_SPEED * rate))),
                            "-p", str(int(pitch)), "-w", wav, text], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elif engine == "flite":
            subprocess.run(["flite", "-voice", name, "--setf",
                            "duration_stretch=%.3f" % (1.0 / rate), "-t", text, "-o", wav],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elif engine == "festival":
            subprocess.run(["text2wave", "-eval", "(voice_%s)" % name, "-eval",
                            "(Parameter.set 'Duration_Stretch %.3f)" % (1.0 / rate),
                            "-o", wav], input=text.encode(), check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        else:
            raise ValueError("unknown synthesizer " + engine)
        if engine != "espeak" and pitch:
            effects = ["pitch", "%d" % int(round(100 * pitch))]
        if warp != 1.0:
            effects += ["speed", "%.4f" % warp, "tempo", "-s", "%.4f" % (1.0 / warp)]
        pcm = _to_pcm(wav, effects)
    return _trim(pcm)


def seed_of(*parts):
    """A stable 32-bit seed from any printable parts."""
    return int(hashlib.sha256(repr(parts).encode()).hexdigest()[:8], 16)


def noise(n, seed, colour="white"):
    """Unit-power noise: "white", "pink" (1/f power), "brown" (1/f^2 power
    above 30 Hz) or "hum" (50 Hz mains hum with harmonics over a faint
    floor)."""
    rng = np.random.default_rng(seed)
    if colour == "hum":
        t = np.arange(n) / RATE
        phase = rng.uniform(0, 2 * np.pi, 6)
        x = sum(np.sin(2 * np.pi * 50 * (k + 1) * t + phase[k]) / (k + 1) ** 1.2
                for k in range(6))
        x = x + 0.05 * rng.standard_normal(n)
    else:
        x = rng.standard_normal(n)
        if colour in ("pink", "brown"):
            spectrum = np.fft.rfft(x)
            f = np.fft.rfftfreq(n, 1.0 / RATE)
            f = np.maximum(f, 30.0)
            spectrum = spectrum / (np.sqrt(f) if colour == "pink" else f)
            x = np.fft.irfft(spectrum, n)
    return x / (np.sqrt(np.mean(x ** 2)) + 1e-12)


def music(n, seed, style="bright"):
    """Unit-power synthetic music: a melody over chords, notes with
    harmonics and decaying envelopes; style "bright" (many harmonics) or
    "mellow" (few, with vibrato)."""
    rng = np.random.default_rng(seed)
    out = np.zeros(n)
    t_note = 0
    scale = np.array([0, 2, 4, 5, 7, 9, 11, 12])
    root = 48 + int(rng.integers(0, 12))
    while t_note < n:
        dur = int(RATE * rng.choice([0.125, 0.25, 0.25, 0.5, 0.75]))
        length = min(dur * 2, n - t_note)
        t = np.arange(length) / RATE
        notes = [root + 12 + int(rng.choice(scale))]
        if rng.random() < 0.5:
            chord = root + int(rng.choice([0, 5, 7]))
            notes += [chord, chord + 4, chord + 7]
        for k, midi in enumerate(notes):
            f0 = 440.0 * 2 ** ((midi - 69) / 12.0)
            if style == "mellow":
                f = f0 * (1 + 0.004 * np.sin(2 * np.pi * 5.5 * t))
                harmonics = 3
            else:
                f = f0
                harmonics = 8
            env = np.exp(-t * (3.0 if k == 0 else 1.5))
            env[:80] *= np.linspace(0, 1, min(80, length))
            tone = sum(np.sin(2 * np.pi * h * np.cumsum(f) / RATE) / h ** 1.3
                       for h in range(1, harmonics + 1))
            out[t_note:t_note + length] += (1.0 if k == 0 else 0.4) * env * tone
        t_note += dur
    return out / (np.sqrt(np.mean(out ** 2)) + 1e-12)


def reverb(x, reverberance, damping=50, room_scale=100, pre_delay=0, wet_gain=0):
    """x through sox's room reverberation (dry and wet mixed), same length."""
    peak = np.max(np.abs(x)) + 1e-12
    pcm = np.clip(np.round(x / peak * 0.5 * 32767), -32768, 32767).astype("<i2")
    fmt = ["-t", "raw", "-r", str(RATE), "-c", "1", "-b", "16", "-e", "signed-integer"]
    raw = _sox(fmt + ["-"] + fmt + ["-", "reverb", str(reverberance), str(damping),
                                   str(room_scale), "100", str(pre_delay), str(wet_gain)],
               stdin=pcm.tobytes())
    y = np.frombuffer(raw, dtype="<i2").astype(np.float64) / 32767 / 0.5 * peak
    y = y[:len(x)]
    return np.concatenate([y, np.zeros(len(x) - len(y))])


def equalize(x, bass_db, treble_db):
    """x through sox's bass and treble shelves (a microphone or a mouth of
    another colour), same length."""
    peak = np.max(np.abs(x)) + 1e-12
    pcm = np.clip(np.round(x / peak * 0.25 * 32767), -32768, 32767).astype("<i2")
    fmt = ["-t", "raw", "-r", str(RATE), "-c", "1", "-b", "16", "-e", "signed-integer"]
    raw = _sox(fmt + ["-"] + fmt + ["-", "bass", "%.1f" % bass_db, "treble", "%.1f" % treble_db],
               stdin=pcm.tobytes())
    y = np.frombuffer(raw, dtype="<i2").astype(np.float64) / 32767 / 0.25 * peak
    y = y[:len(x)]
    return np.concatenate([y, np.zeros(len(x) - len(y))])


def place(words, lead=1.0, gap=1.0, tail=0.8, level=0.3):
    """Words one after another with quiet stretches; returns the signal and
    the (start, end) sample span of each word."""
    parts = [np.zeros(int(lead * RATE))]
    spans = []
    pos = len(parts[0])
    for i, w in enumerate(words):
        w = w / (np.max(np.abs(w)) + 1e-12) * level
        spans.append((pos, pos + len(w)))
        parts.append(w)
        pos += len(w)
        pad = np.zeros(int((gap if i + 1 < len(words) else tail) * RATE))
        parts.append(pad)
        pos += len(pad)
    return np.concatenate(parts), spans


def speech_power(signal, spans):
    speech = np.concatenate([signal[a:b] for a, b in spans]) if spans else signal
    return np.mean(speech ** 2) if len(speech) else 1e-4


def mix(signal, spans, snr_db, seed, colour="white", floor=1e-3):
    """Adds noise at snr_db relative to the speech power inside the spans
    (a quiet floor when snr_db is None)."""
    n = noise(len(signal), seed, colour)
    if snr_db is None:
        return signal + floor * n
    return signal + n * np.sqrt(speech_power(signal, spans) / 10 ** (snr_db / 10.0))


def add_at_snr(signal, spans, background, snr_db):
    """signal plus background (unit power) at snr_db below the speech."""
    return signal + background[:len(signal)] * np.sqrt(
        speech_power(signal, spans) / 10 ** (snr_db / 10.0))


def write_raw(path, x):
    pcm = np.clip(np.round(x * 32767.0), -32768, 32767).astype("<i2")
    pcm.tofile(path)
