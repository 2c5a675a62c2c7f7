/**
 * @file lv_obj_private.h
 * The object struct. Widgets embed it as the first member of their own
 * instance struct and may read it; change it only through the lv_obj_ API.
 */
#ifndef LV_OBJ_PRIVATE_H
#define LV_OBJ_PRIVATE_H

#include "lv_obj.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Rarely used attributes, allocated on first need. */
typedef struct {
    lv_obj_t ** children;
    lv_group_t * group_p;
    lv_event_list_t event_list;
    lv_point_t scroll;          /**< current scroll offset (positive: content moved up/left) */
    int32_t ext_click_pad;
    int32_t ext_draw_size;
    uint16_t child_cnt;
    uint8_t scrollbar_mode : 2;
    uint8_t scroll_snap_x : 2;
    uint8_t scroll_snap_y : 2;
    uint8_t scroll_dir : 4;
    uint8_t layer_type : 2;
} lv_obj_spec_attr_t;

typedef struct {
    const lv_style_t * style;
    uint32_t selector : 24;
    uint32_t is_local : 1;
    uint32_t is_trans : 1;
} lv_obj_style_t;

struct _lv_obj_t {
    const lv_obj_class_t * class_p;
    lv_obj_t * parent;
    lv_obj_spec_attr_t * spec_attr;
    lv_obj_style_t * styles;
    void * user_data;
    lv_area_t coords;      /**< absolute area on the display, valid after the layout update */
    uint32_t flags; /* lv_obj_flag_t bits */
    lv_state_t state;
    uint16_t layout_inv : 1;
    uint16_t readjust_scroll_after_layout : 1;
    uint16_t scr_layout_inv : 1;
    uint16_t skip_trans : 1;
    uint16_t style_cnt : 6;
    uint16_t h_layout : 1;
    uint16_t w_layout : 1;
    uint16_t is_deleting : 1;
    /* internal */
    uint32_t magic;
};

/** Run the destructors of obj's classes, from its own class to the base. */
void lv_obj_destruct(lv_obj_t * obj);
int32_t lv_obj_get_ext_draw_size(const lv_obj_t * obj);

#ifdef __cplusplus
}
#endif

#endif /* LV_OBJ_PRIVATE_H */
