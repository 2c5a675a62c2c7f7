/**
 * @file lv_slider.h
 * Slider: a bar with a knob that the user drags; vertical when the slider
 * is taller than wide.
 */
#ifndef LV_SLIDER_H
#define LV_SLIDER_H

#ifdef __cplusplus
extern "C" {
#endif

#include "../bar/lv_bar.h"

typedef enum {
    LV_SLIDER_MODE_NORMAL = LV_BAR_MODE_NORMAL,
    LV_SLIDER_MODE_SYMMETRICAL = LV_BAR_MODE_SYMMETRICAL,
    LV_SLIDER_MODE_RANGE = LV_BAR_MODE_RANGE,
} lv_slider_mode_t;

typedef struct _lv_slider_t lv_slider_t;

extern const lv_obj_class_t lv_slider_class;

lv_obj_t * lv_slider_create(lv_obj_t * parent);

/** Set the value (clamped to the range); sends no event. */
void lv_slider_set_value(lv_obj_t * obj, int32_t value, lv_anim_enable_t anim);
void lv_slider_set_left_value(lv_obj_t * obj, int32_t value, lv_anim_enable_t anim);
/** Set the range; the value is clamped into it. */
void lv_slider_set_range(lv_obj_t * obj, int32_t min, int32_t max);
void lv_slider_set_mode(lv_obj_t * obj, lv_slider_mode_t mode);

int32_t lv_slider_get_value(const lv_obj_t * obj);
int32_t lv_slider_get_left_value(const lv_obj_t * obj);
int32_t lv_slider_get_min_value(const lv_obj_t * obj);
int32_t lv_slider_get_max_value(const lv_obj_t * obj);
lv_slider_mode_t lv_slider_get_mode(lv_obj_t * slider);
/** true while the user drags the knob */
bool lv_slider_is_dragged(const lv_obj_t * obj);

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_SLIDER_H*/
