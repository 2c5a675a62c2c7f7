/**
 * @file lv_text.cpp
 * UTF-8 decoding and text layout (line breaking and measuring).
 */
#include "lv_text_private.h"
#include "lv_mem.h"
#include "../font/lv_font.h"
#include "../../lv_conf.h"

#include <stdio.h>
#include <string.h>

uint8_t lv_text_encoded_size(const char * str)
{
    uint8_t c = static_cast<uint8_t>(str[0]);
    if((c & 0x80) == 0) return 1;
    if((c & 0xE0) == 0xC0) return 2;
    if((c & 0xF0) == 0xE0) return 3;
    if((c & 0xF8) == 0xF0) return 4;
    return 1;
}

uint32_t lv_text_unicode_to_encoded(uint32_t u)
{
    if(u < 0x80) return u;
    uint8_t b[4];
    if(u < 0x800) {
        b[0] = static_cast<uint8_t>(((u >> 6) & 0x1F) | 0xC0);
        b[1] = static_cast<uint8_t>((u & 0x3F) | 0x80);
        b[2] = b[3] = 0;
    }
    else if(u < 0x10000) {
        b[0] = static_cast<uint8_t>(((u >> 12) & 0x0F) | 0xE0);
        b[1] = static_cast<uint8_t>(((u >> 6) & 0x3F) | 0x80);
        b[2] = static_cast<uint8_t>((u & 0x3F) | 0x80);
        b[3] = 0;
    }
    else {
        b[0] = static_cast<uint8_t>(((u >> 18) & 0x07) | 0xF0);
        b[1] = static_cast<uint8_t>(((u >> 12) & 0x3F) | 0x80);
        b[2] = static_cast<uint8_t>(((u >> 6) & 0x3F) | 0x80);
        b[3] = static_cast<uint8_t>((u & 0x3F) | 0x80);
    }
    return static_cast<uint32_t>(b[3]) << 24 | static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[1]) << 8 | b[0];
}

uint32_t lv_text_encoded_conv_wc(uint32_t c)
{
    return c;
}

uint32_t lv_text_encoded_next(const char * txt, uint32_t * i_ptr)
{
    uint32_t i = i_ptr ? *i_ptr : 0;
    const uint8_t * t = reinterpret_cast<const uint8_t *>(txt);
    uint32_t result = 0;
    if((t[i] & 0x80) == 0) {
        result = t[i];
        i++;
    }
    else if((t[i] & 0xE0) == 0xC0 && (t[i + 1] & 0xC0) == 0x80) {
        result = (static_cast<uint32_t>(t[i] & 0x1F) << 6) | (t[i + 1] & 0x3F);
        i += 2;
    }
    else if((t[i] & 0xF0) == 0xE0 && (t[i + 1] & 0xC0) == 0x80 && (t[i + 2] & 0xC0) == 0x80) {
        result = (static_cast<uint32_t>(t[i] & 0x0F) << 12) | (static_cast<uint32_t>(t[i + 1] & 0x3F) << 6) |
                 (t[i + 2] & 0x3F);
        i += 3;
    }
    else if((t[i] & 0xF8) == 0xF0 && (t[i + 1] & 0xC0) == 0x80 && (t[i + 2] & 0xC0) == 0x80 &&
            (t[i + 3] & 0xC0) == 0x80) {
        result = (static_cast<uint32_t>(t[i] & 0x07) << 18) | (static_cast<uint32_t>(t[i + 1] & 0x3F) << 12) |
                 (static_cast<uint32_t>(t[i + 2] & 0x3F) << 6) | (t[i + 3] & 0x3F);
        i += 4;
    }
    else {
        /* An invalid or cut sequence counts as one byte. */
        result = t[i];
        i++;
    }
    if(i_ptr) *i_ptr = i;
    return result;
}

uint32_t lv_text_encoded_prev(const char * txt, uint32_t * i_start)
{
    uint32_t i = *i_start;
    if(i == 0) return 0;
    uint8_t cnt = 0;
    do {
        i--;
        cnt++;
    } while(i > 0 && cnt < 4 && (static_cast<uint8_t>(txt[i]) & 0xC0) == 0x80);
    uint32_t j = i;
    uint32_t letter = lv_text_encoded_next(txt, &j);
    *i_start = i;
    return letter;
}

uint32_t lv_text_encoded_get_byte_id(const char * txt, uint32_t utf8_id)
{
    uint32_t byte = 0;
    for(uint32_t i = 0; i < utf8_id && txt[byte]; i++) lv_text_encoded_next(txt, &byte);
    return byte;
}

