/**
 * @file lv_font.h
 * Fonts. A font answers two questions through its callbacks: the metrics of a
 * glyph (get_glyph_dsc) and its bitmap as 8-bit coverage (get_glyph_bitmap).
 * Glyphs it lacks are looked up in its fallback font.
 */
#ifndef LV_FONT_H
#define LV_FONT_H

#include "../misc/lv_types.h"
#include "../misc/lv_area.h"
#include "lv_symbol_def.h"
#include "../../lv_conf.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    LV_FONT_GLYPH_FORMAT_NONE = 0,
    LV_FONT_GLYPH_FORMAT_A1 = 0x01,
    LV_FONT_GLYPH_FORMAT_A2 = 0x02,
    LV_FONT_GLYPH_FORMAT_A4 = 0x04,
    LV_FONT_GLYPH_FORMAT_A8 = 0x08,
    LV_FONT_GLYPH_FORMAT_IMAGE = 0x09,
    LV_FONT_GLYPH_FORMAT_VECTOR = 0x0A,
    LV_FONT_GLYPH_FORMAT_SVG = 0x0B,
    LV_FONT_GLYPH_FORMAT_CUSTOM = 0xFF,
} lv_font_glyph_format_t;

typedef enum {
    LV_FONT_SUBPX_NONE,
    LV_FONT_SUBPX_HOR,
    LV_FONT_SUBPX_VER,
    LV_FONT_SUBPX_BOTH,
} lv_font_subpx_t;

typedef enum {
    LV_FONT_KERNING_NORMAL,
    LV_FONT_KERNING_NONE,
} lv_font_kerning_t;

/** Metrics of one glyph. */
typedef struct {
    const lv_font_t * resolved_font; /**< the font that holds the glyph (may be a fallback) */
    uint16_t adv_w;                  /**< advance width in pixels */
    uint16_t box_w;                  /**< bitmap width */
    uint16_t box_h;                  /**< bitmap height */
    int16_t ofs_x;                   /**< x offset of the bitmap from the pen position */
    int16_t ofs_y;                   /**< y offset of the bitmap's bottom from the base line */
    uint16_t stride;
    lv_font_glyph_format_t format;
    uint8_t is_placeholder : 1;
    union {
        uint32_t index;
        const void * src;
    } gid;
    lv_cache_entry_t * entry;
} lv_font_glyph_dsc_t;

struct _lv_font_t {
    bool (*get_glyph_dsc)(const lv_font_t *, lv_font_glyph_dsc_t *, uint32_t letter, uint32_t letter_next);
    const void * (*get_glyph_bitmap)(lv_font_glyph_dsc_t *, lv_draw_buf_t *);
    void (*release_glyph)(const lv_font_t *, lv_font_glyph_dsc_t *);
    int32_t line_height; /**< the real line height where every glyph fits */
    int32_t base_line;   /**< base line measured from the bottom of the line */
    uint8_t subpx : 2;
    uint8_t kerning : 1;
    int8_t underline_position;
    int8_t underline_thickness;
    const void * dsc;
    const lv_font_t * fallback;
    void * user_data;
};

const void * lv_font_get_glyph_bitmap(lv_font_glyph_dsc_t * g_dsc, lv_draw_buf_t * draw_buf);
bool lv_font_get_glyph_dsc(const lv_font_t * font, lv_font_glyph_dsc_t * dsc_out, uint32_t letter,
                           uint32_t letter_next);
void lv_font_glyph_release_draw_data(lv_font_glyph_dsc_t * g_dsc);
uint16_t lv_font_get_glyph_width(const lv_font_t * font, uint32_t letter, uint32_t letter_next);
static inline int32_t lv_font_get_line_height(const lv_font_t * font)
{
    return font->line_height;
}
void lv_font_set_kerning(lv_font_t * font, lv_font_kerning_t kerning);
const lv_font_t * lv_font_default(void);

#define LV_FONT_DECLARE(font_name) extern const lv_font_t font_name;

LV_FONT_DECLARE(lv_font_montserrat_14)
LV_FONT_DECLARE(lv_font_montserrat_20)
LV_FONT_DECLARE(lv_font_montserrat_22)
LV_FONT_DECLARE(lv_font_montserrat_24)
LV_FONT_DECLARE(lv_font_montserrat_26)
LV_FONT_DECLARE(lv_font_montserrat_30)

#ifdef __cplusplus
}
#endif

#include "lv_font_fmt_txt.h"

#endif /* LV_FONT_H */
