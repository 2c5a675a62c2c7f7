// Fonts in the library's bitmap format as its converter writes them.
#include "lvgl_fixture.h"

#include <cstring>
#include <string>

using lvtest::LvglTest;

#ifdef LVGL_TEST_FONT_PAIRS
// Defined outside this file under C names, so the whole suite is built only when
// LVGL_TEST_FONT_PAIRS is set.
extern "C" const lv_font_t test_font_compressed_1, test_font_plain_1, test_font_compressed_2, test_font_plain_2,
    test_font_compressed_4, test_font_plain_4;

namespace {
struct FontPair {
    const lv_font_t * compressed;
    const lv_font_t * plain;
    // Used only for the test's name; the glyphs are decoded from the fonts' own data.
    int bpp;
};
}

class CompressedFont : public LvglTest, public ::testing::WithParamInterface<FontPair> {};

TEST_P(CompressedFont, DecodesToTheSameGlyphsAsThePlainFont)
{
    static uint8_t a_mem[128 * 128], b_mem[128 * 128];
    const FontPair & p = GetParam();
    int glyphs = 0;
    // 0x21 to 0x7E are the visible ASCII characters; the space before them has no pixels to
    // compare.
    for(uint32_t ch = 0x21; ch < 0x7F; ch++) {
        lv_font_glyph_dsc_t ga, gb;
        // A missing glyph ends the test, as the steps below need both descriptors, while differing
        // pixels are only recorded, so one run lists all the differing characters.
        ASSERT_TRUE(lv_font_get_glyph_dsc(p.compressed, &ga, ch, 0));
        ASSERT_TRUE(lv_font_get_glyph_dsc(p.plain, &gb, ch, 0));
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
    // 0x7F - 0x21 = 94, which shows that the loop went through the whole range.
    EXPECT_EQ(glyphs, 94);
}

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
    // Five pixels too few for the whole text force a break at the space. The line space of 2
    // counts only between lines, so two lines add it once.
    lv_text_get_size(&two, "Hello world", f, 0, 2, one.x - 5, LV_TEXT_FLAG_NONE);
    EXPECT_EQ(two.y, 2 * lv_font_get_line_height(f) + 2);
    EXPECT_LT(two.x, one.x);
    lv_point_t nl;
    // A newline breaks the line even without a width limit.
    lv_text_get_size(&nl, "a\nb", f, 0, 0, LV_COORD_MAX, LV_TEXT_FLAG_NONE);
    EXPECT_EQ(nl.y, 2 * lv_font_get_line_height(f));
}

TEST_F(LvglTest, Utf8IsEditedByCharacter)
{
    lv_obj_t * ta = lv_textarea_create(lv_screen_active());
    // The literal is split because a b right after \xAD would be read as another hex digit. The
    // text is 5 bytes long but 3 characters, and the cursor counts characters.
    lv_textarea_set_text(ta, "a\xE4\xB8\xAD" "b"); /* a, U+4E2D, b */
    EXPECT_EQ(lv_textarea_get_cursor_pos(ta), 3u);
    // Deletes the character before the cursor: first the b at the end, later the a, once the
    // cursor stands at 1.
    lv_textarea_delete_char(ta);
    EXPECT_STREQ(lv_textarea_get_text(ta), "a\xE4\xB8\xAD");
    lv_textarea_set_cursor_pos(ta, 1);
    lv_textarea_delete_char(ta);
    EXPECT_STREQ(lv_textarea_get_text(ta), "\xE4\xB8\xAD");
    EXPECT_EQ(lv_textarea_get_cursor_pos(ta), 0u);
}

TEST_F(LvglTest, LabelInsertAndCutWorkOnCharacters)
{
    lv_obj_t * l = lv_label_create(lv_screen_active());
    lv_label_set_text(l, "a\xE4\xB8\xAD" "c");
    // Position 2 is a character index, byte 4 here; taken as a byte offset it would split the
    // three-byte character.
    lv_label_ins_text(l, 2, "b");
    EXPECT_STREQ(lv_label_get_text(l), "a\xE4\xB8\xAD" "bc");
    // Cuts one character at index 1, which is three bytes.
    lv_label_cut_text(l, 1, 1);
    EXPECT_STREQ(lv_label_get_text(l), "abc");
    lv_label_set_text_fmt(l, "%d-%s", 7, "x");
    EXPECT_STREQ(lv_label_get_text(l), "7-x");
}

TEST_F(LvglTest, PendingAsyncDeleteGoesWithTheObject)
{
    lv_obj_t * parent = lv_obj_create(lv_screen_active());
    lv_obj_t * child = lv_obj_create(parent);
    // This only queues the deletion for a later timer run. The parent's deletion frees the child
    // first, so the queued call has to be dropped with it.
    lv_obj_delete_async(child);
    lv_obj_delete(parent);
    run(50); /* the cancelled call must not touch the freed child */
    EXPECT_EQ(lv_obj_get_child_count(lv_screen_active()), 0u);
}
