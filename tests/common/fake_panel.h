/* The screen information of the robot's panel (320 x 240, RGB565, rows one
 * after another) as a frame-buffer device reports it, for the test doubles
 * that stand in for such a device. */
#pragma once

#include <linux/fb.h>
#include <string.h>

enum { FAKE_PANEL_W = 320, FAKE_PANEL_H = 240, FAKE_PANEL_BPP = 16 };

static inline void fake_panel_fix_info(struct fb_fix_screeninfo * f)
{
    memset(f, 0, sizeof(*f));
    f->smem_len = FAKE_PANEL_W * FAKE_PANEL_H * (FAKE_PANEL_BPP / 8);
    f->line_length = FAKE_PANEL_W * (FAKE_PANEL_BPP / 8);
    f->type = FB_TYPE_PACKED_PIXELS;
    f->visual = FB_VISUAL_TRUECOLOR;
}

/* width_mm 0: the panel's size is not known. */
static inline void fake_panel_var_info(struct fb_var_screeninfo * v, unsigned width_mm)
{
    memset(v, 0, sizeof(*v));
    v->xres = v->xres_virtual = FAKE_PANEL_W;
    v->yres = v->yres_virtual = FAKE_PANEL_H;
    v->bits_per_pixel = FAKE_PANEL_BPP;
    v->red = (struct fb_bitfield){11, 5, 0};
    v->green = (struct fb_bitfield){5, 6, 0};
    v->blue = (struct fb_bitfield){0, 5, 0};
    v->width = width_mm;
}
