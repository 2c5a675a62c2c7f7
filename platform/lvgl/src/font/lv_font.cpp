/**
 * @file lv_font.cpp
 * Font access with fallback fonts, and the built-in bitmap font format.
 */
#include "lv_font.h"
#include "../../lv_conf.h"
#include "lv_font_fmt_txt.h"
#include "../draw/lv_draw_buf.h"
#include "../misc/lv_log.h"
#include "../misc/lv_text_private.h"

#include <algorithm>
#include <cinttypes>
#include <string.h>

// Turns letters into glyph metrics and pixels. A lookup asks the font and then its fallbacks, and
// notes in the glyph descriptor which font answered; the bitmap and release calls go by that note,
// so they need a descriptor filled by an earlier lookup. For the built-in format, character maps
// lead from a letter to a glyph id, which selects the box, the advance and the kerning. Its bitmap
// call then expands packed or run-length coded pixels into one alpha byte each in the caller's
// buffer.
const lv_font_t * lv_font_default(void)
{
    return LV_FONT_DEFAULT;
}

// Fills dsc_out in either case: on false it holds a placeholder box or a glyph of no width, so
// callers can go on laying out text. With a null font it stays all zero.
bool lv_font_get_glyph_dsc(const lv_font_t * font_p, lv_font_glyph_dsc_t * dsc_out, uint32_t letter, uint32_t letter_next)
{
    memset(dsc_out, 0, sizeof(*dsc_out));
    const lv_font_t * f = font_p;
    while(f) {
        // A next letter of 0 stands for none; find_gid() answers 0 for it, which switches the
        // kerning off.
        uint32_t next = f->kerning == LV_FONT_KERNING_NONE ? 0 : letter_next;
        if(f->get_glyph_dsc && f->get_glyph_dsc(f, dsc_out, letter, next)) {
            dsc_out->resolved_font = f;
            return true;
        }
        f = f->fallback;
    }
    /* Not found: a placeholder box as wide as the font's height / 2. */
    if(letter >= 0x20 && letter != 0x200B && letter != 0x200C && letter != 0xFEFF && letter != 0xF8FF)
        LV_LOG_WARN("glyph dsc. not found for U+%" PRIX32, letter);
    if(font_p) {
        // Without a resolved font lv_font_get_glyph_bitmap() returns null, so a placeholder has a
        // size but no pixels.
        dsc_out->resolved_font = nullptr;
        // A line height of 20 gives a box 10 wide and 20 high, with an advance of 12.
        dsc_out->box_w = static_cast<uint16_t>(font_p->line_height / 2);
        dsc_out->adv_w = static_cast<uint16_t>(dsc_out->box_w + 2);
        dsc_out->box_h = static_cast<uint16_t>(font_p->line_height);
        dsc_out->ofs_x = 0;
        dsc_out->ofs_y = 0;
        dsc_out->format = LV_FONT_GLYPH_FORMAT_NONE;
        // Control characters, the zero-width space U+200B and the byte order mark U+FEFF get no
        // box and take up no width.
        dsc_out->is_placeholder = (LV_USE_FONT_PLACEHOLDER && letter >= 0x20 && letter != 0x200B && letter != 0xFEFF) ? 1 : 0;
        if(!dsc_out->is_placeholder) {
            dsc_out->box_w = 0;
            dsc_out->adv_w = 0;
        }
    }
    return false;
}

const void * lv_font_get_glyph_bitmap(lv_font_glyph_dsc_t * g_dsc, lv_draw_buf_t * draw_buf)
{
    const lv_font_t * f = g_dsc->resolved_font;
    if(f == nullptr || f->get_glyph_bitmap == nullptr) return nullptr;
    return f->get_glyph_bitmap(g_dsc, draw_buf);
}

void lv_font_glyph_release_draw_data(lv_font_glyph_dsc_t * g_dsc)
{
    const lv_font_t * f = g_dsc->resolved_font;
    if(f && f->release_glyph) f->release_glyph(f, g_dsc);
}

uint16_t lv_font_get_glyph_width(const lv_font_t * font, uint32_t letter, uint32_t letter_next)
{
    // Answered before the lookup, so a marker neither takes up width nor logs a missing glyph.
    if(lv_text_is_marker(letter)) return 0;
    lv_font_glyph_dsc_t g;
    lv_font_get_glyph_dsc(font, &g, letter, letter_next);
    // Valid after a failed lookup too: it is then the placeholder's advance, or 0.
    return g.adv_w;
}

void lv_font_set_kerning(lv_font_t * font, lv_font_kerning_t kerning)
{
    font->kerning = kerning;
}

/* ---- The built-in format ---- */

