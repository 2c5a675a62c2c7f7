/**
 * @file lv_linux_fbdev.h
 * Linux frame-buffer display. On a frame-buffer device the geometry and pixel
 * format come from the device and its memory is mapped; a regular file is
 * taken as a raw 320 x 240 RGB565 frame and written after each refresh.
 */
#ifndef LV_LINUX_FBDEV_H
#define LV_LINUX_FBDEV_H

#include "../../../display/lv_display.h"

#ifdef __cplusplus
extern "C" {
#endif

lv_display_t * lv_linux_fbdev_create(void);
/** Bind the display to a frame-buffer device or a raw frame file. */
void lv_linux_fbdev_set_file(lv_display_t * disp, const char * file);
void lv_linux_fbdev_set_force_refresh(lv_display_t * disp, bool enabled);

#ifdef __cplusplus
}
#endif

#endif /* LV_LINUX_FBDEV_H */
