/**
 * @file lv_button_private.h
 * Instance data of the button widget.
 */
#ifndef LV_BUTTON_PRIVATE_H
#define LV_BUTTON_PRIVATE_H

#include "lv_button.h"
#include "../../core/lv_obj_private.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _lv_button_t {
    lv_obj_t obj;
};

#ifdef __cplusplus
}
#endif

#endif /* LV_BUTTON_PRIVATE_H */
