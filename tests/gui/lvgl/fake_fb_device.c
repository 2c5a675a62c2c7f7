#define _GNU_SOURCE
#include "fake_fb_device.h"

#include <linux/fb.h>
#include <stdarg.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "../../common/fake_panel.h"
#include "../../common/next_ioctl.h"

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
        fake_panel_fix_info(arg);
        return 0;
    }
    if(request == FBIOGET_VSCREENINFO && is_fake_device(fd)) {
        fake_panel_var_info(arg, width_mm);
        return 0;
    }
    return next_ioctl(fd, request, arg);
}
