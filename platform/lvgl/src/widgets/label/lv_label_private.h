/**
 * @file lv_label_private.h
 * Instance data of the label widget.
 */
#ifndef LV_LABEL_PRIVATE_H
#define LV_LABEL_PRIVATE_H

#include "lv_label.h"
#include "../../core/lv_obj_private.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Extends lv_obj_t, which must stay first because the label code casts between both pointer types,
   with the text, its ownership, the selection and a cached size. */
struct _lv_label_t {
    lv_obj_t obj;
    char * text;
    uint32_t sel_start;
    uint32_t sel_end;
    lv_point_t size_cache;
    lv_label_long_mode_t long_mode : 3;
    uint8_t static_txt : 1;
    uint8_t invalid_size_cache : 1;
};

#ifdef __cplusplus
}
#endif

#endif /* LV_LABEL_PRIVATE_H */
