"""Synthetic speech for the hotword files and tests: words spoken by
Debian's espeak-ng, resampled by sox to 16 kHz 16-bit mono, padded with
quiet stretches and mixed with seeded noise at a chosen SNR."""

import os
import subprocess
import tempfile

import numpy as np

RATE = 16000


def synth(text, voice, speed, pitch):
    """The word as float samples (full scale 1.0) at 16 kHz."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "w.wav")
        raw = os.path.join(tmp, "w.raw")
        subprocess.run(["espeak-ng", "-v", voice, "-s", str(speed), "-p", str(pitch),
                        "-w", wav, text], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        subprocess.run(["sox", wav, "-r", str(RATE), "-c", "1", "-b", "16",
                        "-e", "signed-integer", "-t", "raw", raw], check=True)
        pcm = np.fromfile(raw, dtype="<i2").astype(np.float64) / 32768.0
    # Trim the synthesiser's own silence.
    loud = np.nonzero(np.abs(pcm) > 0.01)[0]
    if len(loud):
        pcm = pcm[max(0, loud[0] - 160):loud[-1] + 160]
    return pcm


def noise(n, seed, colour="white"):
    rng = np.random.default_rng(seed)
    x = rng.standard_normal(n)
    if colour == "pink":
        spec = np.fft.rfft(x)
        f = np.arange(len(spec)) + 1.0
        x = np.fft.irfft(spec / np.sqrt(f), n)
    return x / (np.sqrt(np.mean(x ** 2)) + 1e-12)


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


def mix(signal, spans, snr_db, seed, colour="white", floor=1e-3):
    """Adds noise at snr_db relative to the speech power inside the spans
    (a quiet floor when snr_db is None)."""
    speech = np.concatenate([signal[a:b] for a, b in spans]) if spans else signal
    p = np.mean(speech ** 2) if len(speech) else 1e-4
    n = noise(len(signal), seed, colour)
    if snr_db is None:
        return signal + floor * n
    return signal + n * np.sqrt(p / 10 ** (snr_db / 10.0))


def write_raw(path, x):
    pcm = np.clip(np.round(x * 32767.0), -32768, 32767).astype("<i2")
    pcm.tofile(path)