uint32_t lv_text_encoded_get_char_id(const char * txt, uint32_t byte_id)
{
    uint32_t i = 0, cnt = 0;
    while(i < byte_id && txt[i]) {
        lv_text_encoded_next(txt, &i);
        cnt++;
    }
    return cnt;
}

uint32_t lv_text_get_encoded_length(const char * txt)
{
    uint32_t i = 0, len = 0;
    while(txt[i] != '\0') {
        lv_text_encoded_next(txt, &i);
        len++;
    }
    return len;
}

void lv_text_encoded_letter_next_2(const char * txt, uint32_t * letter, uint32_t * letter_next, uint32_t * ofs)
{
    *letter = lv_text_encoded_next(txt, ofs);
    /* The next letter is read whatever length the caller walks: a line's
     * last letter is kerned against the first one of the next line. */
    uint32_t tmp = *ofs;
    *letter_next = *letter != '\0' ? lv_text_encoded_next(txt, &tmp) : 0;
}

int32_t lv_text_get_width(const char * txt, uint32_t length, const lv_font_t * font, int32_t letter_space)
{
    if(txt == nullptr || font == nullptr || txt[0] == '\0') return 0;
    uint32_t i = 0;
    int32_t width = 0;
    while(i < length) {
        uint32_t letter, next;
        lv_text_encoded_letter_next_2(txt, &letter, &next, &i);
        int32_t w = lv_font_get_glyph_width(font, letter, next);
        if(w > 0) width += w + letter_space;
    }
    /* no letter space after the last letter, so that aligned text centres */
    if(width > 0) width -= letter_space;
    return width;
}

int32_t lv_text_get_width_with_flags(const char * txt, uint32_t length, const lv_font_t * font, int32_t letter_space,
                                     lv_text_flag_t flags)
{
    (void)flags;
    return lv_text_get_width(txt, length, font, letter_space);
}

namespace {
constexpr uint32_t kNoBreak = UINT32_MAX;

/* The byte length of the next word of txt: up to (not including) a break
 * character or line break, or the break character itself when the text
 * starts with one; a CJK letter is a word of its own. *word_w gets the
 * width of what fits of it. A word that does not fit in max_width yields 0
 * (nothing of it goes on this line), unless BREAK_ALL is set (then as much
 * as fits) or the word is long enough to be broken inside. */
uint32_t next_word(const char * txt, const lv_font_t * font, int32_t letter_space, int32_t max_width,
                   lv_text_flag_t flag, uint32_t * word_w)
{
    if(txt == nullptr || txt[0] == '\0' || font == nullptr) return 0;
    if(flag & LV_TEXT_FLAG_EXPAND) max_width = LV_COORD_MAX;

    uint32_t i = 0, i_next = 0, i_after = 0;
    uint32_t letter = lv_text_encoded_next(txt, &i_next);
    uint32_t letter_next = 0;
    i_after = i_next;
    int32_t cur_w = 0;
    uint32_t word_len = 0;
    uint32_t break_index = kNoBreak;  /* the first letter that does not fit */
    uint32_t break_letter_count = 0;  /* letters before it */

    while(txt[i] != '\0') {
        letter_next = lv_text_encoded_next(txt, &i_after);
        word_len++;
        int32_t letter_w = lv_font_get_glyph_width(font, letter, letter_next);
        cur_w += letter_w;
        if(letter_w > 0) cur_w += letter_space;
        if(break_index == kNoBreak && cur_w - letter_space > max_width) {
            break_index = i;
            break_letter_count = word_len - 1;
        }
        if(letter == '\n' || letter == '\r' || lv_text_is_break_char(letter)) {
            /* a break character first: it is the word */
            if(i == 0 && break_index == kNoBreak) *word_w = static_cast<uint32_t>(cur_w);
            word_len--;
            break;
        }
        if(lv_text_is_a_word(letter_next) || lv_text_is_a_word(letter)) {
            *word_w = static_cast<uint32_t>(cur_w);
            i = i_next;
            break;
        }
        if(break_index == kNoBreak) *word_w = static_cast<uint32_t>(cur_w);
        i = i_next;
        i_next = i_after;
        letter = letter_next;
    }

    if(break_index == kNoBreak) {
        if(word_len == 0 || (letter == '\r' && letter_next == '\n')) i = i_next;
        return i;
    }
#if LV_TXT_LINE_BREAK_LONG_LEN > 0
    if(word_len >= LV_TXT_LINE_BREAK_LONG_LEN && break_letter_count >= LV_TXT_LINE_BREAK_LONG_PRE_MIN_LEN) {
        /* a long word: broken where it stops fitting, but with at least
         * POST_MIN_LEN letters moved to the next line */
        i = break_index;
        for(int32_t n = LV_TXT_LINE_BREAK_LONG_POST_MIN_LEN - static_cast<int32_t>(word_len - break_letter_count); n > 0;
            n--)
            lv_text_encoded_prev(txt, &i);
        return i;
    }
#else
    (void)break_letter_count;
#endif
    if(flag & LV_TEXT_FLAG_BREAK_ALL) return break_index;
    *word_w = 0;
    return 0;
}
} // namespace

