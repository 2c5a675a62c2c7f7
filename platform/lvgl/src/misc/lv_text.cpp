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

bool is_line_break(uint32_t letter) { return letter == '\n' || letter == '\r'; }

/* What of the text at the start of a line position goes on the line next:
 * its length in bytes (0: nothing of it) and the width it takes. */
struct LineSpan {
    uint32_t bytes;
    int32_t width;
};

/* The next unit a line may break after, measured against `room`:
 * - a line break or a break character on its own;
 * - otherwise the letters up to the next line break or break character
 *   (which stays for the next unit), and a CJK letter (a word in itself)
 *   ends a unit as well as a letter before one ends it.
 * A letter fits while the width so far, without the letter space after
 * it, stays within room; the character that ends a run must fit too. A
 * unit that does not fit whole is not taken, unless `split` is set (the
 * first unit of a line): then the letters before the first that does not
 * fit are. With LV_TXT_LINE_BREAK_LONG_LEN a long run is split in any case,
 * keeping at least the configured number of letters on each side. */
LineSpan next_span(const char * txt, const lv_font_t * font, int32_t letter_space, int32_t room, bool split)
{
    uint32_t ofs = 0;
    uint32_t letter = lv_text_encoded_next(txt, &ofs);
    uint32_t after = ofs;
    uint32_t next = lv_text_encoded_next(txt, &after);

    auto advance = [&](uint32_t l, uint32_t n) {
        int32_t w = lv_font_get_glyph_width(font, l, n);
        return w > 0 ? w + letter_space : w;
    };

    if(is_line_break(letter) || lv_text_is_break_char(letter)) {
        int32_t w = advance(letter, next);
        if(w - letter_space > room) return {0, 0};
        return {ofs, w};
    }

    int32_t total = 0;          /* width of the letters measured */
    int32_t fitting = 0;        /* width of the letters before the first that does not fit */
    uint32_t letters = 0;       /* letters of the run */
    uint32_t first_over = 0;    /* byte offset of the first letter that does not fit */
    uint32_t letters_fit = 0;   /* letters before it */
    bool over = false;
    uint32_t start = 0;         /* byte offset of `letter` */
    uint32_t end = 0;           /* where the run ends */
    for(;;) {
        total += advance(letter, next);
        bool ends_run = is_line_break(letter) || lv_text_is_break_char(letter);
        if(!over && total - letter_space > room) {
            over = true;
            first_over = start;
            letters_fit = letters;
        }
        if(ends_run) {
            /* a carriage return before a line feed stays with the run */
            end = (letter == '\r' && next == '\n') ? ofs : start;
            break;
        }
        letters++;
        if(!over) fitting = total;
        if(lv_text_is_a_word(letter) || lv_text_is_a_word(next) || next == '\0') {
            end = ofs;
            break;
        }
        start = ofs;
        ofs = after;
        letter = next;
        next = lv_text_encoded_next(txt, &after);
    }

    if(!over) return {end, fitting};
#if LV_TXT_LINE_BREAK_LONG_LEN > 0
    if(letters >= LV_TXT_LINE_BREAK_LONG_LEN && letters_fit >= LV_TXT_LINE_BREAK_LONG_PRE_MIN_LEN) {
        uint32_t cut = first_over;
        for(uint32_t moved = letters - letters_fit; moved < LV_TXT_LINE_BREAK_LONG_POST_MIN_LEN; moved++)
            lv_text_encoded_prev(txt, &cut);
        return {cut, fitting};
    }
#else
    (void)letters;
    (void)letters_fit;
#endif
    if(split) return {first_over, fitting};
    return {0, 0};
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
        while(txt[i] != '\0' && !is_line_break(static_cast<unsigned char>(txt[i]))) i++;
        if(txt[i] != '\0') i++;
        if(used_width) *used_width = -1;
        return i;
    }

    int32_t room = max_width;
    int32_t line_w = 0;
    uint32_t len = 0;
    while(txt[len] != '\0' && room > 0) {
        /* The first unit goes on the line even when it does not fit: as
         * much of it as fits. */
        bool split = len == 0 || (flag & LV_TEXT_FLAG_BREAK_ALL);
        LineSpan span = next_span(&txt[len], font, letter_space, room, split);
        room -= span.width;
        line_w += span.width;
        if(span.bytes == 0) break;
        len += span.bytes;
        /* A line that starts with a line break holds only it; a line break
         * after a unit ends the line and belongs to it. */
        if(is_line_break(static_cast<unsigned char>(txt[0]))) break;
        if(is_line_break(static_cast<unsigned char>(txt[len]))) {
            len++;
            break;
        }
    }
    /* At least one letter a line, so that a caller always moves on. */
    if(len == 0) {
        uint32_t letter = lv_text_encoded_next(txt, &len);
        line_w = lv_font_get_glyph_width(font, letter, '\0');
    }
    if(used_width) *used_width = line_w;
    return len;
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
