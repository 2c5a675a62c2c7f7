/**
 * @file lv_canvas.h
 * Canvas: an image over a user buffer that can be drawn into through a
 * layer (lv_canvas_init_layer, lv_draw_..., lv_canvas_finish_layer).
 */
#ifndef LV_CANVAS_H
#define LV_CANVAS_H

#ifdef __cplusplus
extern "C" {
#endif

#include "../../core/lv_obj.h"
#include "../image/lv_image.h"
#include "../../draw/lv_draw_buf.h"

typedef struct _lv_canvas_t lv_canvas_t;

extern const lv_obj_class_t lv_canvas_class;

/** Bytes of a canvas buffer of w x h pixels of the given bits per pixel. */
#define LV_CANVAS_BUF_SIZE(w, h, bpp, stride) (((((w) * (bpp) + 7) >> 3) + (stride) - 1) / (stride) * (stride) * (h))

lv_obj_t * lv_canvas_create(lv_obj_t * parent);

/** Use `buf` (w x h pixels of cf, rows packed) as the canvas's pixels. */
void lv_canvas_set_buffer(lv_obj_t * obj, void * buf, int32_t w, int32_t h, lv_color_format_t cf);
void lv_canvas_set_draw_buf(lv_obj_t * obj, lv_draw_buf_t * draw_buf);
void lv_canvas_set_px(lv_obj_t * obj, int32_t x, int32_t y, lv_color_t color, lv_opa_t opa);

lv_draw_buf_t * lv_canvas_get_draw_buf(lv_obj_t * obj);
lv_color32_t lv_canvas_get_px(lv_obj_t * obj, int32_t x, int32_t y);
lv_image_dsc_t * lv_canvas_get_image(lv_obj_t * canvas);
const void * lv_canvas_get_buf(lv_obj_t * canvas);

/** Fill the whole canvas with a colour. */
void lv_canvas_fill_bg(lv_obj_t * obj, lv_color_t color, lv_opa_t opa);
/** Prepare a layer that draws into the canvas's buffer. */
void lv_canvas_init_layer(lv_obj_t * canvas, lv_layer_t * layer);
/** Finish the drawing of a layer made by lv_canvas_init_layer and show it. */
void lv_canvas_finish_layer(lv_obj_t * canvas, lv_layer_t * layer);

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_CANVAS_H*/
