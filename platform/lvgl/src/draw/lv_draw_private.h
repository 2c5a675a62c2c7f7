/**
 * @file lv_draw_private.h
 * Drawing between the modules of the library: layers and the parts of a rectangle.
 */
#ifndef LV_DRAW_PRIVATE_H
#define LV_DRAW_PRIVATE_H

#include "lv_draw.h"
#include "lv_draw_rect.h"

#ifdef __cplusplus
extern "C" {
#endif

void lv_layer_init(lv_layer_t * layer);
void lv_layer_reset(lv_layer_t * layer);
void lv_draw_fill(lv_layer_t * layer, const lv_draw_fill_dsc_t * dsc, const lv_area_t * coords);
/** The fill clipped to the rounded rectangle holder (with holder_radius); unclipped without one. */
void lv_draw_fill_in(lv_layer_t * layer, const lv_draw_fill_dsc_t * dsc, const lv_area_t * coords,
                     const lv_area_t * holder, int32_t holder_radius);
/** Only the background of a rectangle, clipped to the rounded rectangle holder. */
void lv_draw_rect_bg_in(lv_layer_t * layer, const lv_draw_rect_dsc_t * dsc, const lv_area_t * coords,
                        const lv_area_t * holder, int32_t holder_radius);
void lv_draw_border(lv_layer_t * layer, const lv_draw_border_dsc_t * dsc, const lv_area_t * coords);
void lv_draw_box_shadow(lv_layer_t * layer, const lv_draw_box_shadow_dsc_t * dsc, const lv_area_t * coords);
/** Area covered by an image of size w x h transformed about pivot. */
void lv_image_buf_get_transformed_area(lv_area_t * res, int32_t w, int32_t h, int32_t angle, uint16_t scale_x,
                                       uint16_t scale_y, const lv_point_t * pivot);

#ifdef __cplusplus
}
#endif

#endif /* LV_DRAW_PRIVATE_H */
