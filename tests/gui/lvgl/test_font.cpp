// Fonts in the library's bitmap format as its converter writes them.
#include "lvgl_fixture.h"
#include "text_cases.h"

#include <cstring>
#include <string>
#include <vector>

using lvtest::LvglTest;

#ifdef LVGL_TEST_FONT_PAIRS
// Checks text handling from glyph data up to widgets: decoded bitmaps, line breaking, kerned
// advances, letter positions in labels and editing of UTF-8 text. Wrapping and kerning are
// measured by direct calls on constant fonts, while the tests that need widgets build them on the
// screen set up by LvglTest. Expected values are exact pixel sums, resting on a font of equal
// letter widths for wrapping and on a four-letter font with known kerning, built below, for
// advances. The comparison of compressed and plain glyphs is compiled only with
// LVGL_TEST_FONT_PAIRS, as its six fonts must then be linked in.
extern "C" const lv_font_t test_font_compressed_1, test_font_plain_1, test_font_compressed_2, test_font_plain_2,
    test_font_compressed_4, test_font_plain_4;

namespace {
struct FontPair {
    const lv_font_t * compressed;
    const lv_font_t * plain;
    int bpp;
};
}

class CompressedFont : public LvglTest, public ::testing::WithParamInterface<FontPair> {};

TEST_P(CompressedFont, DecodesToTheSameGlyphsAsThePlainFont)
{
    // Both bitmaps must exist at once for the comparison, so each font has its own memory. Static
    // storage keeps the two 16384-byte arrays off the stack.
    static uint8_t a_mem[128 * 128], b_mem[128 * 128];
    const FontPair & p = GetParam();
    int glyphs = 0;
    // 0x21 to 0x7E is printable ASCII without the space: 0x7F - 0x21 = 94 characters, the count
    // expected after the loop.
    for(uint32_t ch = 0x21; ch < 0x7F; ch++) {
        lv_font_glyph_dsc_t ga, gb;
        ASSERT_TRUE(lv_font_get_glyph_dsc(p.compressed, &ga, ch, 0));
        ASSERT_TRUE(lv_font_get_glyph_dsc(p.plain, &gb, ch, 0));
        // The box of ga alone sets how many bytes are compared below, so both boxes must agree
        // first.
        ASSERT_EQ(ga.box_w, gb.box_w);
        ASSERT_EQ(ga.box_h, gb.box_h);
        lv_draw_buf_t da, db;
        lv_draw_buf_init(&da, 128, 128, LV_COLOR_FORMAT_A8, 128, a_mem, sizeof(a_mem));
        lv_draw_buf_init(&db, 128, 128, LV_COLOR_FORMAT_A8, 128, b_mem, sizeof(b_mem));
        const uint8_t * a = static_cast<const uint8_t *>(lv_font_get_glyph_bitmap(&ga, &da));
        const uint8_t * b = static_cast<const uint8_t *>(lv_font_get_glyph_bitmap(&gb, &db));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(std::memcmp(a, b, static_cast<size_t>(ga.box_w) * ga.box_h), 0) << "U+" << std::hex << ch;
        glyphs++;
    }
    EXPECT_EQ(glyphs, 94);
}

// The lambda names the cases Bpp1, Bpp2 and Bpp4; test names must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Bpp, CompressedFont,
                         ::testing::Values(FontPair{&test_font_compressed_1, &test_font_plain_1, 1},
                                           FontPair{&test_font_compressed_2, &test_font_plain_2, 2},
                                           FontPair{&test_font_compressed_4, &test_font_plain_4, 4}),
                         [](const ::testing::TestParamInfo<FontPair> & i) { return "Bpp" + std::to_string(i.param.bpp); });
#endif

