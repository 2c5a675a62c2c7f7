// The robot's process entry point: graphics library, display, touch input,
// the desktop, then the graphics library's timer handler for ever.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "ui.h"

namespace {

// ROBOT_DISPLAY=sdl puts the desktop in a window on a PC, the mouse acting
// as the touch screen; anything else uses the Linux frame buffer. A graphics
// library built without its SDL driver (the board's) always uses the latter.
#if LV_USE_SDL
bool use_sdl(void) { return std::strcmp(getenv_default("ROBOT_DISPLAY", "fbdev"), "sdl") == 0; }
#endif

void lv_linux_disp_init(void) {
#if LV_USE_SDL
  if (use_sdl()) {
    lv_sdl_window_create(320, 240);
    return;
  }
#endif
  lv_display_t *disp = lv_linux_fbdev_create();
  lv_linux_fbdev_set_file(disp, getenv_default("LV_LINUX_FBDEV_DEVICE", "/dev/fb0"));
}

void lv_linux_indev_init(void) {
#if LV_USE_SDL
  if (use_sdl()) {
    lv_sdl_mouse_create();
    return;
  }
#endif
  lv_evdev_create(LV_INDEV_TYPE_POINTER,
                  getenv_default("LV_LINUX_EVDEV_POINTER_DEVICE", "/dev/input/event0"));
}

// Milliseconds since start-up, from a clock that setting the time does not
// move.
uint64_t monotonic_ms_since_boot(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}
const uint64_t start_ms = monotonic_ms_since_boot();
uint32_t monotonic_ms(void) { return static_cast<uint32_t>(monotonic_ms_since_boot() - start_ms); }

}  // namespace

int main(void) {
  // The whole process runs in UTC+8; the environment is set here, before
  // any thread that reads it starts, and never changed later.
  sys_set_time_zone();
  // Log lines go out as they are written, also into a pipe or a file.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  lv_init();
  lv_linux_disp_init();
  // After the display: the library's frame-buffer driver installs a tick
  // source of its own, and the robot's must be the one in force.
  lv_tick_set_cb(monotonic_ms);
  lv_linux_indev_init();
  ui_init();
  for (;;) {
    lv_timer_handler();
    usleep(1000);
  }
}
