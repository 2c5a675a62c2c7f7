/**
 * @file lv_indev.h
 * Input devices. A pointer device is read by its timer (LV_DEF_REFR_PERIOD);
 * each reading moves its state machine:
 *  - press on an object: PRESSED (the clickable object under the point, its
 *    non-clickable children passing the press to it), then PRESSING at each
 *    reading; with LV_OBJ_FLAG_PRESS_LOCK the object stays the pressed one
 *    when the point leaves it, otherwise PRESS_LOST and a new search;
 *  - after 400 ms without scrolling: LONG_PRESSED once, then
 *    LONG_PRESSED_REPEAT every 100 ms;
 *  - a drag of 10 px (scroll limit) towards a direction in which the object
 *    or a parent can scroll starts scrolling (SCROLL_BEGIN, SCROLL, ...);
 *  - otherwise movement faster than 3 px per reading summed beyond 50 px is a
 *    gesture: GESTURE goes to the pressed object or, through
 *    LV_OBJ_FLAG_GESTURE_BUBBLE, to its first parent without that flag (the
 *    screen); lv_indev_get_gesture_dir() tells the direction;
 *  - release: RELEASED, then, unless it was a scroll, SHORT_CLICKED (only
 *    without long press) and CLICKED (also after a long press).
 * lv_indev_wait_release() drops the current press: nothing more is sent for
 * it, not even RELEASED or CLICKED.
 */
#ifndef LV_INDEV_H
#define LV_INDEV_H

#include "../misc/lv_types.h"
#include "../misc/lv_area.h"
#include "../misc/lv_event.h"
#include "../misc/lv_timer.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    LV_INDEV_TYPE_NONE,
    LV_INDEV_TYPE_POINTER,
    LV_INDEV_TYPE_KEYPAD,
    LV_INDEV_TYPE_BUTTON,
    LV_INDEV_TYPE_ENCODER,
} lv_indev_type_t;

typedef enum {
    LV_INDEV_STATE_RELEASED = 0,
    LV_INDEV_STATE_PRESSED
} lv_indev_state_t;

typedef enum {
    LV_INDEV_MODE_NONE = 0,
    LV_INDEV_MODE_TIMER,
    LV_INDEV_MODE_EVENT,
} lv_indev_mode_t;

typedef struct {
    lv_point_t point;
    uint32_t key;
    uint32_t btn_id;
    int16_t enc_diff;
    lv_indev_state_t state;
    bool continue_reading; /**< read again at once (more data is waiting) */
} lv_indev_data_t;

typedef void (*lv_indev_read_cb_t)(lv_indev_t * indev, lv_indev_data_t * data);

lv_indev_t * lv_indev_create(void);
void lv_indev_delete(lv_indev_t * indev);
lv_indev_t * lv_indev_get_next(lv_indev_t * indev);
void lv_indev_read(lv_indev_t * indev);
void lv_indev_read_timer_cb(lv_timer_t * timer);
void lv_indev_enable(lv_indev_t * indev, bool enable);
/** The input device being processed now (inside its events), else NULL. */
lv_indev_t * lv_indev_active(void);
void lv_indev_set_type(lv_indev_t * indev, lv_indev_type_t indev_type);
void lv_indev_set_read_cb(lv_indev_t * indev, lv_indev_read_cb_t read_cb);
void lv_indev_set_user_data(lv_indev_t * indev, void * user_data);
void lv_indev_set_driver_data(lv_indev_t * indev, void * driver_data);
lv_indev_read_cb_t lv_indev_get_read_cb(lv_indev_t * indev);
lv_indev_type_t lv_indev_get_type(const lv_indev_t * indev);
lv_indev_state_t lv_indev_get_state(const lv_indev_t * indev);
lv_group_t * lv_indev_get_group(const lv_indev_t * indev);
void lv_indev_set_group(lv_indev_t * indev, lv_group_t * group);
void lv_indev_set_display(lv_indev_t * indev, struct _lv_display_t * disp);
lv_display_t * lv_indev_get_display(const lv_indev_t * indev);
void * lv_indev_get_user_data(const lv_indev_t * indev);
void * lv_indev_get_driver_data(const lv_indev_t * indev);
void lv_indev_set_long_press_time(lv_indev_t * indev, uint16_t long_press_time);
void lv_indev_set_scroll_limit(lv_indev_t * indev, uint8_t scroll_limit);
void lv_indev_set_scroll_throw(lv_indev_t * indev, uint8_t scroll_throw);
void lv_indev_set_mode(lv_indev_t * indev, lv_indev_mode_t mode);
lv_indev_mode_t lv_indev_get_mode(lv_indev_t * indev);
/** Forget the pressed object (of every device when indev is NULL), or only if it is obj. */
void lv_indev_reset(lv_indev_t * indev, lv_obj_t * obj);
void lv_indev_stop_processing(lv_indev_t * indev);
void lv_indev_reset_long_press(lv_indev_t * indev);
void lv_indev_set_cursor(lv_indev_t * indev, lv_obj_t * cur_obj);
/** The last point read (display coordinates). */
void lv_indev_get_point(const lv_indev_t * indev, lv_point_t * point);
lv_dir_t lv_indev_get_gesture_dir(const lv_indev_t * indev);
uint32_t lv_indev_get_key(const lv_indev_t * indev);
lv_dir_t lv_indev_get_scroll_dir(const lv_indev_t * indev);
lv_obj_t * lv_indev_get_scroll_obj(const lv_indev_t * indev);
/** Movement of the point since the previous reading. */
void lv_indev_get_vect(const lv_indev_t * indev, lv_point_t * point);
void lv_indev_wait_release(lv_indev_t * indev);
lv_obj_t * lv_indev_get_active_obj(void);
lv_timer_t * lv_indev_get_read_timer(lv_indev_t * indev);
/** The topmost clickable object under a point, searching from obj down. */
lv_obj_t * lv_indev_search_obj(lv_obj_t * obj, lv_point_t * point);
void lv_indev_add_event_cb(lv_indev_t * indev, lv_event_cb_t event_cb, lv_event_code_t filter, void * user_data);
bool lv_indev_get_press_moved(const lv_indev_t * indev);

#ifdef __cplusplus
}
#endif

#endif /* LV_INDEV_H */