TEST_F(LvglTest, TextSizeFollowsTheFontAndWraps)
{
    const lv_font_t * f = &lv_font_montserrat_14;
    lv_point_t one, two;
    lv_text_get_size(&one, "Hello world", f, 0, 0, LV_COORD_MAX, LV_TEXT_FLAG_NONE);
    EXPECT_EQ(one.y, lv_font_get_line_height(f));
    // Five pixels less than the whole text needs forces a break at the space. The height is then
    // two lines plus one gap of 2 px, and the width is that of the longer line.
    lv_text_get_size(&two, "Hello world", f, 0, 2, one.x - 5, LV_TEXT_FLAG_NONE);
    EXPECT_EQ(two.y, 2 * lv_font_get_line_height(f) + 2);
    EXPECT_LT(two.x, one.x);
    lv_point_t nl;
    lv_text_get_size(&nl, "a\nb", f, 0, 0, LV_COORD_MAX, LV_TEXT_FLAG_NONE);
    EXPECT_EQ(nl.y, 2 * lv_font_get_line_height(f));
}

using lvtest::mono_font;
using lvtest::WrapCase;
using lvtest::wrap;

TEST(TextWrap, BreaksLinesAtBreakCharactersKeepingThemOnTheLine)
{
    // Every letter used here is 10 px wide. "1-99999999=" needs 110 px, so in 100 px it breaks
    // after "1-" and leaves a second line of 90 px.
    const lv_font_t f = mono_font();
    // Each row gives text, width, letter space, flags and expected lines. With letter space 2,
    // "ab" takes 10 + 2 + 10 = 22 of 24 px, so the space moves on; "cd" does not fit behind it and
    // gets a third line. At width 0 a line still takes one letter, so wrapping always advances.
    const WrapCase cases[] = {
        /* a break character stays at the end of its line */
        {"1-99999999=", 100, 0, LV_TEXT_FLAG_NONE, {"1-", "99999999="}},
        {"12345.5+1=", 60, 0, LV_TEXT_FLAG_NONE, {"12345.", "5+1="}},
        {"a_b;c", 20, 0, LV_TEXT_FLAG_NONE, {"a_", "b;", "c"}},
        /* a space that still fits ends its line; one that does not starts the next */
        {"ab cd", 30, 0, LV_TEXT_FLAG_NONE, {"ab ", "cd"}},
        {"a) b", 20, 0, LV_TEXT_FLAG_NONE, {"a)", " b"}},
        {"ab cd", 24, 2, LV_TEXT_FLAG_NONE, {"ab", " ", "cd"}},
        /* a line's first word is cut where it stops fitting, later words move whole */
        {"abcdefgh", 50, 0, LV_TEXT_FLAG_NONE, {"abcde", "fgh"}},
        {"ab cdefgh", 50, 0, LV_TEXT_FLAG_NONE, {"ab ", "cdefg", "h"}},
        {"ab", 0, 0, LV_TEXT_FLAG_NONE, {"a", "b"}},
        /* line breaks end a line and belong to it */
        {"ab\ncd", 100, 0, LV_TEXT_FLAG_NONE, {"ab\n", "cd"}},
        {"ab\n\ncd", 100, 0, LV_TEXT_FLAG_NONE, {"ab\n", "\n", "cd"}},
        /* CJK letters are words of their own */
        {"\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", 20, 0, LV_TEXT_FLAG_NONE,
         {"\xE4\xB8\xAD\xE6\x96\x87", "\xE5\xAD\x97"}},
        /* without wrapping only line breaks count */
        {"a b c\nd", 10, 0, LV_TEXT_FLAG_EXPAND, {"a b c\n", "d"}},
        {"a-b-c", 10, 0, LV_TEXT_FLAG_FIT, {"a-b-c"}},
    };
    for(const WrapCase & c : cases) EXPECT_EQ(wrap(&f, c), c.lines) << '"' << c.text << "\" in " << c.width << " px";
}

