/*
 * Preloaded into the robot in the end-to-end runs on the real LVGL library,
 * whose Linux drivers expect a frame-buffer device and a touch device: a
 * regular file stands for the frame buffer (the robot's 320 x 240 RGB565
 * panel, rows one after another, as the harness reads it) and a FIFO for the
 * touch panel. Only ioctl() is taken over, and only the requests those
 * drivers make on such files; a real device, or any other request, goes to
 * the C library's ioctl untouched.
 */
#define _GNU_SOURCE
#include <linux/fb.h>
#include <linux/input.h>
#include <stdarg.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../../common/fake_panel.h"
#include "../../common/next_ioctl.h"

static int frame_buffer_ioctl(int fd, unsigned long request, void * arg)
{
    const off_t size = (off_t)FAKE_PANEL_W * FAKE_PANEL_H * (FAKE_PANEL_BPP / 8);
    switch(request) {
        case FBIOGET_FSCREENINFO: {
            struct fb_fix_screeninfo * f = arg;
            struct stat st;
            /* the driver maps smem_len bytes: the file must hold them */
            if(fstat(fd, &st) != 0 || (st.st_size < size && ftruncate(fd, size) != 0)) return -1;
            fake_panel_fix_info(f);
            strncpy(f->id, "file", sizeof(f->id) - 1);
            return 0;
        }
        case FBIOGET_VSCREENINFO:
            /* width and height in millimetres stay 0: not known */
            fake_panel_var_info(arg, 0);
            return 0;
        case FBIOPUT_VSCREENINFO:
        case FBIOPAN_DISPLAY:
        case FBIOBLANK:
            return 0;
        default:
            return -2;
    }
}

static int touch_ioctl(unsigned long request, void * arg)
{
    /* The panel's axes cover the screen one to one. */
    if(request == EVIOCGABS(ABS_X) || request == EVIOCGABS(ABS_MT_POSITION_X) ||
       request == EVIOCGABS(ABS_Y) || request == EVIOCGABS(ABS_MT_POSITION_Y)) {
        struct input_absinfo * a = arg;
        const int y = request == EVIOCGABS(ABS_Y) || request == EVIOCGABS(ABS_MT_POSITION_Y);
        memset(a, 0, sizeof(*a));
        a->maximum = (y ? FAKE_PANEL_H : FAKE_PANEL_W) - 1;
        return 0;
    }
    return -2;
}

int ioctl(int fd, unsigned long request, ...)
{
    va_list ap;
    va_start(ap, request);
    void * arg = va_arg(ap, void *);
    va_end(ap);
    struct stat st;
    if(fstat(fd, &st) == 0) {
        int r = -2;
        if(S_ISREG(st.st_mode)) r = frame_buffer_ioctl(fd, request, arg);
        else if(S_ISFIFO(st.st_mode)) r = touch_ioctl(request, arg);
        if(r != -2) return r;
    }
    return next_ioctl(fd, request, arg);
}
