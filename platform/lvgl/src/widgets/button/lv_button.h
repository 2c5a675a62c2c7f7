/**
 * @file lv_button.h
 * Buttons: base objects that size to their content and do not scroll.
 */
#ifndef LV_BUTTON_H
#define LV_BUTTON_H

#include "../../core/lv_obj.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _lv_button_t lv_button_t;

extern const lv_obj_class_t lv_button_class;

lv_obj_t * lv_button_create(lv_obj_t * parent);
#define lv_btn_create lv_button_create

#ifdef __cplusplus
}
#endif

#endif /* LV_BUTTON_H */
