#!/usr/bin/env bash
# The demo draws into a file frame buffer and takes touches from a FIFO written
# by the touch tool; fb2png turns the frame into a PNG.
set -euo pipefail
demo="$1" touch_tool="$2" fb2png="$3"
work="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
: > "$work/fb.raw"
mkfifo "$work/touch"
export LV_LINUX_FBDEV_DEVICE="$work/fb.raw" LV_LINUX_EVDEV_POINTER_DEVICE="$work/touch"
"$demo" --seconds 6 > "$work/demo.log" 2>&1 &
pid=$!
"$touch_tool" tap 240 100 long 240 100 600
sleep 0.5
"$fb2png" "$work/fb.raw" "$work/shot.png"
head -c 8 "$work/shot.png" | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a"
# The button (blue) is drawn where it was tapped, and the frame is not blank.
/usr/bin/python3 - "$work/fb.raw" <<'PY'
import sys
raw = open(sys.argv[1], 'rb').read()
assert len(raw) == 320 * 240 * 2, len(raw)
def px(x, y):
    c = raw[(y * 320 + x) * 2] | raw[(y * 320 + x) * 2 + 1] << 8
    return ((c >> 11) << 3, ((c >> 5) & 63) << 2, (c & 31) << 3)
r, g, b = px(190, 100)
assert b > 200 and r < 80, (r, g, b)
assert len(set(raw)) > 10
PY
kill "$pid"
wait "$pid" 2>/dev/null || true

# With no LV_LINUX_FBDEV_DEVICE and no frame-buffer device the demo draws
# into fb.raw in its working directory, and says so.
if [ ! -c /dev/fb0 ]; then
  mkdir "$work/cwd"
  (cd "$work/cwd" && env -u LV_LINUX_FBDEV_DEVICE LV_LINUX_EVDEV_POINTER_DEVICE="$work/no-touch" \
     "$demo" --seconds 1 > demo.log 2>&1)
  [ "$(stat -c %s "$work/cwd/fb.raw")" -eq $((320 * 240 * 2)) ]
  grep -q "drawing into fb.raw" "$work/cwd/demo.log"
fi
