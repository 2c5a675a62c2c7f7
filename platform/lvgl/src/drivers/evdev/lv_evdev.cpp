/**
 * @file lv_evdev.cpp
 * evdev pointer input from an event device or a FIFO of input_event records.
 * Each reading applies everything queued and reports the last state.
 */
#include "../../lv_internal.h"

#include <errno.h>
#include <new>
#include <fcntl.h>
#include <linux/input.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct Evdev {
    int fd = -1;
    bool is_fifo = false;
    char path[256] = {0};
    int32_t x = 0, y = 0; /* raw position */
    lv_indev_state_t state = LV_INDEV_STATE_RELEASED;
    bool swap_axes = false;
    // Set when min and max hold a usable range, from the device or from the caller; otherwise raw
    // values are taken as pixels.
    bool calibrated = false;
    int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

Evdev * drv(lv_indev_t * indev)
{
    return static_cast<Evdev *>(lv_indev_get_driver_data(indev));
}

void open_device(Evdev * d)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer, and read_cb would stall LVGL
    // whenever no event is queued.
    d->fd = open(d->path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if(d->fd < 0) {
        LV_LOG_ERROR("cannot open the input device %s: %s", d->path, strerror(errno));
        return;
    }
    struct stat st;
    d->is_fifo = fstat(d->fd, &st) == 0 && S_ISFIFO(st.st_mode);
    if(d->is_fifo || d->calibrated) return;
    struct input_absinfo ax, ay;
    bool okx = ioctl(d->fd, EVIOCGABS(ABS_MT_POSITION_X), &ax) == 0 && ax.maximum > ax.minimum;
    bool oky = ioctl(d->fd, EVIOCGABS(ABS_MT_POSITION_Y), &ay) == 0 && ay.maximum > ay.minimum;
    // Both multi-touch axes must have a real range, or both are replaced by the single-touch pair,
    // so the two kinds are never mixed.
    if(!okx || !oky) {
        okx = ioctl(d->fd, EVIOCGABS(ABS_X), &ax) == 0 && ax.maximum > ax.minimum;
        oky = ioctl(d->fd, EVIOCGABS(ABS_Y), &ay) == 0 && ay.maximum > ay.minimum;
    }
    if(okx && oky) {
        d->min_x = ax.minimum;
        d->max_x = ax.maximum;
        d->min_y = ay.minimum;
        d->max_y = ay.maximum;
        d->calibrated = true;
    }
}

/* Relative motion adds up with saturation: a stream of huge steps stays at
 * the ends of the range instead of overflowing. */
