/**
 * @file lv_indev_private.h
 * The input device struct, for drivers.
 */
#ifndef LV_INDEV_PRIVATE_H
#define LV_INDEV_PRIVATE_H

#include "lv_indev.h"
#include "../misc/lv_anim.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Holds the state of one input device between reads: how to read it, its press timing, its limits
   and its links to a display, a timer and a group. The nested pointer part keeps the points,
   objects and sums that a drag, a throw or a gesture builds up over several reads. */
struct _lv_indev_t {
    lv_indev_type_t type;
    lv_indev_read_cb_t read_cb;
    lv_indev_state_t state;
    lv_indev_mode_t mode;
    uint8_t long_pr_sent : 1;
    uint8_t reset_query : 1;
    uint8_t enabled : 1;
    uint8_t wait_until_release : 1;
    uint8_t stop_processing_query : 1;
    uint32_t pr_timestamp;
    uint32_t longpr_rep_timestamp;
    void * driver_data;
    void * user_data;
    lv_display_t * disp;
    lv_timer_t * read_timer;
    uint8_t scroll_limit;
    uint8_t scroll_throw;
    uint8_t gesture_min_velocity;
    uint8_t gesture_limit;
    uint16_t long_press_time;
    uint16_t long_press_repeat_time;
    struct {
        lv_point_t act_point;
        lv_point_t last_point;
        lv_point_t last_raw_point;
        lv_point_t vect;
        lv_point_t scroll_sum;
        lv_point_t scroll_throw_vect;
        lv_point_t scroll_throw_vect_ori;
        lv_obj_t * act_obj;
        lv_obj_t * last_obj;
        lv_obj_t * scroll_obj;
        lv_obj_t * last_pressed;
        lv_area_t scroll_area;
        lv_point_t gesture_sum;
        /* Four bits hold a combination of the four one-bit directions; a new direction flag would
           not fit. */
        lv_dir_t scroll_dir : 4;
        lv_dir_t gesture_dir : 4;
        uint8_t gesture_sent : 1;
        uint8_t press_moved : 1;
    } pointer;
    lv_anim_t * scroll_throw_anim;
    lv_group_t * group;
    lv_event_list_t event_list;
    /* The link lies in the device itself, so a device can be in one such list at a time. */
    lv_indev_t * next;
};

#ifdef __cplusplus
}
#endif

#endif /* LV_INDEV_PRIVATE_H */
