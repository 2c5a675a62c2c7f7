#!/usr/bin/env bash
# Writes the wake prompt: a two-tone chime (0.4 s), raw 16-bit signed
# little-endian samples at 16 kHz, one channel, no header.
# Usage: make_waked_pcm.sh [output]   (default runtime/third_party/audio/waked.pcm)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${1:-$root/runtime/third_party/audio/waked.pcm}"
mkdir -p "$(dirname "$out")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
raw=(-r 16000 -c 1 -b 16 -e signed-integer -L -t raw)
# -D: no dither, so every run writes the same bytes.
sox -D -n "${raw[@]}" "$tmp/high.raw" synth 0.2 sine 988 fade q 0.01 0.2 0.05 vol 0.4
sox -D -n "${raw[@]}" "$tmp/low.raw" synth 0.2 sine 784 fade q 0.01 0.2 0.1 vol 0.4
sox -D "${raw[@]}" "$tmp/high.raw" "${raw[@]}" "$tmp/low.raw" "${raw[@]}" "$out"
echo "wrote $out ($(stat -c %s "$out") bytes)"