uint32_t lv_text_get_next_line(const char * txt, const lv_font_t * font, int32_t letter_space, int32_t max_width,
                               int32_t * used_width, lv_text_flag_t flag)
{
    if(used_width) *used_width = 0;
    if(txt == nullptr || txt[0] == '\0' || font == nullptr) return 0;

    /* Without wrapping a line ends only at a line break. */
    if(flag & (LV_TEXT_FLAG_EXPAND | LV_TEXT_FLAG_FIT)) {
        uint32_t i = 0;
        while(txt[i] != '\n' && txt[i] != '\r' && txt[i] != '\0') i++;
        if(txt[i] != '\0') i++;
        if(used_width) *used_width = -1;
        return i;
    }

    int32_t line_w = 0;
    uint32_t i = 0;
    while(txt[i] != '\0' && max_width > 0) {
        /* The first word of a line goes on it even when it does not fit:
         * as much of it as fits. */
        lv_text_flag_t word_flag = i == 0 ? static_cast<lv_text_flag_t>(flag | LV_TEXT_FLAG_BREAK_ALL) : flag;
        uint32_t word_w = 0;
        uint32_t advance = next_word(&txt[i], font, letter_space, max_width, word_flag, &word_w);
        max_width -= static_cast<int32_t>(word_w);
        line_w += static_cast<int32_t>(word_w);
        if(advance == 0) break;
        i += advance;
        if(txt[0] == '\n' || txt[0] == '\r') break;
        if(txt[i] == '\n' || txt[i] == '\r') {
            i++; /* the line break belongs to this line */
            break;
        }
    }
    /* At least one letter a line, so that a caller always moves on. */
    if(i == 0) {
        uint32_t letter = lv_text_encoded_next(txt, &i);
        line_w = lv_font_get_glyph_width(font, letter, '\0');
    }
    if(used_width) *used_width = line_w;
    return i;
}

void lv_text_get_size(lv_point_t * size_res, const char * text, const lv_font_t * font, int32_t letter_space,
                      int32_t line_space, int32_t max_width, lv_text_flag_t flag)
{
    size_res->x = 0;
    size_res->y = 0;
    if(text == nullptr || font == nullptr) return;
    if(flag & LV_TEXT_FLAG_EXPAND) max_width = LV_COORD_MAX;
    int32_t line_h = lv_font_get_line_height(font);
    uint32_t line_start = 0;
    while(text[line_start] != '\0') {
        uint32_t next = line_start + lv_text_get_next_line(&text[line_start], font, letter_space, max_width, nullptr, flag);
        size_res->y += line_h + line_space;
        int32_t w = lv_text_get_width(&text[line_start], next - line_start, font, letter_space);
        if(w > size_res->x) size_res->x = w;
        line_start = next;
    }
    /* A text that ends with a line break has an empty last line. */
    if(line_start != 0 && (text[line_start - 1] == '\n' || text[line_start - 1] == '\r')) size_res->y += line_h + line_space;
    if(size_res->y == 0) size_res->y = line_h;
    else size_res->y -= line_space;
}

void lv_text_ins(char * txt_buf, uint32_t pos, const char * ins_txt)
{
    size_t old_len = strlen(txt_buf);
    size_t ins_len = strlen(ins_txt);
    if(pos > old_len) pos = static_cast<uint32_t>(old_len);
    memmove(txt_buf + pos + ins_len, txt_buf + pos, old_len - pos + 1);
    memcpy(txt_buf + pos, ins_txt, ins_len);
}

void lv_text_cut(char * txt, uint32_t pos, uint32_t len)
{
    size_t old_len = strlen(txt);
    if(pos > old_len) return;
    if(pos + len > old_len) len = static_cast<uint32_t>(old_len - pos);
    memmove(txt + pos, txt + pos + len, old_len - pos - len + 1);
}

char * lv_text_set_text_vfmt(const char * fmt, va_list ap)
{
    va_list ap_copy;
    va_copy(ap_copy, ap);
    int len = vsnprintf(nullptr, 0, fmt, ap_copy);
    va_end(ap_copy);
    if(len < 0) return nullptr;
    char * text = static_cast<char *>(lv_malloc(static_cast<size_t>(len) + 1));
    if(text == nullptr) return nullptr;
    vsnprintf(text, static_cast<size_t>(len) + 1, fmt, ap);
    return text;
}
