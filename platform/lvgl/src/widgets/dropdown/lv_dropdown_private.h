/**
 * @file lv_dropdown_private.h
 * Instance data of the drop-down list.
 */
#ifndef LV_DROPDOWN_PRIVATE_H
#define LV_DROPDOWN_PRIVATE_H

#include "lv_dropdown.h"
#include "../../core/lv_obj_private.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _lv_dropdown_t {
    lv_obj_t obj;
    lv_obj_t * list;          /**< the list of options, hidden while closed */
    const char * text;        /**< fixed text shown instead of the option */
    const void * symbol;      /**< arrow drawn at the right */
    char * options;
    uint32_t option_cnt;
    uint32_t sel_opt_id;
    uint32_t sel_opt_id_orig;  /**< the selection when the list was opened */
    uint32_t pr_opt_id;        /**< the pressed option in the open list */
    lv_dir_t dir : 4;
    uint8_t static_txt : 1;
    uint8_t selected_highlight : 1;
};

typedef struct {
    lv_obj_t obj;
    lv_obj_t * dropdown;
} lv_dropdown_list_t;

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_DROPDOWN_PRIVATE_H*/
