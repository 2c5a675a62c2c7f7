/**
 * @file lv_canvas.c
 */
#include "lv_canvas_private.h"
#include "../../../lvgl.h"
#include "../../draw/lv_draw_private.h"

#include <string.h>

/* Gives an image widget a pixel buffer that can be written pixel by pixel, filled, or drawn into
   through a layer. The functions all work on the current draw_buf, which is either the built-in
   descriptor wrapped around raw memory or a draw buffer supplied by the caller. One of the two
   setters has to run first; until then pixel writes and fills do nothing and reads give zero.
   Changes to pixels are followed by an invalidation so that the image is drawn again. */
#define MY_CLASS (&lv_canvas_class)

static void lv_canvas_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj);

/* Derives from the image class, so showing the buffer is left to the image widget, with the buffer
   as its source. */
const lv_obj_class_t lv_canvas_class = {
    .constructor_cb = lv_canvas_constructor,
    .instance_size = sizeof(lv_canvas_t),
    .base_class = &lv_image_class,
    .name = "canvas",
};

static void lv_canvas_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_canvas_t * canvas = (lv_canvas_t *)obj;
    /* NULL marks a canvas without a buffer; the accessors below test for it. */
    canvas->draw_buf = NULL;
    memset(&canvas->static_buf, 0, sizeof(canvas->static_buf));
}

