/**
 * @file lv_slider_private.h
 * Instance data of the slider widget.
 */
#ifndef LV_SLIDER_PRIVATE_H
#define LV_SLIDER_PRIVATE_H

#include "lv_slider.h"
#include "../../core/lv_obj_private.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _lv_slider_t {
    lv_obj_t obj;
    int32_t cur_value;
    int32_t left_value;  /**< start of the indicator in range mode */
    int32_t min_value;
    int32_t max_value;
    lv_point_t pressed_point;  /**< where the press began */
    lv_slider_mode_t mode : 2;
    uint32_t dragging : 1;
};

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_SLIDER_PRIVATE_H*/
