#define _GNU_SOURCE
#include "fake_fb_device.h"

#include <linux/fb.h>
#include <stdarg.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "../../common/next_ioctl.h"

enum { PANEL_W = 320, PANEL_H = 240, PANEL_BYTES = 2 };

static uint32_t width_mm;

void fake_fb_set_width_mm(uint32_t mm)
{
    width_mm = mm;
}

static int is_fake_device(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 && minor(st.st_rdev) == 5;
}

int ioctl(int fd, unsigned long request, ...)
{
    va_list ap;
    va_start(ap, request);
    void * arg = va_arg(ap, void *);
    va_end(ap);
    if(request == FBIOGET_FSCREENINFO && is_fake_device(fd)) {
        struct fb_fix_screeninfo * f = arg;
        memset(f, 0, sizeof(*f));
        f->smem_len = PANEL_W * PANEL_H * PANEL_BYTES;
        f->line_length = PANEL_W * PANEL_BYTES;
        f->type = FB_TYPE_PACKED_PIXELS;
        f->visual = FB_VISUAL_TRUECOLOR;
        return 0;
    }
    if(request == FBIOGET_VSCREENINFO && is_fake_device(fd)) {
        struct fb_var_screeninfo * v = arg;
        memset(v, 0, sizeof(*v));
        v->xres = v->xres_virtual = PANEL_W;
        v->yres = v->yres_virtual = PANEL_H;
        v->bits_per_pixel = PANEL_BYTES * 8;
        v->width = width_mm;
        return 0;
    }
    return next_ioctl(fd, request, arg);
}
