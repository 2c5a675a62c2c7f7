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

struct _lv_bar_t {
    lv_obj_t obj;
    int32_t cur_value;
    int32_t min_value;
    int32_t max_value;
    int32_t start_value;  /**< start of the indicator in range mode */
    lv_bar_mode_t mode : 2;
    lv_bar_orientation_t orientation : 2;
};

/** true when the bar runs vertically */
bool lv_bar_is_vertical(lv_obj_t * obj);
/** The indicator: the background inside its paddings, from the start value to the current value. */
void lv_bar_get_indic_area(lv_obj_t * obj, lv_area_t * indic);

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_BAR_PRIVATE_H*/
