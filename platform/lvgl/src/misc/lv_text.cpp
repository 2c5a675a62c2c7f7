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

// Steps through, encodes, measures and edits UTF-8 text without keeping any state between calls.
// lv_text_encoded_next decodes one character and moves a byte offset past it; the index
// conversions, the width measuring and the line breaking are loops over it. lv_text_get_size calls
// lv_text_get_next_line until the text is used up, taking the widest line and the line count.
// Positions and lengths are in bytes, except where a function converts to or from a character
// index.
uint8_t lv_text_encoded_size(const char * str)
{
    uint8_t c = static_cast<uint8_t>(str[0]);
    if((c & 0x80) == 0) return 1;
    if((c & 0xE0) == 0xC0) return 2;
    if((c & 0xF0) == 0xE0) return 3;
    if((c & 0xF8) == 0xF0) return 4;
    // A continuation byte or an invalid lead byte counts as one, so a caller stepping by this size
    // still moves on.
    return 1;
}

// Packs the UTF-8 bytes with the first one in the lowest byte, so on a little-endian machine they
// lie in memory in string order. U+20AC becomes the bytes E2 82 AC and is returned as 0x00AC82E2.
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

// With a null i_ptr it decodes the first character and reports no position. On the terminator it
// returns 0 but still advances by one, so loops must test txt[i] before calling. The continuation
// checks run left to right and a terminator fails them, so a sequence cut by the end of the string
// is not read past it.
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
        // For C3 A9 this gives (3 << 6) | 0x29 = 0xE9.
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

// Moves *i_start back to the start of the preceding character and returns that character; at
// offset 0 it returns 0 and moves nothing.
uint32_t lv_text_encoded_prev(const char * txt, uint32_t * i_start)
{
    uint32_t i = *i_start;
    if(i == 0) return 0;
    uint8_t cnt = 0;
    // Skips back over continuation bytes, at most four bytes in all, the longest sequence the
    // decoder accepts.
    do {
        i--;
        cnt++;
    } while(i > 0 && cnt < 4 && (static_cast<uint8_t>(txt[i]) & 0xC0) == 0x80);
    // Decoding advances a copy, because *i_start has to end up at the start of the character.
    uint32_t j = i;
    uint32_t letter = lv_text_encoded_next(txt, &j);
    *i_start = i;
    return letter;
}

// An index past the end gives the offset of the terminator.
uint32_t lv_text_encoded_get_byte_id(const char * txt, uint32_t utf8_id)
{
    uint32_t byte = 0;
    for(uint32_t i = 0; i < utf8_id && txt[byte]; i++) lv_text_encoded_next(txt, &byte);
    return byte;
}

// A byte_id inside a multi-byte character counts that character too: byte 1 of a two-byte first
// character gives 1.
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

// Consumes one character and only peeks at the following one, which is 0 at the end of the text.
// *ofs must lie before the terminator on entry.
uint8_t lv_text_encoded_letter_next_2(const char * txt, uint32_t * letter, uint32_t * letter_next, uint32_t * ofs)
{
    uint32_t start = *ofs;
    *letter = lv_text_encoded_next(txt, ofs);
    uint32_t tmp = *ofs;
    *letter_next = txt[tmp] ? lv_text_encoded_next(txt, &tmp) : 0;
    return static_cast<uint8_t>(*ofs - start);
}

int32_t lv_text_get_width(const char * txt, uint32_t length, const lv_font_t * font, int32_t letter_space)
{
    if(txt == nullptr || font == nullptr || txt[0] == '\0') return 0;
    uint32_t i = 0;
    int32_t width = 0;
    bool any = false;
    while(i < length && txt[i] != '\0') {
        uint32_t letter = lv_text_encoded_next(txt, &i);
        uint32_t j = i;
        // The following letter is passed to the font along with the current one; past the measured
        // range it is 0, so text beyond length has no influence.
        uint32_t next = (i < length && txt[i]) ? lv_text_encoded_next(txt, &j) : 0;
        if(letter == '\n' || letter == '\r') continue;
        int32_t w = lv_font_get_glyph_width(font, letter, next);
        width += w + letter_space;
        any = true;
    }
    // Spacing was added after each glyph but belongs only between them: three glyphs of 10 with
    // spacing 2 add up to 36, less 2 is 34.
    if(any) width -= letter_space;
    return width > 0 ? width : 0;
}

int32_t lv_text_get_width_with_flags(const char * txt, uint32_t length, const lv_font_t * font, int32_t letter_space,
                                     lv_text_flag_t flags)
{
    (void)flags;
    return lv_text_get_width(txt, length, font, letter_space);
}

// Compares against single bytes, so the break characters have to be ASCII.
static bool is_break_char(uint32_t letter)
{
    for(const char * p = LV_TXT_BREAK_CHARS; *p; p++)
        if(letter == static_cast<uint8_t>(*p)) return true;
    return false;
}

