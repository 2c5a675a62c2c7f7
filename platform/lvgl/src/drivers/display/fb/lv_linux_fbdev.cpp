/**
 * @file lv_linux_fbdev.cpp
 * Frame-buffer display. A character device is mapped and written in place
 * (RGB565 or 32-bit pixels, its own geometry); a regular file is taken as a
 * raw 320 x 240 RGB565 frame and rewritten after each refresh.
 */
#include "../../../lv_internal.h"

#include <errno.h>
#include <new>
#include <fcntl.h>
#include <linux/fb.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {
/* The driver's tick: milliseconds of the monotonic clock. */
uint32_t tick_get_cb()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint32_t>(static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u);
}

// A file frame has rows of 320 * 2 = 640 bytes and is 640 * 240 = 153600 bytes long.
constexpr int32_t kFileW = 320;
constexpr int32_t kFileH = 240;

// Per-display state, held as the display's driver data and released by delete_cb(). fd is -1 while
// nothing is bound, and fbp is set only while a device is mapped, so a frame file leaves it null.
struct Fbdev {
    int fd = -1;
    bool is_file = false;
    uint8_t * fbp = nullptr;
    // Length of the mapping: munmap() needs it, and flush_cb() uses it as the limit for its
    // writes.
    size_t fb_size = 0;
    uint32_t line_length = 0;
    uint32_t bpp = 16;
    // Position of the visible screen inside the device's memory, read once when the device is
    // bound.
    uint32_t xoffset = 0, yoffset = 0;
    // Whole RGB565 frame that LVGL draws into, whatever depth the device has; flush_cb() converts
    // on the way out.
    uint8_t * draw_mem = nullptr;
    bool force_refresh = false;
};

Fbdev * drv(lv_display_t * disp)
{
    return static_cast<Fbdev *>(lv_display_get_driver_data(disp));
}

void write_file(Fbdev * d, lv_display_t * disp, const uint8_t * px)
{
    size_t size = static_cast<size_t>(disp->hor_res) * disp->ver_res * 2;
    size_t done = 0;
    // pwrite() may take fewer bytes than asked, so the loop goes on from there: if 100000 of
    // 153600 bytes are written, the next call writes 53600 at offset 100000. The explicit offset
    // makes each frame overwrite the previous one from byte 0.
    while(done < size) {
        ssize_t n = pwrite(d->fd, px + done, size - done, static_cast<off_t>(done));
        if(n < 0) {
            if(errno == EINTR) continue;
            LV_LOG_ERROR("writing the frame file failed: %s", strerror(errno));
            return;
        }
        done += static_cast<size_t>(n);
    }
}

void flush_cb(lv_display_t * disp, const lv_area_t * area, uint8_t * px_map)
{
    Fbdev * d = drv(disp);
    // Even with nothing to draw on, the flush has to be reported as done, because LVGL waits for
    // that before it reuses the buffer.
    if(d == nullptr || d->fd < 0) {
        lv_display_flush_ready(disp);
        return;
    }
    if(d->is_file) {
        // In direct mode px_map is the whole frame, so one write after the last area covers all
        // areas of the refresh.
        if(lv_display_flush_is_last(disp)) write_file(d, disp, px_map);
        lv_display_flush_ready(disp);
        return;
    }
    /* Device: copy the area's rows from the frame buffer image into the mapped memory. */
    int32_t w = lv_area_get_width(area);
    // Source rows are a full display width apart, not an area width, since px_map starts at the
    // frame's top left pixel.
    uint32_t src_stride = static_cast<uint32_t>(disp->hor_res) * 2;
    for(int32_t y = area->y1; y <= area->y2; y++) {
        const uint16_t * src = reinterpret_cast<const uint16_t *>(px_map + y * src_stride) + area->x1;
        // With a line_length of 3200, 32 bits per pixel and no offsets, the pixel at x 10, y 2
        // lies at 2 * 3200 + 10 * 4 = 6440.
        size_t off = (y + d->yoffset) * d->line_length + (area->x1 + d->xoffset) * (d->bpp / 8);
        // A row that would run past the mapping ends the copy, as the rows below lie further on
        // still.
        if(off + static_cast<size_t>(w) * (d->bpp / 8) > d->fb_size) break;
        if(d->bpp == 16) {
            memcpy(d->fbp + off, src, static_cast<size_t>(w) * 2);
        }
        else if(d->bpp == 32) {
            uint32_t * dst = reinterpret_cast<uint32_t *>(d->fbp + off);
            for(int32_t x = 0; x < w; x++) {
                uint16_t c = src[x];
                uint32_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
                // The top bits of each channel are repeated in its low bits so that full scale
                // stays full: red 31 becomes 248 | 7 = 255, and red 16 becomes 128 | 4 = 132. The
                // top byte is set to opaque.
                dst[x] = 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
            }
        }
    }
    // Writing the unchanged mode back with the force flag makes the kernel driver apply it again,
    // once per refresh, after the last area is in place.
    if(d->force_refresh && lv_display_flush_is_last(disp)) {
        struct fb_var_screeninfo vinfo;
        if(ioctl(d->fd, FBIOGET_VSCREENINFO, &vinfo) == 0) {
            vinfo.activate |= FB_ACTIVATE_NOW | FB_ACTIVATE_FORCE;
            ioctl(d->fd, FBIOPUT_VSCREENINFO, &vinfo);
        }
    }
    lv_display_flush_ready(disp);
}

