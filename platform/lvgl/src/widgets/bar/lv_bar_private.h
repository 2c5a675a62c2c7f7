/**
 * @file lv_bar_private.h
 * Instance data of the bar widget, and its indicator for the slider.
 */
#ifndef LV_BAR_PRIVATE_H
#define LV_BAR_PRIVATE_H

#include "lv_bar.h"
#include "../../core/lv_obj_private.h"

#ifdef __cplusplus
extern "C" {
#endif

/* anim_state of an indicator end moving from anim_start to anim_end */
#define LV_BAR_ANIM_STATE_START 0
#define LV_BAR_ANIM_STATE_END 256
#define LV_BAR_ANIM_STATE_INV -1 /**< not moving */

/** One end of the indicator on its way to a new value. */
struct _lv_bar_anim_t {
    lv_obj_t * bar;
    int32_t anim_start;
    int32_t anim_end;
    int32_t anim_state; /**< LV_BAR_ANIM_STATE_START .. _END, or _INV */
};

struct _lv_bar_t {
    lv_obj_t obj;
    int32_t cur_value;
    int32_t min_value;
    int32_t max_value;
    int32_t start_value;  /**< start of the indicator in range mode */
    lv_bar_mode_t mode : 2;
    lv_bar_orientation_t orientation : 2;
    lv_bar_anim_t cur_value_anim;
    lv_bar_anim_t start_value_anim;
};

/** true when the bar runs vertically */
bool lv_bar_is_vertical(lv_obj_t * obj);
/** The indicator: the background inside its paddings, from the start value to the current value. */
void lv_bar_get_indic_area(lv_obj_t * obj, lv_area_t * indic);

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_BAR_PRIVATE_H*/