lv_obj_t * lv_canvas_create(lv_obj_t * parent)
{
    lv_obj_t * obj = lv_obj_class_create_obj(MY_CLASS, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

/* Wraps the caller's memory without copying it, so buf must outlive its use by the canvas and hold
   stride * h bytes. Calling it again reuses the same descriptor. */
void lv_canvas_set_buffer(lv_obj_t * obj, void * buf, int32_t w, int32_t h, lv_color_format_t cf)
{
    lv_canvas_t * canvas = (lv_canvas_t *)obj;
    uint32_t stride = lv_draw_buf_width_to_stride((uint32_t)w, cf);
    lv_draw_buf_init(&canvas->static_buf, (uint32_t)w, (uint32_t)h, cf, stride, buf, stride * (uint32_t)h);
    lv_draw_buf_set_flag(&canvas->static_buf, LV_IMAGE_FLAGS_MODIFIABLE);
    canvas->draw_buf = &canvas->static_buf;
    lv_image_set_src(obj, canvas->draw_buf);
    lv_obj_invalidate(obj);
}

void lv_canvas_set_draw_buf(lv_obj_t * obj, lv_draw_buf_t * draw_buf)
{
    lv_canvas_t * canvas = (lv_canvas_t *)obj;
    /* Only the pointer is stored, so the draw buffer must stay valid while the canvas uses it. */
    canvas->draw_buf = draw_buf;
    lv_image_set_src(obj, draw_buf);
    lv_obj_invalidate(obj);
}

lv_draw_buf_t * lv_canvas_get_draw_buf(lv_obj_t * obj)
{
    return ((lv_canvas_t *)obj)->draw_buf;
}

lv_image_dsc_t * lv_canvas_get_image(lv_obj_t * obj)
{
    /* A cast, not a copy: the result refers to the live draw buffer and is NULL when none is set. */
    return (lv_image_dsc_t *)((lv_canvas_t *)obj)->draw_buf;
}

const void * lv_canvas_get_buf(lv_obj_t * obj)
{
    lv_draw_buf_t * b = ((lv_canvas_t *)obj)->draw_buf;
    return b ? b->data : NULL;
}

static uint16_t to_rgb565(lv_color_t c)
{
    /* Keeps the top 5, 6 and 5 bits. Red 255, green 128, blue 0 gives 31 << 11 plus 32 << 5, which
       is 0xFC00. */
    return (uint16_t)(((c.red >> 3) << 11) | ((c.green >> 2) << 5) | (c.blue >> 3));
}

/* Linear blend per channel, where opa 255 gives fg and 0 gives bg. With fg 200, bg 100 and opa 128
   the result is 38300 / 255 = 150. */
static lv_color_t mix(lv_color_t fg, lv_color_t bg, lv_opa_t opa)
{
    lv_color_t r;
    r.red = (uint8_t)((fg.red * opa + bg.red * (255 - opa)) / 255);
    r.green = (uint8_t)((fg.green * opa + bg.green * (255 - opa)) / 255);
    r.blue = (uint8_t)((fg.blue * opa + bg.blue * (255 - opa)) / 255);
    return r;
}

void lv_canvas_set_px(lv_obj_t * obj, int32_t x, int32_t y, lv_color_t color, lv_opa_t opa)
{
    lv_draw_buf_t * b = lv_canvas_get_draw_buf(obj);
    /* Coordinates outside the buffer are ignored, so callers may draw past the edges without
       clipping. The signs are tested before the casts to unsigned. */
    if(b == NULL || x < 0 || y < 0 || x >= (int32_t)b->header.w || y >= (int32_t)b->header.h) return;
    uint8_t * p = lv_draw_buf_goto_xy(b, (uint32_t)x, (uint32_t)y);
    switch(b->header.cf) {
        case LV_COLOR_FORMAT_RGB565: {
                /* Pixels are stored low byte first, and are read and written bytewise for that
                   reason. */
                uint16_t px = (uint16_t)(p[0] | (p[1] << 8));
                lv_color_t old = lv_color_make((uint8_t)(((px >> 11) & 0x1F) << 3), (uint8_t)(((px >> 5) & 0x3F) << 2),
                                               (uint8_t)((px & 0x1F) << 3));
                /* Near full opacity the colour is stored directly; below that it is blended with
                   the pixel already there. */
                uint16_t v = to_rgb565(opa >= LV_OPA_MAX ? color : mix(color, old, opa));
                p[0] = (uint8_t)(v & 0xFF);
                p[1] = (uint8_t)(v >> 8);
                break;
            }
        case LV_COLOR_FORMAT_RGB888:
            p[0] = color.blue;
            p[1] = color.green;
            p[2] = color.red;
            break;
        case LV_COLOR_FORMAT_XRGB8888:
        case LV_COLOR_FORMAT_ARGB8888:
            p[0] = color.blue;
            p[1] = color.green;
            p[2] = color.red;
            /* ARGB8888 keeps the opacity as the pixel's alpha instead of blending; the spare byte
               of XRGB8888 is set to 0xFF. */
            p[3] = b->header.cf == LV_COLOR_FORMAT_ARGB8888 ? opa : 0xFF;
            break;
        default:
            break;
    }
    lv_obj_invalidate(obj);
}

lv_color32_t lv_canvas_get_px(lv_obj_t * obj, int32_t x, int32_t y)
{
    /* This zero value is also the answer for a missing buffer, a point outside it or a format not
       handled below. */
    lv_color32_t r = {0};
    lv_draw_buf_t * b = lv_canvas_get_draw_buf(obj);
    if(b == NULL || x < 0 || y < 0 || x >= (int32_t)b->header.w || y >= (int32_t)b->header.h) return r;
    const uint8_t * p = lv_draw_buf_goto_xy(b, (uint32_t)x, (uint32_t)y);
    switch(b->header.cf) {
        case LV_COLOR_FORMAT_RGB565: {
                uint16_t px = (uint16_t)(p[0] | (p[1] << 8));
                /* Scales 0..31 to the full 0..255 range, rounding down: 31 gives 255 and 16 gives
                   131. */
                r.red = (uint8_t)(((px >> 11) & 0x1F) * 255 / 31);
                r.green = (uint8_t)(((px >> 5) & 0x3F) * 255 / 63);
                r.blue = (uint8_t)((px & 0x1F) * 255 / 31);
                r.alpha = 0xFF;
                break;
            }
        case LV_COLOR_FORMAT_RGB888:
            r.blue = p[0];
            r.green = p[1];
            r.red = p[2];
            r.alpha = 0xFF;
            break;
        case LV_COLOR_FORMAT_XRGB8888:
        case LV_COLOR_FORMAT_ARGB8888:
            r.blue = p[0];
            r.green = p[1];
            r.red = p[2];
            /* Formats without alpha are reported as opaque. */
            r.alpha = b->header.cf == LV_COLOR_FORMAT_ARGB8888 ? p[3] : 0xFF;
            break;
        default:
            break;
    }
    return r;
}

void lv_canvas_fill_bg(lv_obj_t * obj, lv_color_t color, lv_opa_t opa)
{
    lv_draw_buf_t * b = lv_canvas_get_draw_buf(obj);
    if(b == NULL) return;
    /* An opaque RGB565 fill needs no old pixels, so the value is converted once and written
       straight into the rows. */
    if(b->header.cf == LV_COLOR_FORMAT_RGB565 && opa >= LV_OPA_MAX) {
        uint16_t v = to_rgb565(color);
        for(uint32_t y = 0; y < b->header.h; y++) {
            /* The address is looked up for each row because the stride may be larger than the
               width in bytes. */
            uint8_t * row = lv_draw_buf_goto_xy(b, 0, y);
            for(uint32_t x = 0; x < b->header.w; x++) {
                row[2 * x] = (uint8_t)(v & 0xFF);
                row[2 * x + 1] = (uint8_t)(v >> 8);
            }
        }
    }
    else {
        for(uint32_t y = 0; y < b->header.h; y++) {
            /* The per-pixel path follows the rules of lv_canvas_set_px, so a translucent RGB565
               fill blends with the existing content and repeating it strengthens the colour. */
            for(uint32_t x = 0; x < b->header.w; x++) lv_canvas_set_px(obj, (int32_t)x, (int32_t)y, color, opa);
        }
    }
    lv_obj_invalidate(obj);
}

void lv_canvas_init_layer(lv_obj_t * canvas, lv_layer_t * layer)
{
    lv_draw_buf_t * b = lv_canvas_get_draw_buf(canvas);
    /* Initialised before the buffer test, so the layer has defined contents even when the canvas
       has no buffer. */
    lv_layer_init(layer);
    if(b == NULL) return;
    /* Area corners are inclusive: a width of 100 gives x from 0 to 99. */
    lv_area_t area = {0, 0, (int32_t)b->header.w - 1, (int32_t)b->header.h - 1};
    /* The layer shares the canvas's buffer, so drawing goes directly into its pixels. */
    layer->draw_buf = b;
    layer->color_format = (lv_color_format_t)b->header.cf;
    layer->buf_area = area;
    /* Clips to the whole canvas, so drawing cannot go beyond the buffer. */
    layer->_clip_area = area;
}

/* Blocks until the layer's task list is empty. The layer and the buffer must stay valid until it
   returns, as pending tasks still use them. */
void lv_canvas_finish_layer(lv_obj_t * canvas, lv_layer_t * layer)
{
    /* wait for any queued task of this layer */
    while(layer->draw_task_head) {
        lv_draw_dispatch_wait_for_request();
        lv_draw_dispatch();
    }
    /* Comes after the loop so that the image is redrawn from finished pixels. */
    lv_obj_invalidate(canvas);
}
