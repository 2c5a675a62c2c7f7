/**
 * @file lv_bar.h
 * Bar: a value in a range shown as an indicator inside the background;
 * vertical when taller than wide (or as its orientation says).
 */
#ifndef LV_BAR_H
#define LV_BAR_H

#ifdef __cplusplus
extern "C" {
#endif

#include "../../core/lv_obj.h"

typedef enum {
    LV_BAR_MODE_NORMAL,
    LV_BAR_MODE_SYMMETRICAL,
    LV_BAR_MODE_RANGE,
} lv_bar_mode_t;

typedef enum {
    LV_BAR_ORIENTATION_AUTO,
    LV_BAR_ORIENTATION_HORIZONTAL,
    LV_BAR_ORIENTATION_VERTICAL,
} lv_bar_orientation_t;

typedef struct _lv_bar_t lv_bar_t;
typedef struct _lv_bar_anim_t lv_bar_anim_t;

extern const lv_obj_class_t lv_bar_class;

lv_obj_t * lv_bar_create(lv_obj_t * parent);

/** Set the value (clamped to the range; in range mode not below the start value); sends no event. */
void lv_bar_set_value(lv_obj_t * obj, int32_t value, lv_anim_enable_t anim);
/** The start of the indicator, in range mode only. */
void lv_bar_set_start_value(lv_obj_t * obj, int32_t start_value, lv_anim_enable_t anim);
/** Set the range; the values are clamped into it. */
void lv_bar_set_range(lv_obj_t * obj, int32_t min, int32_t max);
void lv_bar_set_mode(lv_obj_t * obj, lv_bar_mode_t mode);
void lv_bar_set_orientation(lv_obj_t * obj, lv_bar_orientation_t orientation);

int32_t lv_bar_get_value(const lv_obj_t * obj);
int32_t lv_bar_get_start_value(const lv_obj_t * obj);
int32_t lv_bar_get_min_value(const lv_obj_t * obj);
int32_t lv_bar_get_max_value(const lv_obj_t * obj);
lv_bar_mode_t lv_bar_get_mode(lv_obj_t * obj);
lv_bar_orientation_t lv_bar_get_orientation(lv_obj_t * obj);
/** true in symmetrical mode with a range around zero */
bool lv_bar_is_symmetrical(lv_obj_t * obj);

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_BAR_H*/
