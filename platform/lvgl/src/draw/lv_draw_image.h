/**
 * @file lv_draw_image.h
 * Image drawing, with rotation and scaling about a pivot.
 */
#ifndef LV_DRAW_IMAGE_H
#define LV_DRAW_IMAGE_H

#include "lv_draw.h"
#include "lv_image_dsc.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    lv_color_t alpha_color;
    const lv_color32_t * palette;
    uint32_t palette_size : 9;
} lv_draw_image_sup_t;

typedef struct _lv_draw_image_dsc_t {
    lv_draw_dsc_base_t base;
    const void * src;
    lv_image_header_t header;
    int32_t rotation;   /**< 0.1 degree units, clockwise */
    int32_t scale_x;    /**< 256 = 100 % */
    int32_t scale_y;
    int32_t skew_x;
    int32_t skew_y;
    lv_point_t pivot;   /**< relative to the image's top left corner */
    lv_color_t recolor;
    lv_opa_t recolor_opa;
    lv_opa_t opa;
    lv_blend_mode_t blend_mode : 4;
    uint16_t antialias : 1;
    uint16_t tile : 1;
    lv_draw_image_sup_t * sup;
    lv_area_t image_area;
    int32_t clip_radius;
    const lv_image_dsc_t * bitmap_mask_src;
} lv_draw_image_dsc_t;

void lv_draw_image_dsc_init(lv_draw_image_dsc_t * dsc);
lv_draw_image_dsc_t * lv_draw_task_get_image_dsc(lv_draw_task_t * task);
/** Draw the image dsc->src (an lv_image_dsc_t or lv_draw_buf_t) into coords (the untransformed image area). */
void lv_draw_image(lv_layer_t * layer, const lv_draw_image_dsc_t * dsc, const lv_area_t * coords);
/** Draw another layer's buffer (dsc->src is the lv_layer_t). */
void lv_draw_layer(lv_layer_t * layer, const lv_draw_image_dsc_t * dsc, const lv_area_t * coords);

#ifdef __cplusplus
}
#endif

#endif /* LV_DRAW_IMAGE_H */
