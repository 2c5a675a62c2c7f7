/**
 * @file lv_text.h
 * UTF-8 text helpers and text measurement.
 */
#ifndef LV_TEXT_H
#define LV_TEXT_H

#include "lv_types.h"
#include "lv_area.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LV_TXT_ENC_UTF8 1
#define LV_TXT_ENC_ASCII 2

typedef enum {
    LV_TEXT_FLAG_NONE = 0x00,
    LV_TEXT_FLAG_EXPAND = 0x01,
    LV_TEXT_FLAG_FIT = 0x02,
    LV_TEXT_FLAG_BREAK_ALL = 0x04,
} lv_text_flag_t;

/** Size of a text laid out with the given font, spacing and maximal width. */
void lv_text_get_size(lv_point_t * size_res, const char * text, const lv_font_t * font, int32_t letter_space,
                      int32_t line_space, int32_t max_width, lv_text_flag_t flag);
/** Width of the first `length` bytes of a text on one line. */
int32_t lv_text_get_width(const char * txt, uint32_t length, const lv_font_t * font, int32_t letter_space);
#define lv_txt_get_size lv_text_get_size

#ifdef __cplusplus
}
#endif

#endif /* LV_TEXT_H */
