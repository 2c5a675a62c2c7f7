/**
 * @file lv_draw_arc.h
 * Arcs (ring sections).
 */
#ifndef LV_DRAW_ARC_H
#define LV_DRAW_ARC_H

#include "lv_draw.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    lv_draw_dsc_base_t base;
    lv_color_t color;
    /* Thickness, measured inwards from radius; the inner radius stops at 0. */
    int32_t width;
    lv_value_precise_t start_angle; /**< degrees, 0 is to the right, clockwise */
    /* A span of 360 or more draws a full ring; otherwise both angles wrap into 0 to 360, so 350 to
       10 crosses 0. */
    lv_value_precise_t end_angle;
    lv_point_t center;
    uint16_t radius;
    const void * img_src;
    lv_opa_t opa;
    uint8_t rounded : 1;
} lv_draw_arc_dsc_t;

void lv_draw_arc_dsc_init(lv_draw_arc_dsc_t * dsc);
lv_draw_arc_dsc_t * lv_draw_task_get_arc_dsc(lv_draw_task_t * task);
void lv_draw_arc(lv_layer_t * layer, const lv_draw_arc_dsc_t * dsc);

#ifdef __cplusplus
}
#endif

#endif /* LV_DRAW_ARC_H */
