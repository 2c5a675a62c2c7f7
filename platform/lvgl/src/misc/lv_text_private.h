/**
 * @file lv_text_private.h
 * Text helpers between the modules of the library: UTF-8 stepping, line
 * breaking, editing a text buffer.
 */
#ifndef LV_TEXT_PRIVATE_H
#define LV_TEXT_PRIVATE_H

#include "lv_text.h"

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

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
/** Decode the character at byte *i and advance *i past it. */
uint32_t lv_text_encoded_next(const char * txt, uint32_t * i);
uint32_t lv_text_encoded_prev(const char * txt, uint32_t * i_start);
uint32_t lv_text_encoded_get_byte_id(const char * txt, uint32_t utf8_id);
uint32_t lv_text_encoded_get_char_id(const char * txt, uint32_t byte_id);
uint32_t lv_text_get_encoded_length(const char * txt);
uint8_t lv_text_encoded_letter_next_2(const char * txt, uint32_t * letter, uint32_t * letter_next, uint32_t * ofs);

#ifdef __cplusplus
}
#endif

#endif /* LV_TEXT_PRIVATE_H */
