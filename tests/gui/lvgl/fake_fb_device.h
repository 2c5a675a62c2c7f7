/* A frame-buffer device for the tests: /dev/zero, whose shared mapping is
 * plain memory, answers the frame-buffer driver's two ioctl requests as a
 * 320 x 240 RGB565 panel of the width in millimetres set here. Every other
 * request, and every other file, goes to the C library's ioctl. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FAKE_FB_DEVICE "/dev/zero"

/* The panel's width in millimetres, as the variable screen information
 * reports it (0: not known). */
void fake_fb_set_width_mm(uint32_t mm);

#ifdef __cplusplus
}
#endif