namespace {
/* The glyph id of a letter, 0 when the font lacks it. The first character
 * map whose range holds the letter decides. */
uint32_t find_gid(const lv_font_fmt_txt_dsc_t * fdsc, uint32_t letter)
{
    if(letter == '\0') return 0;
    for(uint16_t i = 0; i < fdsc->cmap_num; i++) {
        const lv_font_fmt_txt_cmap_t * cm = &fdsc->cmaps[i];
        // Unsigned on purpose: a letter below the range wraps to a huge number, so the one
        // comparison rejects both sides. With a range from 0x20, letter 0x41 gives 33 and letter
        // 0x1F gives 0xFFFFFFFF.
        uint32_t rcp = letter - cm->range_start;
        if(rcp >= cm->range_length) continue;
        switch(cm->type) {
            case LV_FONT_FMT_TXT_CMAP_FORMAT0_TINY:
                // Consecutive ids: offset 33 with a first id of 1 is glyph 34.
                return cm->glyph_id_start + rcp;
            case LV_FONT_FMT_TXT_CMAP_FORMAT0_FULL:
                // One byte per letter of the range gives its distance from the first id.
                return cm->glyph_id_start + static_cast<const uint8_t *>(cm->glyph_id_ofs_list)[rcp];
            case LV_FONT_FMT_TXT_CMAP_SPARSE_TINY:
            case LV_FONT_FMT_TXT_CMAP_SPARSE_FULL: {
                const uint16_t * list = cm->unicode_list;
                const uint16_t * end = list + cm->list_length;
                // The list holds offsets from range_start, not letters, and must be sorted for the
                // binary search. With {0, 5, 9} and a first id of 100, offset 5 is found at index
                // 1: the tiny form returns 101, the full form adds entry 1 of its own offset list.
                const uint16_t * p = std::lower_bound(list, end, rcp);
                if(p == end || *p != rcp) return 0;
                uint32_t k = static_cast<uint32_t>(p - list);
                if(cm->type == LV_FONT_FMT_TXT_CMAP_SPARSE_TINY) return cm->glyph_id_start + k;
                return cm->glyph_id_start + static_cast<const uint16_t *>(cm->glyph_id_ofs_list)[k];
            }
        }
        // Reached for a map type not handled above; later maps are not tried.
        return 0;
    }
    return 0;
}

/* The kerning of a glyph pair in the font's kerning units: from the class
 * table (a class 0 glyph has none) or the sorted pair list, whose glyph ids
 * are bytes or 16-bit words. */
int8_t kern_value(const lv_font_fmt_txt_dsc_t * fdsc, uint32_t gid_left, uint32_t gid_right)
{
    if(fdsc->kern_classes) {
        const auto * k = static_cast<const lv_font_fmt_txt_kern_classes_t *>(fdsc->kern_dsc);
        uint8_t lc = k->left_class_mapping[gid_left];
        uint8_t rc = k->right_class_mapping[gid_right];
        if(lc == 0 || rc == 0) return 0;
        // Classes count from 1, the table from 0, with one row per left class. Left class 2 and
        // right class 3 with 10 right classes read entry 1 * 10 + 2 = 12.
        return k->class_pair_values[(lc - 1) * k->right_class_cnt + (rc - 1)];
    }
    const auto * k = static_cast<const lv_font_fmt_txt_kern_pair_t *>(fdsc->kern_dsc);
    // Left id in the high half, so the list must be sorted by left glyph first and by right glyph
    // within it.
    const uint32_t key = gid_left << 16 | gid_right;
    // Search in the half-open range lo to hi; an empty list skips the loop and gives 0.
    uint32_t lo = 0, hi = k->pair_cnt;
    while(lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        uint32_t l, r;
        if(k->glyph_ids_size == 0) {
            const uint8_t * ids = static_cast<const uint8_t *>(k->glyph_ids) + 2 * mid;
            l = ids[0];
            r = ids[1];
        }
        else if(k->glyph_ids_size == 1) {
            const uint16_t * ids = static_cast<const uint16_t *>(k->glyph_ids) + 2 * mid;
            l = ids[0];
            r = ids[1];
        }
        else {
            return 0;
        }
        uint32_t at = l << 16 | r;
        if(at == key) return k->values[mid];
        if(at < key) lo = mid + 1;
        else hi = mid;
    }
    return 0;
}

/* Bit reader for packed and compressed glyph data (most significant bit first). */
inline uint32_t get_bits(const uint8_t * in, uint32_t bit_pos, uint8_t len)
{
    /* len <= 8: the bits lie in one byte or across two */
    const uint32_t mask = (1u << len) - 1u;
    const uint32_t byte = bit_pos >> 3;
    const uint32_t shift = bit_pos & 7u;
    // Four bits at position 6 cross a byte: shift is 6, and the 16-bit word moves right by 16 - 6
    // - 4 = 6. The second byte is read only in this case, so a value ending on a byte boundary
    // does not touch the byte after it.
    if(shift + len > 8) {
        const uint32_t in16 = (static_cast<uint32_t>(in[byte]) << 8) | in[byte + 1];
        return (in16 >> (16 - shift - len)) & mask;
    }
    return (static_cast<uint32_t>(in[byte]) >> (8 - shift - len)) & mask;
}

// Run-length decoder giving one pixel value per next() call. Two equal values in a row start a
// run; after that a 1 bit repeats the value and a 0 bit is followed by a new one. The eleventh 1
// bit is followed by a 6-bit counter for long runs.
struct Rle {
    const uint8_t * in;
    uint8_t bpp;
    uint32_t rdp = 0;
    int state = 0; /* 0 single, 1 repeat, 2 counter */
    uint32_t cnt = 0;
    uint32_t prev = 0;