TEST(TextWrap, LineWidthsCountEveryLetterOfTheLine)
{
    const lv_font_t f = mono_font();
    int32_t used = 0;
    // The result is the length of the line "1-", and used receives its width, 2 * 10 px.
    EXPECT_EQ(lv_text_get_next_line("1-99999999=", &f, 0, 100, &used, LV_TEXT_FLAG_NONE), 2u);
    EXPECT_EQ(used, 20);
    // Letter space stands between letters and not after the last: 10 + 3 + 10.
    EXPECT_EQ(lv_text_get_width("1-", 2, &f, 3), 23);
    EXPECT_EQ(lv_text_get_width("a\nb", 3, &f, 3), 23); /* the line break is no letter */
    lv_point_t size;
    // The lines are "12345." and "5+1=", 60 and 40 px wide; the size takes the wider one.
    lv_text_get_size(&size, "12345.5+1=", &f, 0, 4, 60, LV_TEXT_FLAG_NONE);
    EXPECT_EQ(size.x, 60);
    EXPECT_EQ(size.y, 2 * 16 + 4);
    // A line break at the very end opens an empty line that counts towards the height.
    lv_text_get_size(&size, "ab\n", &f, 0, 4, 100, LV_TEXT_FLAG_NONE);
    EXPECT_EQ(size.y, 2 * 16 + 4);
}

namespace {
/* A font of four letters A B C D, 10, 10.5, 10 and 10 px wide, kerned
 * A-A and A-B by -1 px, A-D by -0.5 px and C-A by +1.5 px (1/16 px units
 * at kern_scale 16), by classes or by pairs. */
const lv_font_fmt_txt_glyph_dsc_t kern_glyphs[] = {
    {0, 0, 0, 0, 0, 0}, {0, 160, 0, 0, 0, 0}, {0, 168, 0, 0, 0, 0}, {0, 160, 0, 0, 0, 0}, {0, 160, 0, 0, 0, 0},
};
// Maps the four codes from 0x41 on to glyphs 1 to 4. Glyph 0 is the reserved empty entry at the
// head of kern_glyphs.
const lv_font_fmt_txt_cmap_t kern_cmap = {0x41, 4, 1, nullptr, nullptr, 0, LV_FONT_FMT_TXT_CMAP_FORMAT0_TINY};
// Both class tables are indexed by glyph number, and class 0 means no kerning. A is left class 1
// and C left class 2, while A and B share right class 1 and D has right class 2.
const uint8_t kern_left[] = {0, 1, 0, 2, 0};
const uint8_t kern_right[] = {0, 1, 1, 0, 2};
// One row per left class, one column per right class, both counted from 1. C before A is left 2,
// right 1, so index (2 - 1) * 2 + 0 = 2 gives 24, or +1.5 px.
const int8_t kern_class_values[] = {-16, -8, 24, 0};
const lv_font_fmt_txt_kern_classes_t kern_by_class = {kern_class_values, kern_left, kern_right, 2, 2};
// Left and right glyph numbers alternate: A-A, A-B, A-D, C-A. The pairs stay in ascending order
// because the library finds them by binary search, and pair_values follows the same order.
const uint8_t pair_ids8[] = {1, 1, 1, 2, 1, 4, 3, 1};
const uint16_t pair_ids16[] = {1, 1, 1, 2, 1, 4, 3, 1};
const int8_t pair_values[] = {-16, -16, -8, 24};
const lv_font_fmt_txt_kern_pair_t kern_by_pair8 = {pair_ids8, pair_values, 4, 0};
// The last field selects the width of the glyph numbers: 0 for 8 bits, 1 for 16 bits.
const lv_font_fmt_txt_kern_pair_t kern_by_pair16 = {pair_ids16, pair_values, 4, 1};

// font.dsc points at the dsc member of the same object, so the font of a copy would still read the
// original's dsc. The glyph boxes are 0 by 0, hence no bitmap data is set.
struct KernFont {
    lv_font_fmt_txt_dsc_t dsc{};
    lv_font_t font{};
    // kern is untyped, so classes must tell truthfully whether it points to a class table or a
    // pair table.
    KernFont(const void * kern, bool classes, uint16_t scale = 16)
    {
        dsc.glyph_dsc = kern_glyphs;
        dsc.cmaps = &kern_cmap;
        dsc.kern_dsc = kern;
        dsc.kern_scale = scale;
        dsc.cmap_num = 1;
        dsc.bpp = 4;
        dsc.kern_classes = classes ? 1 : 0;
        font.get_glyph_dsc = lv_font_get_glyph_dsc_fmt_txt;
        font.get_glyph_bitmap = lv_font_get_bitmap_fmt_txt;
        font.line_height = 16;
        font.base_line = 3;
        font.dsc = &dsc;
    }
};
} // namespace

