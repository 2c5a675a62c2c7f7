/**
 * @file lv_switch.h
 * Switch: an on/off toggle; a click toggles the checked state and sends
 * VALUE_CHANGED.
 */
#ifndef LV_SWITCH_H
#define LV_SWITCH_H

#ifdef __cplusplus
extern "C" {
#endif

#include "../../core/lv_obj.h"

typedef struct _lv_switch_t lv_switch_t;

extern const lv_obj_class_t lv_switch_class;

lv_obj_t * lv_switch_create(lv_obj_t * parent);

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_SWITCH_H*/
