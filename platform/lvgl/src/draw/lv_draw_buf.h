/**
 * @file lv_draw_buf.h
 * Draw buffers: pixel memory with an image header, drawn into by layers.
 */
#ifndef LV_DRAW_BUF_H
#define LV_DRAW_BUF_H

#include "lv_image_dsc.h"
#include "../misc/lv_area.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LV_DRAW_BUF_STRIDE_ALIGN 1
#define LV_DRAW_BUF_ALIGN 4
#define LV_STRIDE_AUTO 0

/* Bits are rounded up to whole bytes before the alignment step: 10 pixels of RGB565 give (160 + 7)
   / 8 = 20 bytes, 10 pixels of I1 give 17 / 8 = 2. */
#define LV_DRAW_BUF_STRIDE(w, cf) ((((w) * LV_COLOR_FORMAT_GET_BPP(cf) + 7) / 8 + (LV_DRAW_BUF_STRIDE_ALIGN)-1) & ~((LV_DRAW_BUF_STRIDE_ALIGN)-1))
/* The last factor is 3/2 for RGB565A8 and 2/2 otherwise, which makes room for the alpha plane
   behind the colours: 10 x 4 pixels take 20 * 4 * 3 / 2 = 120 bytes, 80 of colour and 40 of alpha. */
#define LV_DRAW_BUF_SIZE(w, h, cf) (LV_DRAW_BUF_STRIDE(w, cf) * (h) * ((cf) == LV_COLOR_FORMAT_RGB565A8 ? 3 : 2) / 2)
/* RGB565A8 counts as 16 bits because its alpha lies in a plane of its own, not in the pixel. A
   format missing from the list gives 0, and so a stride and a size of 0. */
#define LV_COLOR_FORMAT_GET_BPP(cf) ( \
    (cf) == LV_COLOR_FORMAT_I1 || (cf) == LV_COLOR_FORMAT_A1 ? 1 : \
    (cf) == LV_COLOR_FORMAT_I2 || (cf) == LV_COLOR_FORMAT_A2 ? 2 : \
    (cf) == LV_COLOR_FORMAT_I4 || (cf) == LV_COLOR_FORMAT_A4 ? 4 : \
    (cf) == LV_COLOR_FORMAT_L8 || (cf) == LV_COLOR_FORMAT_A8 || (cf) == LV_COLOR_FORMAT_I8 ? 8 : \
    (cf) == LV_COLOR_FORMAT_RGB565 || (cf) == LV_COLOR_FORMAT_RGB565A8 || (cf) == LV_COLOR_FORMAT_AL88 ? 16 : \
    (cf) == LV_COLOR_FORMAT_ARGB8565 || (cf) == LV_COLOR_FORMAT_RGB888 ? 24 : \
    (cf) == LV_COLOR_FORMAT_ARGB8888 || (cf) == LV_COLOR_FORMAT_XRGB8888 ? 32 : 0)

typedef struct {
    void * (*buf_malloc_cb)(size_t size, lv_color_format_t color_format);
    void (*buf_free_cb)(void * buf);
} lv_draw_buf_handlers_t;

/* The first three members must keep the order of lv_image_dsc_t: the image renderer casts dsc->src
   to that type and reads header, data_size and data through it, also when src is a draw buffer. */
struct _lv_draw_buf_t {
    lv_image_header_t header;
    uint32_t data_size;
    uint8_t * data;
    void * unaligned_data;
    /* NULL in a buffer made by LV_DRAW_BUF_DEFINE_STATIC, whose pixels are a static array. */
    const lv_draw_buf_handlers_t * handlers;
};

/** A draw buffer over static memory: LV_DRAW_BUF_DEFINE_STATIC(name, w, h, cf) then LV_DRAW_BUF_INIT_STATIC(name). */
#define LV_DRAW_BUF_DEFINE_STATIC(name, _w, _h, _cf) \
    static uint8_t buf_##name[LV_DRAW_BUF_SIZE(_w, _h, _cf)]; \
    static lv_draw_buf_t name = { \
        {LV_IMAGE_HEADER_MAGIC, (_cf), LV_IMAGE_FLAGS_MODIFIABLE, (_w), (_h), LV_DRAW_BUF_STRIDE(_w, _cf), 0}, \
        sizeof(buf_##name), buf_##name, buf_##name, NULL}

/* Use it inside a function, where both statics of the DEFINE macro are visible.
   LV_IMAGE_FLAGS_MODIFIABLE is set after the init call because lv_draw_buf_init() takes no flags. */
#define LV_DRAW_BUF_INIT_STATIC(name) \
    do { \
        lv_image_header_t * header = &name.header; \
        lv_draw_buf_init(&name, header->w, header->h, (lv_color_format_t)header->cf, header->stride, buf_##name, \
                         sizeof(buf_##name)); \
        lv_draw_buf_set_flag(&name, LV_IMAGE_FLAGS_MODIFIABLE); \
    } while(0)

uint32_t lv_draw_buf_width_to_stride(uint32_t w, lv_color_format_t color_format);
lv_draw_buf_t * lv_draw_buf_create(uint32_t w, uint32_t h, lv_color_format_t cf, uint32_t stride);
void lv_draw_buf_destroy(lv_draw_buf_t * draw_buf);
lv_result_t lv_draw_buf_init(lv_draw_buf_t * draw_buf, uint32_t w, uint32_t h, lv_color_format_t cf, uint32_t stride,
                             void * data, uint32_t data_size);
void lv_draw_buf_clear(lv_draw_buf_t * draw_buf, const lv_area_t * a);
void * lv_draw_buf_goto_xy(const lv_draw_buf_t * buf, uint32_t x, uint32_t y);
void lv_draw_buf_set_flag(lv_draw_buf_t * draw_buf, lv_image_flags_t flag);
void lv_draw_buf_clear_flag(lv_draw_buf_t * draw_buf, lv_image_flags_t flag);
bool lv_draw_buf_has_flag(const lv_draw_buf_t * draw_buf, lv_image_flags_t flag);
void lv_draw_buf_from_image(lv_draw_buf_t * buf, const lv_image_dsc_t * img);
void lv_draw_buf_copy(lv_draw_buf_t * dest, const lv_area_t * dest_area, const lv_draw_buf_t * src,
                      const lv_area_t * src_area);

#ifdef __cplusplus
}
#endif

#endif /* LV_DRAW_BUF_H */