    uint32_t next()
    {
        uint32_t ret = 0;
        if(state == 0) {
            ret = get_bits(in, rdp, bpp);
            // The very first value has no predecessor, and prev starts at 0, so without the
            // position test a leading 0 would start a run by mistake.
            if(rdp != 0 && prev == ret) {
                cnt = 0;
                state = 1;
            }
            prev = ret;
            rdp += bpp;
        }
        else if(state == 1) {
            uint32_t v = get_bits(in, rdp, 1);
            cnt++;
            rdp += 1;
            if(v == 1) {
                ret = prev;
                // A counter of 0 ends the run at once: this call then returns a new value in place
                // of the repeat.
                if(cnt == 11) {
                    cnt = get_bits(in, rdp, 6);
                    rdp += 6;
                    if(cnt != 0) {
                        state = 2;
                    }
                    else {
                        ret = get_bits(in, rdp, bpp);
                        prev = ret;
                        rdp += bpp;
                        state = 0;
                    }
                }
            }
            else {
                ret = get_bits(in, rdp, bpp);
                prev = ret;
                rdp += bpp;
                state = 0;
            }
        }
        else {
            ret = prev;
            // The call that brings the counter to 0 already returns the next new value, so a
            // counter of 3 gives two more repeats. Such a run is 2 + 11 + 2 = 15 pixels long.
            cnt--;
            if(cnt == 0) {
                ret = get_bits(in, rdp, bpp);
                prev = ret;
                rdp += bpp;
                state = 0;
            }
        }
        return ret;
    }
};

// Scales so that the highest code becomes 255: 3 * 85 for 2 bits, 7 * 255 / 7 for 3 bits and 15 *
// 17 for 4 bits. Other depths pass unchanged.
inline uint8_t to_a8(uint32_t v, uint8_t bpp)
{
    switch(bpp) {
        case 1: return v ? 255 : 0;
        case 2: return static_cast<uint8_t>(v * 85);
        case 3: return static_cast<uint8_t>((v * 255) / 7);
        case 4: return static_cast<uint8_t>(v * 17);
        default: return static_cast<uint8_t>(v);
    }
}

/* The two A8 pixels of each 4 bpp byte, the high half first in memory. */
struct NibblePairs {
    // Byte 0xA3 maps to 10 * 17 = 170 and 3 * 17 = 51. The table is computed at compile time and
    // saves the bit reader's work for 4-bit glyphs.
    uint8_t px[256][2];
    constexpr NibblePairs() : px()
    {
        for(int b = 0; b < 256; b++) {
            px[b][0] = static_cast<uint8_t>((b >> 4) * 17);
            px[b][1] = static_cast<uint8_t>((b & 0x0F) * 17);
        }
    }
};
constexpr NibblePairs kNibblePairs;

/* n pixels of bpp bits each from src (starting at its first bit) as A8 */
void unpack_plain(const uint8_t * src, uint8_t bpp, uint32_t n, uint8_t * out)
{
    if(bpp == 4) {
        for(uint32_t k = 0; k < n / 2; k++) memcpy(out + 2 * k, kNibblePairs.px[src[k]], 2);
        // An odd count leaves one pixel in the high half of a last byte: for n = 5, two bytes give
        // four pixels and src[2] gives the fifth.
        if(n & 1u) out[n - 1] = kNibblePairs.px[src[n / 2]][0];
        return;
    }
    for(uint32_t i = 0, bit = 0; i < n; i++, bit += bpp) out[i] = to_a8(get_bits(src, bit, bpp), bpp);
}

} // namespace

