/**
 * @file lv_msgbox_private.h
 * Instance data of the message box.
 */
#ifndef LV_MSGBOX_PRIVATE_H
#define LV_MSGBOX_PRIVATE_H

#include "lv_msgbox.h"
#include "../../core/lv_obj_private.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _lv_msgbox_t {
    lv_obj_t obj;
    lv_obj_t * header;
    lv_obj_t * content;
    lv_obj_t * footer;
    lv_obj_t * title;
};

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_MSGBOX_PRIVATE_H*/
