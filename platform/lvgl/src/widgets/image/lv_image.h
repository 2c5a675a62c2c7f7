/**
 * @file lv_image.h
 * Images: an image descriptor (or a symbol text) drawn with rotation and
 * scaling about a pivot (the centre by default). The widget keeps the
 * image's size; the transformed picture may extend beyond it.
 */
#ifndef LV_IMAGE_H
#define LV_IMAGE_H

#include "../../core/lv_obj.h"
#include "../../draw/lv_image_dsc.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    LV_IMAGE_ALIGN_DEFAULT = 0,
    LV_IMAGE_ALIGN_TOP_LEFT,
    LV_IMAGE_ALIGN_TOP_MID,
    LV_IMAGE_ALIGN_TOP_RIGHT,
    LV_IMAGE_ALIGN_BOTTOM_LEFT,
    LV_IMAGE_ALIGN_BOTTOM_MID,
    LV_IMAGE_ALIGN_BOTTOM_RIGHT,
    LV_IMAGE_ALIGN_LEFT_MID,
    LV_IMAGE_ALIGN_RIGHT_MID,
    LV_IMAGE_ALIGN_CENTER,
    LV_IMAGE_ALIGN_AUTO_TRANSFORM,
    LV_IMAGE_ALIGN_STRETCH,
    LV_IMAGE_ALIGN_TILE,
} lv_image_align_t;

typedef struct _lv_image_t lv_image_t;

extern const lv_obj_class_t lv_image_class;

lv_obj_t * lv_image_create(lv_obj_t * parent);
/** An lv_image_dsc_t (or lv_draw_buf_t) pointer, or a symbol text; the source must stay valid. Setting the same descriptor again redraws it. */
void lv_image_set_src(lv_obj_t * obj, const void * src);
void lv_image_set_offset_x(lv_obj_t * obj, int32_t x);
void lv_image_set_offset_y(lv_obj_t * obj, int32_t y);
/** Rotation in 0.1 degree units, clockwise. */
void lv_image_set_rotation(lv_obj_t * obj, int32_t angle);
void lv_image_set_pivot(lv_obj_t * obj, int32_t x, int32_t y);
/** Scale, 256 = 100 %. */
void lv_image_set_scale(lv_obj_t * obj, uint32_t zoom);
void lv_image_set_scale_x(lv_obj_t * obj, uint32_t zoom);
void lv_image_set_scale_y(lv_obj_t * obj, uint32_t zoom);
void lv_image_set_blend_mode(lv_obj_t * obj, lv_blend_mode_t blend_mode);
void lv_image_set_antialias(lv_obj_t * obj, bool antialias);
void lv_image_set_inner_align(lv_obj_t * obj, lv_image_align_t align);
const void * lv_image_get_src(lv_obj_t * obj);
int32_t lv_image_get_offset_x(lv_obj_t * obj);
int32_t lv_image_get_offset_y(lv_obj_t * obj);
int32_t lv_image_get_rotation(lv_obj_t * obj);
void lv_image_get_pivot(lv_obj_t * obj, lv_point_t * pivot);
int32_t lv_image_get_scale(lv_obj_t * obj);
int32_t lv_image_get_scale_x(lv_obj_t * obj);
int32_t lv_image_get_scale_y(lv_obj_t * obj);
lv_blend_mode_t lv_image_get_blend_mode(lv_obj_t * obj);
bool lv_image_get_antialias(lv_obj_t * obj);
lv_image_align_t lv_image_get_inner_align(lv_obj_t * obj);
#define lv_img_create lv_image_create
#define lv_img_set_src lv_image_set_src

#ifdef __cplusplus
}
#endif

#endif /* LV_IMAGE_H */
