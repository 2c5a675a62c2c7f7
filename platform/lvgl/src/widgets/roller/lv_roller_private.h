/**
 * @file lv_roller_private.h
 * Instance data of the roller widget.
 */
#ifndef LV_ROLLER_PRIVATE_H
#define LV_ROLLER_PRIVATE_H

#include "lv_roller.h"
#include "../../core/lv_obj_private.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _lv_roller_t {
    lv_obj_t obj;
    char * options;            /**< own copy; in infinite mode repeated inf_page_cnt times */
    uint32_t option_cnt;       /**< options in `options` (all copies) */
    uint32_t inf_page_cnt;     /**< copies of the options (1 in normal mode) */
    uint32_t sel_opt_id;       /**< index in `options` */
    int32_t drag_y;            /**< offset of the options from their place for the selected one,
                                    while dragged or moving to a new selection */
    lv_roller_mode_t mode : 1;
    uint32_t moved : 1;        /**< the press has moved the options */
};

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_ROLLER_PRIVATE_H*/
