/**
 * @file lv_switch_private.h
 * Instance data of the switch widget.
 */
#ifndef LV_SWITCH_PRIVATE_H
#define LV_SWITCH_PRIVATE_H

#include "lv_switch.h"
#include "../../core/lv_obj_private.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _lv_switch_t {
    lv_obj_t obj;
};

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_SWITCH_PRIVATE_H*/