// Returns the bytes the line takes up, including its line end or break character, so the next line
// starts at txt plus the result. The result is 0 only when there is nothing to read.
uint32_t lv_text_get_next_line(const char * txt, uint32_t len, const lv_font_t * font, int32_t letter_space,
                               int32_t max_width, int32_t * used_width, lv_text_flag_t flag)
{
    if(used_width) *used_width = 0;
    if(txt == nullptr || txt[0] == '\0') return 0;
    if(flag & LV_TEXT_FLAG_EXPAND) max_width = LV_COORD_MAX;
    uint32_t i = 0;
    uint32_t last_break = 0;
    int32_t width_at_break = 0;
    int32_t width = 0;
    while(i < len && txt[i] != '\0') {
        uint32_t start = i;
        uint32_t letter = lv_text_encoded_next(txt, &i);
        if(letter == '\n' || letter == '\r') {
            // CR LF is one line end, not two.
            if(letter == '\r' && txt[i] == '\n') i++;
            if(used_width) *used_width = width > 0 ? width - letter_space : 0;
            return i;
        }
        uint32_t j = i;
        uint32_t next = (i < len && txt[i]) ? lv_text_encoded_next(txt, &j) : 0;
        int32_t w = lv_font_get_glyph_width(font, letter, next);
        // The first glyph is accepted even if it is wider than max_width; otherwise the line would
        // be empty and lv_text_get_size would stop early.
        if(width + w > max_width && start > 0) {
            // Wraps after the last break character if there was one, else right before the glyph
            // that does not fit. With glyphs of 10, no spacing and max_width 80, "hello world"
            // overflows at the r and returns 6 bytes with a used width of 50.
            if(last_break > 0) {
                if(used_width) *used_width = width_at_break;
                return last_break;
            }
            if(used_width) *used_width = width > 0 ? width - letter_space : 0;
            return start;
        }
        width += w + letter_space;
        if(is_break_char(letter)) {
            last_break = i;
            // Takes off the break character, its spacing and the spacing before it, so a space at
            // the line end does not widen the line.
            width_at_break = width - w - 2 * letter_space;
            if(width_at_break < 0) width_at_break = 0;
        }
    }
    if(used_width) *used_width = width > 0 ? width - letter_space : 0;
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
    uint32_t ofs = 0;
    uint32_t total = static_cast<uint32_t>(strlen(text));
    int32_t lines = 0;
    while(ofs < total) {
        int32_t w = 0;
        uint32_t n = lv_text_get_next_line(&text[ofs], total - ofs, font, letter_space, max_width, &w, flag);
        if(n == 0) break;
        if(w > size_res->x) size_res->x = w;
        lines++;
        ofs += n;
    }
    // A final line end opens one more, empty line, which the loop does not see. "a\nb\n" has 3
    // lines: with a line height of 16 and a line space of 4 it is 3 * 16 + 2 * 4 = 56 high.
    if(total > 0 && (text[total - 1] == '\n' || text[total - 1] == '\r')) lines++;
    // An empty text is still one line high.
    if(lines == 0) lines = 1;
    size_res->y = lines * line_h + (lines - 1) * line_space;
}

// The buffer must have room for the inserted bytes, and ins_txt must not point into it. A pos past
// the end appends.
void lv_text_ins(char * txt_buf, uint32_t pos, const char * ins_txt)
{
    size_t old_len = strlen(txt_buf);
    size_t ins_len = strlen(ins_txt);
    if(pos > old_len) pos = static_cast<uint32_t>(old_len);
    // The + 1 carries the terminator along. Inserting "XY" at 2 into "abcd" moves the 3 bytes of
    // "cd" and its terminator to offset 4.
    memmove(txt_buf + pos + ins_len, txt_buf + pos, old_len - pos + 1);
    memcpy(txt_buf + pos, ins_txt, ins_len);
}

void lv_text_cut(char * txt, uint32_t pos, uint32_t len)
{
    size_t old_len = strlen(txt);
    if(pos > old_len) return;
    if(pos + len > old_len) len = static_cast<uint32_t>(old_len - pos);
    // Closes the gap, terminator included: cutting 3 bytes at 2 from "abcdef" moves 2 bytes and
    // leaves "abf".
    memmove(txt + pos, txt + pos + len, old_len - pos - len + 1);
}

// Formats twice, first to learn the length and then into a buffer of exactly that size. The caller
// owns the result from lv_malloc; null means a format error or no memory.
char * lv_text_set_text_vfmt(const char * fmt, va_list ap)
{
    va_list ap_copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves ap for the
    // second pass.
    va_copy(ap_copy, ap);
    int len = vsnprintf(nullptr, 0, fmt, ap_copy);
    va_end(ap_copy);
    if(len < 0) return nullptr;
    char * text = static_cast<char *>(lv_malloc(static_cast<size_t>(len) + 1));
    if(text == nullptr) return nullptr;
    vsnprintf(text, static_cast<size_t>(len) + 1, fmt, ap);
    return text;
}