int32_t add_saturated(int32_t a, int32_t b)
{
    // The sum is made in 64 bits, where it cannot overflow: 2147483640 + 10 is 2147483650, which
    // is returned as 2147483647.
    const int64_t sum = static_cast<int64_t>(a) + b;
    if(sum > INT32_MAX) return INT32_MAX;
    if(sum < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(sum);
}

int32_t map_axis(int32_t v, int32_t mn, int32_t mx, int32_t res)
{
    // An empty range cannot be scaled, so the value passes through unchanged.
    if(mx == mn) return v;
    // The last pixel is res - 1: with a raw range of 0 to 4095 and 800 pixels, 0 maps to 0 and
    // 4095 to 799.
    return lv_map(v, mn, mx, 0, res - 1);
}

/* Every record queued is applied as it comes, and the reading reports the
 * state they leave: a press and its release read together leave the pointer
 * released (the press is never seen), as with a panel read only now and then.
 * Writers that want each touch seen wait for the FIFO to drain between them. */
void read_cb(lv_indev_t * indev, lv_indev_data_t * data)
{
    Evdev * d = drv(indev);
    struct input_event in;
    while(d->fd >= 0) {
        ssize_t n = read(d->fd, &in, sizeof(in));
        if(n != static_cast<ssize_t>(sizeof(in))) {
            if(n < 0 && errno == EINTR) continue;
            break; /* no data now, or the writer of a FIFO is gone */
        }
        if(in.type == EV_REL) {
            if(in.code == REL_X) d->x = add_saturated(d->x, in.value);
            else if(in.code == REL_Y) d->y = add_saturated(d->y, in.value);
        }
        else if(in.type == EV_ABS) {
            if(in.code == ABS_X || in.code == ABS_MT_POSITION_X) d->x = in.value;
            else if(in.code == ABS_Y || in.code == ABS_MT_POSITION_Y) d->y = in.value;
            else if(in.code == ABS_MT_TRACKING_ID) d->state = in.value >= 0 ? LV_INDEV_STATE_PRESSED : LV_INDEV_STATE_RELEASED;
        }
        else if(in.type == EV_KEY) {
            if(in.code == BTN_TOUCH || in.code == BTN_MOUSE)
                d->state = in.value ? LV_INDEV_STATE_PRESSED : LV_INDEV_STATE_RELEASED;
        }
    }
    int32_t x = d->swap_axes ? d->y : d->x;
    int32_t y = d->swap_axes ? d->x : d->y;
    lv_display_t * disp = lv_indev_get_display(indev);
    if(disp) {
        /* onto the display, and never off it */
        int32_t w = lv_display_get_horizontal_resolution(disp);
        int32_t h = lv_display_get_vertical_resolution(disp);
        if(d->calibrated) {
            x = map_axis(x, d->min_x, d->max_x, w);
            y = map_axis(y, d->min_y, d->max_y, h);
        }
        x = LV_CLAMP(0, x, w - 1);
        y = LV_CLAMP(0, y, h - 1);
    }
    data->point.x = x;
    data->point.y = y;
    data->state = d->state;
}

void delete_cb(lv_event_t * e)
{
    lv_indev_t * indev = static_cast<lv_indev_t *>(lv_event_get_current_target(e));
    Evdev * d = drv(indev);
    if(d == nullptr) return;
    if(d->fd >= 0) close(d->fd);
    d->~Evdev();
    lv_free(d);
    // Cleared so that the setters, which test for null, do nothing from here on.
    lv_indev_set_driver_data(indev, nullptr);
}
} // namespace

lv_indev_t * lv_evdev_create(lv_indev_type_t indev_type, const char * dev_path)
{
    if(dev_path == nullptr) return nullptr;
    void * mem = lv_malloc_zeroed(sizeof(Evdev));
    LV_ASSERT_MALLOC(mem);
    if(mem == nullptr) return nullptr;
    // The constructor is needed on top of the zeroed memory, because fd must start at -1 and zero
    // is a valid descriptor.
    Evdev * d = new(mem) Evdev();
    // Paths longer than 255 characters are cut to fit.
    lv_strlcpy(d->path, dev_path, sizeof(d->path));
    // A failed open does not fail creation: the input device is still returned and reports
    // released at 0, 0.
    open_device(d);
    lv_indev_t * indev = lv_indev_create();
    if(indev == nullptr) {
        if(d->fd >= 0) close(d->fd);
        lv_free(d);
        return nullptr;
    }
    lv_indev_set_type(indev, indev_type);
    // read_cb depends on this pointer, so it is stored before the callback is installed.
    lv_indev_set_driver_data(indev, d);
    lv_indev_set_read_cb(indev, read_cb);
    lv_indev_add_event_cb(indev, delete_cb, LV_EVENT_DELETE, nullptr);
    return indev;
}

void lv_evdev_set_swap_axes(lv_indev_t * indev, bool swap_axes)
{
    Evdev * d = drv(indev);
    if(d) d->swap_axes = swap_axes;
}

void lv_evdev_set_calibration(lv_indev_t * indev, int min_x, int min_y, int max_x, int max_y)
{
    Evdev * d = drv(indev);
    if(d == nullptr) return;
    d->min_x = min_x;
    d->min_y = min_y;
    d->max_x = max_x;
    d->max_y = max_y;
    d->calibrated = true;
}

void lv_evdev_delete(lv_indev_t * indev)
{
    // Deletion raises LV_EVENT_DELETE, whose handler delete_cb closes the descriptor and frees the
    // driver data.
    lv_indev_delete(indev);
}
