/**
 * @file lv_text_private.h
 * Text helpers between the modules of the library: UTF-8 stepping, line
 * breaking, editing a text buffer.
 */
#ifndef LV_TEXT_PRIVATE_H
#define LV_TEXT_PRIVATE_H

#include "lv_text.h"
#include "../../lv_conf.h"

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t lv_text_get_width_with_flags(const char * txt, uint32_t length, const lv_font_t * font, int32_t letter_space,
                                     lv_text_flag_t flags);
/** Byte length of the next line of a '\0' terminated text wrapped at
 * max_width (the line break that ends it included). *used_width gets the
 * width of its words, or -1 with EXPAND or FIT, where only line breaks end
 * a line. */
uint32_t lv_text_get_next_line(const char * txt, const lv_font_t * font, int32_t letter_space, int32_t max_width,
                               int32_t * used_width, lv_text_flag_t flag);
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
/** Decode the letter at byte *ofs and the one after it; *ofs moves past the first. */
void lv_text_encoded_letter_next_2(const char * txt, uint32_t * letter, uint32_t * letter_next, uint32_t * ofs);

/** A line may break after this letter. */
static inline bool lv_text_is_break_char(uint32_t letter)
{
    for(const char * p = LV_TXT_BREAK_CHARS; *p != '\0'; p++)
        if(letter == (uint32_t)(uint8_t)*p) return true;
    return false;
}

/** A letter that is a word on its own (CJK ideographs, kana, full-width
 * forms and CJK punctuation): a line may break before and after it. */
static inline bool lv_text_is_a_word(uint32_t letter)
{
    if(letter < 0x2E80) return false; /* most text: no range to look through */
    static const uint32_t ranges[][2] = {
        {0x2E80, 0x2EFF}, {0x3000, 0x303F}, {0x3040, 0x30FF}, {0x31C0, 0x31EF},
        {0x4E00, 0x9FFF}, {0xFE10, 0xFE1F}, {0xFE30, 0xFE4F}, {0xFF01, 0xFF5E},
    };
    for(unsigned k = 0; k < sizeof(ranges) / sizeof(ranges[0]); k++)
        if(letter >= ranges[k][0] && letter <= ranges[k][1]) return true;
    return false;
}

/** A letter that marks something and is not drawn: control characters,
 * zero-width and direction marks, fillers, the dummy symbol. */
static inline bool lv_text_is_marker(uint32_t letter)
{
    if(letter >= 0x20 && letter < 0x061C) return false; /* Latin, Greek, Cyrillic, ... */
    static const uint32_t ranges[][2] = {
        {0x0000, 0x001F}, {0x061C, 0x061C}, {0x115F, 0x1160}, {0x180B, 0x180E}, {0x200B, 0x200F},
        {0x2028, 0x202F}, {0x205F, 0x206F}, {0xF8FF, 0xF8FF}, {0xFEFF, 0xFEFF},
    };
    for(unsigned k = 0; k < sizeof(ranges) / sizeof(ranges[0]); k++)
        if(letter >= ranges[k][0] && letter <= ranges[k][1]) return true;
    return false;
}

#ifdef __cplusplus
}
#endif

#endif /* LV_TEXT_PRIVATE_H */
