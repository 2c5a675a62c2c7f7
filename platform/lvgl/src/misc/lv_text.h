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
    LV_TEXT_FLAG_RECOLOR = 0x08,
} lv_text_flag_t;

typedef enum {
    LV_TEXT_CMD_STATE_WAIT,
    LV_TEXT_CMD_STATE_PAR,
    LV_TEXT_CMD_STATE_IN,
} lv_text_cmd_state_t;

/** Size of a text laid out with the given font, spacing and maximal width. */
void lv_text_get_size(lv_point_t * size_res, const char * text, const lv_font_t * font, int32_t letter_space,
                      int32_t line_space, int32_t max_width, lv_text_flag_t flag);
/** Width of the first `length` bytes of a text on one line. */
int32_t lv_text_get_width(const char * txt, uint32_t length, const lv_font_t * font, int32_t letter_space);
int32_t lv_text_get_width_with_flags(const char * txt, uint32_t length, const lv_font_t * font, int32_t letter_space,
                                     lv_text_flag_t flags);
/** Byte length of the next line of a text wrapped at max_width. */
uint32_t lv_text_get_next_line(const char * txt, uint32_t len, const lv_font_t * font, int32_t letter_space,
                               int32_t max_width, int32_t * used_width, lv_text_flag_t flag);
void lv_text_ins(char * txt_buf, uint32_t pos, const char * ins_txt);
void lv_text_cut(char * txt, uint32_t pos, uint32_t len);
char * lv_text_set_text_vfmt(const char * fmt, va_list ap) LV_FORMAT_ATTRIBUTE(1, 0);

uint8_t lv_text_encoded_size(const char * txt);
uint32_t lv_text_unicode_to_encoded(uint32_t letter_uni);
uint32_t lv_text_encoded_conv_wc(uint32_t c);
/** Decode the character at byte *i and advance *i past it. */
uint32_t lv_text_encoded_next(const char * txt, uint32_t * i);
uint32_t lv_text_encoded_prev(const char * txt, uint32_t * i_start);
uint32_t lv_text_encoded_get_byte_id(const char * txt, uint32_t utf8_id);
uint32_t lv_text_encoded_get_char_id(const char * txt, uint32_t byte_id);
uint32_t lv_text_get_encoded_length(const char * txt);
uint8_t lv_text_encoded_letter_next_2(const char * txt, uint32_t * letter, uint32_t * letter_next, uint32_t * ofs);

#define lv_txt_encoded_next lv_text_encoded_next
#define lv_txt_get_size lv_text_get_size

#ifdef __cplusplus
}
#endif

#endif /* LV_TEXT_H */
