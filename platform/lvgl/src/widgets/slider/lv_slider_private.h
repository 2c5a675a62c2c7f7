/**
 * @file lv_slider_private.h
 * Instance data of the slider widget.
 */
#ifndef LV_SLIDER_PRIVATE_H
#define LV_SLIDER_PRIVATE_H

#include "lv_slider.h"
#include "../bar/lv_bar_private.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _lv_slider_t {
    lv_bar_t bar;
    lv_point_t pressed_point;  /**< where the press began */
    uint32_t dragging : 1;
};

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_SLIDER_PRIVATE_H*/