bool lv_font_get_glyph_dsc_fmt_txt(const lv_font_t * font, lv_font_glyph_dsc_t * dsc_out, uint32_t unicode_letter,
                                   uint32_t unicode_letter_next)
{
    bool is_tab = false;
    if(unicode_letter == '\t') {
        unicode_letter = ' ';
        is_tab = true;
    }
    const lv_font_fmt_txt_dsc_t * fdsc = static_cast<const lv_font_fmt_txt_dsc_t *>(font->dsc);
    uint32_t gid = find_gid(fdsc, unicode_letter);
    // False sends lv_font_get_glyph_dsc() on to the fallback font.
    if(gid == 0) return false;
    int32_t kern = 0;
    if(fdsc->kern_dsc) {
        uint32_t gid_next = find_gid(fdsc, unicode_letter_next);
        // The scale has four fraction bits, so 16 means 1: a value of -10 at scale 16 is -160 >> 4
        // = -10, in sixteenths of a pixel.
        if(gid_next) kern = (kern_value(fdsc, gid, gid_next) * static_cast<int32_t>(fdsc->kern_scale)) >> 4;
    }
    const lv_font_fmt_txt_glyph_dsc_t * g = &fdsc->glyph_dsc[gid];
    /* In 1/16 px: the advance (twice a space's for a tab) and the kerning
     * against the next letter, rounded to whole pixels together. */
    int32_t adv = static_cast<int32_t>(g->adv_w) * (is_tab ? 2 : 1) + kern;
    // Adding 8 rounds to the nearest pixel: an advance of 136 alone gives 144 >> 4 = 9, and with a
    // kerning of -10 it gives 134 >> 4 = 8.
    dsc_out->adv_w = static_cast<uint16_t>((adv + 8) >> 4);
    dsc_out->box_w = g->box_w;
    dsc_out->box_h = g->box_h;
    dsc_out->ofs_x = g->ofs_x;
    dsc_out->ofs_y = g->ofs_y;
    // Describes the unpacked bitmap, one byte per pixel without row padding, rather than the
    // packed source.
    dsc_out->stride = g->box_w;
    dsc_out->format = static_cast<lv_font_glyph_format_t>(fdsc->bpp);
    dsc_out->is_placeholder = 0;
    // lv_font_get_bitmap_fmt_txt() finds the glyph again by this index, without another map
    // search.
    dsc_out->gid.index = gid;
    if(is_tab) dsc_out->box_w = static_cast<uint16_t>(dsc_out->box_w * 2);
    return true;
}

const void * lv_font_get_bitmap_fmt_txt(lv_font_glyph_dsc_t * g_dsc, lv_draw_buf_t * draw_buf)
{
    const lv_font_t * font = g_dsc->resolved_font;
    const lv_font_fmt_txt_dsc_t * fdsc = static_cast<const lv_font_fmt_txt_dsc_t *>(font->dsc);
    const lv_font_fmt_txt_glyph_dsc_t * g = &fdsc->glyph_dsc[g_dsc->gid.index];
    uint32_t w = g->box_w, h = g->box_h;
    if(w == 0 || h == 0 || draw_buf == nullptr) return nullptr;
    // The output takes exactly w * h bytes; a 10 x 12 glyph needs 120.
    if(draw_buf->data_size < w * h) {
        LV_LOG_WARN("glyph buffer too small");
        return nullptr;
    }
    uint8_t * out = draw_buf->data;
    const uint8_t * src = &fdsc->glyph_bitmap[g->bitmap_index];
    uint8_t bpp = static_cast<uint8_t>(fdsc->bpp);
    if(fdsc->bitmap_format == LV_FONT_FMT_TXT_PLAIN) {
        /* Without a row stride the rows follow each other bit by bit: the
         * glyph unpacks as one long row. */
        if(fdsc->stride == 0) unpack_plain(src, bpp, w * h, out);
        else
            for(uint32_t y = 0; y < h; y++) unpack_plain(src + y * fdsc->stride, bpp, w, &out[y * w]);
    }
    else {
        Rle rle;
        rle.in = src;
        // Compressed 3-bit glyphs are read as 4-bit codes, and the scaling at the end uses the
        // same width.
        rle.bpp = bpp == 3 ? 4 : bpp;
        bool prefilter = fdsc->bitmap_format == LV_FONT_FMT_TXT_COMPRESSED;
        // The decoder carries its run across row ends, so it must be called once per pixel, row by
        // row from the top.
        for(uint32_t y = 0; y < h; y++) {
            for(uint32_t x = 0; x < w; x++) {
                uint32_t v = rle.next();
                if(prefilter && y > 0) {
                    /* Each line is stored as the difference (xor) to the line above. */
                    uint32_t above = out[(y - 1) * w + x];
                    v ^= above;
                }
                out[y * w + x] = static_cast<uint8_t>(v);
            }
        }
        uint32_t total = w * h;
        // Scaling waits until all rows are decoded, since the xor needs the raw codes of the line
        // above. A code of 5 above and a stored 3 give 6, which only now becomes 6 * 17 = 102.
        for(uint32_t i = 0; i < total; i++) out[i] = to_a8(out[i], rle.bpp);
    }
    return out;
}
