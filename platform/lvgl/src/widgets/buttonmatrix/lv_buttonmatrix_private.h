/**
 * @file lv_buttonmatrix_private.h
 * Instance data of the buttonmatrix widget.
 */
#ifndef LV_BUTTONMATRIX_PRIVATE_H
#define LV_BUTTONMATRIX_PRIVATE_H

#include "lv_buttonmatrix.h"
#include "../../core/lv_obj_private.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _lv_buttonmatrix_t {
    lv_obj_t obj;
    const char * const * map_p;         /**< the map given by the user (not copied) */
    lv_area_t * button_areas;           /**< button areas, relative to the object's content area */
    lv_buttonmatrix_ctrl_t * ctrl_bits; /**< control flags per button */
    uint32_t btn_cnt;
    uint32_t row_cnt;
    uint32_t btn_id_sel;                /**< selected (pressed) button or LV_BUTTONMATRIX_BUTTON_NONE */
    uint32_t one_check : 1;
};

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_BUTTONMATRIX_PRIVATE_H*/
