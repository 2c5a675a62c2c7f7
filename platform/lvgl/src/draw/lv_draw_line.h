/**
 * @file lv_draw_line.h
 * Lines with a width and optional round ends.
 */
#ifndef LV_DRAW_LINE_H
#define LV_DRAW_LINE_H

#include "lv_draw.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    lv_draw_dsc_base_t base;
    lv_point_precise_t p1;
    lv_point_precise_t p2;
    lv_color_t color;
    int32_t width;
    int32_t dash_width;
    int32_t dash_gap;
    lv_opa_t opa;
    lv_blend_mode_t blend_mode : 2;
    uint8_t round_start : 1;
    uint8_t round_end : 1;
    uint8_t raw_end : 1;
} lv_draw_line_dsc_t;

/** Defaults: black, width 1, opaque, flat ends. */
void lv_draw_line_dsc_init(lv_draw_line_dsc_t * dsc);
lv_draw_line_dsc_t * lv_draw_task_get_line_dsc(lv_draw_task_t * task);
void lv_draw_line(lv_layer_t * layer, const lv_draw_line_dsc_t * dsc);

#ifdef __cplusplus
}
#endif

#endif /* LV_DRAW_LINE_H */