TEST(Kerning, AdvancesAreKernedAgainstTheNextLetterAndRounded)
{
    KernFont by_class(&kern_by_class, true), by_pair8(&kern_by_pair8, false), by_pair16(&kern_by_pair16, false);
    // Advances are summed in 1/16 px and rounded with halves going up. A-D is 160 - 8 = 152, or
    // 9.5 px, giving 10; C-A is 160 + 24 = 184, or 11.5 px, giving 12. Z has no glyph and 0 means
    // no next letter, so neither kerns.
    const struct {
        uint32_t letter, next;
        uint16_t width;
    } cases[] = {
        {'A', 'A', 9}, {'A', 'B', 9}, {'A', 'D', 10}, {'C', 'A', 12}, {'A', 'C', 10},
        {'B', 'A', 11}, {'B', 0, 11}, {'A', 'Z', 10}, {'A', 0, 10},
    };
    for(const KernFont * f : {&by_class, &by_pair8, &by_pair16})
        for(const auto & c : cases)
            EXPECT_EQ(lv_font_get_glyph_width(&f->font, c.letter, c.next), c.width)
                    << char(c.letter) << char(c.next ? c.next : '-') << (f == &by_class ? " by class" : " by pair");
    // Scale 32 doubles the kerning but not the advance: A-A becomes 10 - 2 and C-A 10 + 3.
    KernFont doubled(&kern_by_class, true, 32);
    EXPECT_EQ(lv_font_get_glyph_width(&doubled.font, 'A', 'A'), 8);
    EXPECT_EQ(lv_font_get_glyph_width(&doubled.font, 'C', 'A'), 13);
    lv_font_set_kerning(&by_class.font, LV_FONT_KERNING_NONE);
    EXPECT_EQ(lv_font_get_glyph_width(&by_class.font, 'A', 'A'), 10);
}

TEST(Kerning, TextWidthsAndLinesUseKernedAdvances)
{
    KernFont k(&kern_by_class, true);
    // A before A, A before B, then B alone, whose 10.5 px round up to 11.
    EXPECT_EQ(lv_text_get_width("AAB", 3, &k.font, 0), 9 + 9 + 11);
    EXPECT_EQ(lv_text_get_width("CA", 2, &k.font, 2), 12 + 2 + 10);
    /* a line's last letter is kerned against the first of the next line */
    EXPECT_EQ(lv_text_get_width("AA", 1, &k.font, 0), 9);
    /* "AAAA" is 37 px kerned (40 without): it fits 37 px on one line */
    EXPECT_EQ(lv_text_get_next_line("AAAA", &k.font, 0, 37, nullptr, LV_TEXT_FLAG_NONE), 4u);
    // Three letters kerned against their successors take 27 px; the fourth would add 10 and exceed
    // 36.
    EXPECT_EQ(lv_text_get_next_line("AAAA", &k.font, 0, 36, nullptr, LV_TEXT_FLAG_NONE), 3u);
}

TEST_F(LvglTest, LabelLettersStandAtKernedPositions)
{
    KernFont k(&kern_by_class, true);
    lv_obj_t * l = lv_label_create(lv_screen_active());
    lv_obj_set_style_text_font(l, &k.font, 0);
    lv_label_set_text(l, "AABC");
    lv_obj_update_layout(l);
    EXPECT_EQ(lv_obj_get_content_width(l), 9 + 9 + 11 + 10);
    lv_point_t p;
    // Each position is the sum of the kerned advances before it: 9, 9 + 9, 9 + 9 + 11.
    const int32_t x[] = {0, 9, 18, 29};
    for(uint32_t i = 0; i < 4; i++) {
        lv_label_get_letter_pos(l, i, &p);
        EXPECT_EQ(p.x, x[i]) << i;
    }
}

