/**
 * @file lv_evdev.h
 * Linux evdev input. Reads `struct input_event` records from an event device
 * or a FIFO: absolute and multi-touch positions, the touch key (or left mouse
 * button) and relative motion, applied at each sync report, kept on the
 * display. The device is the path given.
 */
#ifndef LV_EVDEV_H
#define LV_EVDEV_H

#include "../../indev/lv_indev.h"

#ifdef __cplusplus
extern "C" {
#endif

lv_indev_t * lv_evdev_create(lv_indev_type_t indev_type, const char * dev_path);
void lv_evdev_set_swap_axes(lv_indev_t * indev, bool swap_axes);
/** Map raw coordinates min..max to the display; without it a device's own axis range is used, a FIFO's values are pixels. */
void lv_evdev_set_calibration(lv_indev_t * indev, int min_x, int min_y, int max_x, int max_y);
void lv_evdev_delete(lv_indev_t * indev);

#ifdef __cplusplus
}
#endif

#endif /* LV_EVDEV_H */
