/**
 * @file lv_draw_label.h
 * Text drawing.
 */
#ifndef LV_DRAW_LABEL_H
#define LV_DRAW_LABEL_H

#include "lv_draw.h"
#include "../misc/lv_text.h"
#include "../font/lv_font.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LV_DRAW_LABEL_NO_TXT_SEL (0xFFFF)

typedef struct {
    int32_t line_start;
    int32_t y;
    int32_t coord_y;
} lv_draw_label_hint_t;

typedef struct {
    lv_draw_dsc_base_t base;
    const char * text;
    const lv_font_t * font;
    uint32_t sel_start;
    uint32_t sel_end;
    lv_color_t color;
    lv_color_t sel_color;
    lv_color_t sel_bg_color;
    int32_t line_space;
    int32_t letter_space;
    int32_t ofs_x;
    int32_t ofs_y;
    int32_t rotation;
    lv_opa_t opa;
    lv_base_dir_t bidi_dir;
    lv_text_align_t align;
    lv_text_flag_t flag;
    lv_text_decor_t decor : 3;
    lv_blend_mode_t blend_mode : 3;
    uint8_t text_local : 1;
    uint8_t has_bided : 1;
    lv_draw_label_hint_t * hint;
} lv_draw_label_dsc_t;

/** A glyph drawing step handed to lv_draw_label_iterate_characters' callback. */
typedef struct {
    void * glyph_data;
    lv_font_glyph_format_t format;
    const lv_area_t * letter_coords;
    const lv_area_t * bg_coords;
    const void * g;
    lv_color_t color;
    lv_opa_t opa;
} lv_draw_glyph_dsc_t;

void lv_draw_label_dsc_init(lv_draw_label_dsc_t * dsc);
lv_draw_label_dsc_t * lv_draw_task_get_label_dsc(lv_draw_task_t * task);
/** Draw a text inside coords: wrapped at the area's width, aligned by dsc->align. */
void lv_draw_label(lv_layer_t * layer, const lv_draw_label_dsc_t * dsc, const lv_area_t * coords);
/** Draw one character with its top-left corner at point. */
void lv_draw_character(lv_layer_t * layer, lv_draw_label_dsc_t * dsc, const lv_point_t * point, uint32_t unicode_letter);

#ifdef __cplusplus
}
#endif

#endif /* LV_DRAW_LABEL_H */
