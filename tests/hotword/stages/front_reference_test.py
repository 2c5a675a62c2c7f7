#!/usr/bin/python3
"""Checks framing, FFT and MFCC of the engine against a numpy model written
from the engine's documented formulas: speech-like and noise signals, both
FFT methods, several window types."""
import os
import subprocess
import sys
import tempfile

import numpy as np

DUMP = sys.argv[1]


def frames_ref(x, rate=16000, length_ms=25, shift_ms=10, preemph=0.97,
               subtract_mean=True, window="povey"):
    r = rate * 0.001
    shift, length = int(r * shift_ms), int(r * length_ms)
    count = 0 if len(x) < length else (len(x) - length) // shift + 1
    out = np.zeros((count, length), np.float64)
    i = np.arange(length, dtype=np.float64)
    a = 2 * np.pi * i / (length - 1)
    w = {"hamming": 0.54 - 0.46 * np.cos(a),
         "hanning": 0.5 * (1 - np.cos(a)),
         "rectangular": np.ones(length),
         "povey": (0.5 * (1 - np.cos(a))) ** 0.85}[window]
    for f in range(count):
        fr = x[f * shift:f * shift + length].astype(np.float64)
        if subtract_mean:
            fr = fr - fr.mean()
        if preemph != 0:
            fr = np.concatenate(([fr[0] - preemph * fr[0]], fr[1:] - preemph * fr[:-1]))
        out[f] = fr * w
    return out


def packed_fft(frames, n):
    spec = np.fft.rfft(frames, n=n, axis=1)
    out = np.zeros((frames.shape[0], n))
    out[:, 0] = spec[:, 0].real
    out[:, 1] = spec[:, n // 2].real
    out[:, 2::2] = spec[:, 1:n // 2].real
    out[:, 3::2] = spec[:, 1:n // 2].imag
    return out


def mel(f):
    return 1127.0 * np.log(1.0 + f / 700.0)


def inv_mel(m):
    return 700.0 * (np.exp(m / 1127.0) - 1.0)


def mel_bank(n_fft, bins=23, rate=16000, low=20.0, high=8000.0):
    bank = np.zeros((bins, n_fft // 2))
    mlow = mel(low)
    delta = (mel(high) - mlow) / (bins + 1)
    hz_per = rate / n_fft
    for b in range(bins):
        left = mlow + b * delta
        center, right = left + delta, left + 2 * delta
        first = max(0, int(np.floor(inv_mel(left) / hz_per)) + 1)
        last = min(int(np.ceil(inv_mel(right) / hz_per)) - 1, n_fft // 2 - 1)
        for j in range(first, last + 1):
            m = mel(j * hz_per)
            bank[b, j] = (m - left) / (center - left) if center >= m else (right - m) / (right - center)
    return bank


def mfcc_ref(spectra, bins=23, ceps=13, lifter=22.0, use_energy=True):
    n = spectra.shape[1]
    power = np.empty((spectra.shape[0], n // 2))
    power[:, 0] = spectra[:, 0] ** 2
    power[:, 1:] = spectra[:, 2::2] ** 2 + spectra[:, 3::2] ** 2
    fmin = np.finfo(np.float32).tiny
    energies = np.log(np.maximum(power @ mel_bank(n, bins).T, fmin))
    k = np.arange(bins)
    dct = np.sqrt(2.0 / bins) * np.cos(np.pi / bins * np.outer(np.arange(bins), k + 0.5))
    dct[0, :] = np.sqrt(1.0 / bins)
    out = energies @ dct[:ceps].T
    if lifter != 0:
        out *= 1 + lifter / 2 * np.sin(np.pi * np.arange(ceps) / lifter)
    if use_energy:
        out[:, 0] = np.log(np.maximum((spectra ** 2).sum(axis=1), fmin)) - np.log(n * 0.5)
    return out


def signals():
    rng = np.random.default_rng(3)
    t = np.arange(16000) / 16000.0
    # Voiced sound: harmonics of a gliding pitch shaped by two formants,
    # with a syllable envelope.
    f0 = 120 + 30 * np.sin(2 * np.pi * 2 * t)
    phase = 2 * np.pi * np.cumsum(f0) / 16000
    speech = np.zeros_like(t)
    for h in range(1, 30):
        fh = h * f0
        gain = np.exp(-((fh - 700) / 300) ** 2) + 0.5 * np.exp(-((fh - 1800) / 400) ** 2) + 0.02
        speech += gain * np.sin(h * phase)
    speech *= 0.5 * (1 - np.cos(2 * np.pi * 3 * t))
    speech = speech / np.abs(speech).max() * 12000
    noise = rng.normal(0, 2000, len(t))
    return {"speech": speech, "noise": noise, "speech+noise": speech + 0.3 * noise}


def run_dump(x, opts):
    with tempfile.TemporaryDirectory() as d:
        raw = os.path.join(d, "in.raw")
        pcm = np.clip(np.round(x), -32768, 32767).astype("<i2")
        pcm.tofile(raw)
        out = subprocess.run([DUMP, raw, os.path.join(d, "out")] + opts,
                             check=True, capture_output=True, text=True).stdout.split()
        rows, length, n_fft, ceps = map(int, out)
        load = lambda ext, cols: np.fromfile(os.path.join(d, "out." + ext), "<f4").reshape(rows, cols)
        return pcm.astype(np.float64), load("frames", length), load("fft", n_fft), load("mfcc", ceps)


def rel(a, b):
    return np.linalg.norm(a - b) / np.linalg.norm(b)


def main():
    failures = 0
    cases = [
        ("srfft", "povey", []),
        ("fft", "povey", []),
        ("srfft", "hamming", ["--t.framer.preemphasis-coeff=0.5"]),
        ("srfft", "hanning", ["--t.framer.subtract-mean=false", "--t.mfcc.use-energy=false"]),
        ("srfft", "rectangular", ["--t.mfcc.cepstral-lifter=0"]),
    ]
    for name, x in signals().items():
        for method, window, extra in cases:
            opts = ["--t.framer.dither-coeff=0", "--t.fft.method=" + method,
                    "--t.framer.window-type=" + window] + extra
            pcm, frames, spectra, ceps = run_dump(x, opts)
            kw = {"window": window}
            if "--t.framer.preemphasis-coeff=0.5" in extra:
                kw["preemph"] = 0.5
            if "--t.framer.subtract-mean=false" in extra:
                kw["subtract_mean"] = False
            fr = frames_ref(pcm, **kw)
            sp = packed_fft(frames.astype(np.float64), 512)
            mkw = {}
            if "--t.mfcc.use-energy=false" in extra:
                mkw["use_energy"] = False
            if "--t.mfcc.cepstral-lifter=0" in extra:
                mkw["lifter"] = 0.0
            mf = mfcc_ref(spectra.astype(np.float64), **mkw)
            errs = (rel(frames, fr), rel(spectra, sp), rel(ceps, mf))
            limits = (1e-5, 1e-5 if method == "srfft" else 2e-4, 1e-4)
            ok = frames.shape == fr.shape and all(e <= l for e, l in zip(errs, limits))
            print("%-13s %-6s %-11s frames %.2e fft %.2e mfcc %.2e %s" % (
                name, method, window, *errs, "ok" if ok else "FAIL"))
            failures += not ok
    print("%d passed, %d failed" % (len(cases) * 3 - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