void delete_cb(lv_event_t * e)
{
    lv_display_t * disp = static_cast<lv_display_t *>(lv_event_get_current_target(e));
    Fbdev * d = drv(disp);
    if(d == nullptr) return;
    if(d->fbp) munmap(d->fbp, d->fb_size);
    if(d->fd >= 0) close(d->fd);
    lv_free(d->draw_mem);
    d->~Fbdev();
    lv_free(d);
    // With the pointer cleared, later calls find no driver state and return early.
    lv_display_set_driver_data(disp, nullptr);
}

void set_buffer(lv_display_t * disp, Fbdev * d)
{
    uint32_t size = static_cast<uint32_t>(disp->hor_res) * disp->ver_res * 2;
    lv_free(d->draw_mem);
    d->draw_mem = static_cast<uint8_t *>(lv_malloc_zeroed(size));
    if(d->draw_mem == nullptr) {
        LV_LOG_ERROR("no memory for the frame buffer");
        return;
    }
    // One full-size buffer in direct mode: areas are drawn at their final place in the frame,
    // which the row arithmetic in flush_cb() depends on.
    lv_display_set_buffers(disp, d->draw_mem, nullptr, size, LV_DISPLAY_RENDER_MODE_DIRECT);
}
} // namespace

lv_display_t * lv_linux_fbdev_create(void)
{
    /* as LVGL's driver does: its own tick source, replacing any set before */
    lv_tick_set_cb(tick_get_cb);
    // Provisional size; lv_linux_fbdev_set_file() replaces it and supplies the draw buffer.
    lv_display_t * disp = lv_display_create(800, 480);
    if(disp == nullptr) return nullptr;
    Fbdev * d = new(lv_malloc_zeroed(sizeof(Fbdev))) Fbdev();
    lv_display_set_driver_data(disp, d);
    lv_display_set_flush_cb(disp, flush_cb);
    lv_display_add_event_cb(disp, delete_cb, LV_EVENT_DELETE, nullptr);
    return disp;
}

void lv_linux_fbdev_set_file(lv_display_t * disp, const char * file)
{
    Fbdev * d = drv(disp);
    if(d == nullptr || file == nullptr) return;
    // An earlier binding is undone first, while fb_size still holds the length of the old mapping.
    if(d->fbp) {
        munmap(d->fbp, d->fb_size);
        d->fbp = nullptr;
    }
    if(d->fd >= 0) close(d->fd);
    d->fd = open(file, O_RDWR | O_CLOEXEC);
    if(d->fd < 0) {
        LV_LOG_ERROR("cannot open the frame buffer %s: %s", file, strerror(errno));
        return;
    }
    struct stat st;
    // Regular files are sorted out before the frame-buffer ioctls, which they do not answer.
    if(fstat(d->fd, &st) == 0 && S_ISREG(st.st_mode)) {
        d->is_file = true;
        d->bpp = 16;
        d->line_length = kFileW * 2;
        lv_display_set_resolution(disp, kFileW, kFileH);
        set_buffer(disp, d);
        LV_LOG_INFO("frame file %s, %dx%d RGB565", file, kFileW, kFileH);
        return;
    }
    struct fb_var_screeninfo vinfo;
    struct fb_fix_screeninfo finfo;
    if(ioctl(d->fd, FBIOGET_FSCREENINFO, &finfo) != 0 || ioctl(d->fd, FBIOGET_VSCREENINFO, &vinfo) != 0) {
        LV_LOG_ERROR("%s is neither a frame-buffer device nor a regular file", file);
        close(d->fd);
        d->fd = -1;
        return;
    }
    if(vinfo.bits_per_pixel != 16 && vinfo.bits_per_pixel != 32) {
        LV_LOG_ERROR("unsupported frame-buffer depth %u", vinfo.bits_per_pixel);
        close(d->fd);
        d->fd = -1;
        return;
    }
    d->is_file = false;
    d->bpp = vinfo.bits_per_pixel;
    d->line_length = finfo.line_length;
    d->xoffset = vinfo.xoffset;
    d->yoffset = vinfo.yoffset;
    // The whole video memory is mapped, not just the visible part, because the offsets can point
    // beyond the first screen.
    d->fb_size = finfo.smem_len;
    void * p = mmap(nullptr, d->fb_size, PROT_READ | PROT_WRITE, MAP_SHARED, d->fd, 0);
    if(p == MAP_FAILED) {
        LV_LOG_ERROR("cannot map the frame buffer: %s", strerror(errno));
        close(d->fd);
        d->fd = -1;
        return;
    }
    d->fbp = static_cast<uint8_t *>(p);
    const int32_t hor_res = static_cast<int32_t>(vinfo.xres);
    lv_display_set_resolution(disp, hor_res, static_cast<int32_t>(vinfo.yres));
    set_buffer(disp, d);
    /* A panel that knows its width in millimetres sets the dots per inch,
     * rounded up; one that reports 0 (or all ones: unknown) keeps the default. */
    const int32_t width_mm = static_cast<int32_t>(vinfo.width);
    // Dots per inch are hor_res * 25.4 / width_mm, kept in integers by scaling with 10. For 800
    // pixels on 154 mm: (203200 + 1539) / 1540 = 132, from an exact 131.9.
    if(width_mm > 0) lv_display_set_dpi(disp, (hor_res * 254 + width_mm * 10 - 1) / (width_mm * 10));
}

void lv_linux_fbdev_set_force_refresh(lv_display_t * disp, bool enabled)
{
    Fbdev * d = drv(disp);
    if(d) d->force_refresh = enabled;
}