TEST_F(LvglTest, AnEmptyLabelsPositionFollowsItsAlignment)
{
    /* where the cursor of an empty text area stands */
    const struct {
        lv_text_align_t align;
        int32_t x;
    } cases[] = {{LV_TEXT_ALIGN_LEFT, 0}, {LV_TEXT_ALIGN_AUTO, 0}, {LV_TEXT_ALIGN_CENTER, 50}, {LV_TEXT_ALIGN_RIGHT, 100}};
    for(const auto & c : cases) {
        lv_obj_t * l = lv_label_create(lv_screen_active());
        lv_obj_set_width(l, 100);
        lv_label_set_text(l, "");
        lv_obj_set_style_text_align(l, c.align, 0);
        lv_obj_update_layout(l);
        // Starts at values no case expects, so a call that leaves p untouched fails.
        lv_point_t p = {-1, -1};
        lv_label_get_letter_pos(l, 0, &p);
        EXPECT_EQ(p.x, c.x) << c.align;
        EXPECT_EQ(p.y, 0) << c.align;
        lv_obj_delete(l);
    }
}

TEST(Kerning, BuiltInMontserratIsKerned)
{
    const lv_font_t * f = &lv_font_montserrat_14;
    // Next letter 0 gives the unkerned advance to compare with.
    for(const char * pair : {"To", "Wa", "LT"})
        EXPECT_LT(lv_font_get_glyph_width(f, pair[0], pair[1]), lv_font_get_glyph_width(f, pair[0], 0)) << pair;
}

TEST_F(LvglTest, Utf8IsEditedByCharacter)
{
    lv_obj_t * ta = lv_textarea_create(lv_screen_active());
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xAD escape. The text has 5 bytes but 3 characters, and the cursor counts characters.
    lv_textarea_set_text(ta, "a\xE4\xB8\xAD" "b"); /* a, U+4E2D, b */
    EXPECT_EQ(lv_textarea_get_cursor_pos(ta), 3u);
    lv_textarea_delete_char(ta);
    EXPECT_STREQ(lv_textarea_get_text(ta), "a\xE4\xB8\xAD");
    lv_textarea_set_cursor_pos(ta, 1);
    // Deletes the character before the cursor, here "a", and moves the cursor back to 0.
    lv_textarea_delete_char(ta);
    EXPECT_STREQ(lv_textarea_get_text(ta), "\xE4\xB8\xAD");
    EXPECT_EQ(lv_textarea_get_cursor_pos(ta), 0u);
}

TEST_F(LvglTest, LabelInsertAndCutWorkOnCharacters)
{
    lv_obj_t * l = lv_label_create(lv_screen_active());
    lv_label_set_text(l, "a\xE4\xB8\xAD" "c");
    // Position 2 counts characters, which is byte 4, just behind the three-byte letter. The cut
    // below removes those three bytes as one character.
    lv_label_ins_text(l, 2, "b");
    EXPECT_STREQ(lv_label_get_text(l), "a\xE4\xB8\xAD" "bc");
    lv_label_cut_text(l, 1, 1);
    EXPECT_STREQ(lv_label_get_text(l), "abc");
    lv_label_set_text_fmt(l, "%d-%s", 7, "x");
    EXPECT_STREQ(lv_label_get_text(l), "7-x");
}

TEST_F(LvglTest, PendingAsyncDeleteGoesWithTheObject)
{
    lv_obj_t * parent = lv_obj_create(lv_screen_active());
    lv_obj_t * child = lv_obj_create(parent);
    lv_obj_delete_async(child);
    // Deleting the parent frees the child at once, while its asynchronous deletion is still queued
    // for the timer handler.
    lv_obj_delete(parent);
    run(50); /* the cancelled call must not touch the freed child */
    EXPECT_EQ(lv_obj_get_child_count(lv_screen_active()), 0u);
}
