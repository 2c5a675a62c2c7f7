// Pixel probes through the file frame buffer, and screen loading.
#include "fake_fb_device.h"
#include "lvgl_fixture.h"

namespace {
// Returns the area by value so a test can read one edge inline. The coordinates are those of the
// last layout pass, so callers first update the layout or refresh.
lv_area_t coords_of(const lv_obj_t * obj)
{
    lv_area_t a;
    lv_obj_get_coords(obj, &a);
    return a;
}
}

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using lvtest::LvglTest;

namespace {
// Adds a second display that writes its frames to a temporary file, so tests can check the pixels
// that reach the frame buffer rather than LVGL's own state.
class FileFrame : public LvglTest {
protected:
    void SetUp() override
    {
        LvglTest::SetUp();
        // mkstemp writes the final name over the X's, so this has to be a writable array. It also
        // creates the file, which then exists before the driver is given its path; the descriptor
        // itself is not needed.
        char tmpl[] = "/tmp/lvgl_frame_XXXXXX";
        int fd = mkstemp(tmpl);
        ASSERT_GE(fd, 0);
        close(fd);
        path = tmpl;
        fb = lv_linux_fbdev_create();
        lv_linux_fbdev_set_file(fb, path.c_str());
        lv_tick_set_cb(lvtest::Clock::get); /* the driver set a tick of its own */
        // A screen made with a null parent goes to the default display, so this must come before
        // scr is created.
        lv_display_set_default(fb);
        scr = lv_obj_create(nullptr);
        // Without theme styles there is no border, padding or radius, and an untouched pixel reads
        // exactly 0x000000.
        lv_obj_remove_style_all(scr);
        lv_obj_set_style_bg_color(scr, lv_color_black(), 0);
        lv_obj_set_style_bg_opa(scr, LV_OPA_COVER, 0);
        lv_screen_load(scr);
    }

    void TearDown() override
    {
        LvglTest::TearDown();
        unlink(path.c_str());
    }

    /* Refresh, then read one pixel of the written frame as 0xRRGGBB. */
    uint32_t probe(int32_t x, int32_t y)
    {
        // Draws at once instead of waiting for the refresh timer, so changes made just before the
        // call are in the file when it is read.
        lv_refr_now(fb);
        std::ifstream f(path, std::ios::binary);
        std::vector<char> raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(raw.size(), 320u * 240u * 2u);
        // The marker has more than 24 bits, so it can never equal a colour a test expects. x and y
        // are not checked: they must lie within 320 x 240.
        if(raw.size() < 320u * 240u * 2u) return 0xDEADBEEF;
        // Rows follow each other without gaps, two bytes per pixel: (60, 80) is pixel 80 * 320 +
        // 60 = 25660, at byte 51320.
        size_t o = (static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 2;
        // The low byte comes first. The casts to uint8_t stop a negative char from spreading its
        // sign into the high byte.
        uint16_t c = static_cast<uint16_t>(static_cast<uint8_t>(raw[o]) | (static_cast<uint8_t>(raw[o + 1]) << 8));
        uint32_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
        // Repeats the top bits in the low ones, so full intensity reads 0xFF and not 0xF8. Other
        // values come back rounded: blue 0xF3 is stored as 30 and reads 0xF7, so expected colours
        // must be ones that RGB565 can hold.
        return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }

    // With all styles removed the filled area is exactly w x h, and a child's position counts from
    // its parent's corner with no padding.
    lv_obj_t * box(lv_obj_t * parent, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color, int32_t radius)
    {
        lv_obj_t * o = lv_obj_create(parent);
        lv_obj_remove_style_all(o);
        lv_obj_set_pos(o, x, y);
        lv_obj_set_size(o, w, h);
        lv_obj_set_style_bg_color(o, lv_color_hex(color), 0);
        lv_obj_set_style_bg_opa(o, LV_OPA_COVER, 0);
        lv_obj_set_style_radius(o, radius, 0);
        return o;
    }

    std::string path;
    lv_display_t * fb = nullptr;
    lv_obj_t * scr = nullptr;
};

// For pixels of white shapes that a transform may have blended at the edges, where an exact
// 0xFFFFFF would be too strict.
bool bright(uint32_t c)
{
    return ((c >> 16) & 0xFF) > 0x80 && ((c >> 8) & 0xFF) > 0x80 && (c & 0xFF) > 0x80;
}
} // namespace

TEST_F(FileFrame, FileFrameBufferIsAFull320x240Frame)
{
    EXPECT_EQ(lv_display_get_horizontal_resolution(fb), 320);
    EXPECT_EQ(lv_display_get_vertical_resolution(fb), 240);
    EXPECT_EQ(probe(0, 0), 0x000000u);
}

// A device reports the panel's width in millimetres when it knows it: the
// display's dots per inch follow, rounded up; else they stay the default.
TEST_F(LvglTest, DeviceFrameBufferTakesItsDpiFromThePanelWidth)
{
    struct Case {
        uint32_t width_mm;
        int32_t dpi;
    };
    // The value is 320 * 25.4 / mm, or 8128 / mm: 8128 / 53 = 153.36 gives 154, and 8128 / 1000 =
    // 8.128 gives 9.
    const Case cases[] = {
        {0, LV_DPI_DEF},           // not known
        {0xFFFFFFFFu, LV_DPI_DEF}, // all ones: not known either
        {64, 127},                 // 320 px over 64 mm: 127.0
        {53, 154},                 // 153.4, rounded up
        {1000, 9},                 // 8.1
    };
    for(const Case & c : cases) {
        // The width has to be in place before the display is given its device, so each case builds
        // a new display and deletes it again.
        fake_fb_set_width_mm(c.width_mm);
        lv_display_t * fb = lv_linux_fbdev_create();
        lv_linux_fbdev_set_file(fb, FAKE_FB_DEVICE);
        lv_tick_set_cb(lvtest::Clock::get); /* the driver set a tick of its own */
        EXPECT_EQ(lv_display_get_horizontal_resolution(fb), 320);
        EXPECT_EQ(lv_display_get_vertical_resolution(fb), 240);
        EXPECT_EQ(lv_display_get_dpi(fb), c.dpi) << c.width_mm << " mm";
        lv_display_delete(fb);
    }
    fake_fb_set_width_mm(0);
}

TEST_F(FileFrame, RoundedRectangleClipsItsChild)
{
    lv_obj_t * r = box(scr, 50, 50, 100, 80, 0xFF0000, 20);
    // The position is relative to the red box, so the child starts at (110, 90) and runs past the
    // parent's last column, 149, and last row, 129.
    lv_obj_t * child = box(r, 60, 40, 100, 100, 0x00FF00, 0);
    (void)child;
    EXPECT_EQ(probe(60, 60 + 20), 0xFF0000u);   /* inside the red box */
    EXPECT_EQ(probe(50, 50), 0x000000u);        /* cut-off corner */
    EXPECT_EQ(probe(140, 120), 0x00FF00u);      /* child inside the parent */
    EXPECT_EQ(probe(155, 125), 0x000000u);      /* child beyond the parent's edge is clipped */
}

TEST_F(FileFrame, BorderAndOpacity)
{
    lv_obj_t * r = box(scr, 10, 10, 60, 60, 0x0000FF, 0);
    lv_obj_set_style_border_width(r, 4, 0);
    lv_obj_set_style_border_color(r, lv_color_white(), 0);
    lv_obj_set_style_border_opa(r, LV_OPA_COVER, 0);
    lv_obj_t * half = box(scr, 100, 10, 40, 40, 0xFFFFFF, 0);
    lv_obj_set_style_bg_opa(half, LV_OPA_50, 0);
    // The border lies inside the box, in columns 10 to 13 on the left, so x = 11 hits it.
    EXPECT_EQ(probe(11, 30), 0xFFFFFFu);
    EXPECT_EQ(probe(40, 40), 0x0000FFu);
    uint32_t h = probe(120, 30);
    // Half-opaque white over black gives about 128. The margin covers rounding and the steps of
    // about 8 that five bits of red allow.
    EXPECT_NEAR(static_cast<int>((h >> 16) & 0xFF), 128, 12);
}

TEST_F(FileFrame, TextIsDrawnInItsColour)
{
    lv_obj_t * l = lv_label_create(scr);
    lv_label_set_text(l, "HHHH");
    lv_obj_set_style_text_color(l, lv_color_white(), 0);
    lv_obj_set_pos(l, 20, 20);
    // Size and position are only worked out in a layout pass; without it the width and height read
    // below would be out of date.
    lv_obj_update_layout(l);
    int32_t w = lv_obj_get_width(l), h = lv_obj_get_height(l);
    EXPECT_GT(w, 20);
    EXPECT_EQ(h, lv_font_get_line_height(&lv_font_montserrat_14));
    int lit = 0;
    lv_refr_now(fb);
    // Reads the frame once for the whole scan; probe() would refresh and reread the file for each
    // of the 76800 pixels.
    std::ifstream f(path, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    for(int32_t y = 0; y < 240; y++)
        for(int32_t x = 0; x < 320; x++) {
            size_t o = (static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 2;
            uint16_t c = static_cast<uint16_t>(static_cast<uint8_t>(raw[o]) | (static_cast<uint8_t>(raw[o + 1]) << 8));
            // The screen is black, so any non-zero pixel was drawn by the label and must lie
            // inside its box.
            if(c != 0) {
                EXPECT_TRUE(x >= 20 && x < 20 + w && y >= 20 && y < 20 + h) << x << "," << y;
                lit++;
            }
        }
    // Keeps the test from passing when no text is drawn at all.
    EXPECT_GT(lit, 40);
}

namespace {
/* 8 x 8 RGB565A8 image: white; alpha 0 in the left half, 255 in the right half. */
struct AlphaImage {
    uint8_t data[8 * 8 * 3];
    lv_image_dsc_t dsc;
    AlphaImage()
    {
        for(int i = 0; i < 64; i++) {
            data[i * 2] = 0xFF;
            data[i * 2 + 1] = 0xFF;
            // The alpha plane follows the 128 colour bytes, one byte per pixel. Pixel 13 is row 1,
            // column 5, so its alpha is 255.
            data[128 + i] = (i % 8) < 4 ? 0 : 255;
        }
        dsc = lv_image_dsc_t();
        dsc.header.magic = LV_IMAGE_HEADER_MAGIC;
        dsc.header.cf = LV_COLOR_FORMAT_RGB565A8;
        dsc.header.w = 8;
        dsc.header.h = 8;
        // Bytes per row of the colour plane only: 8 pixels of 2 bytes.
        dsc.header.stride = 16;
        dsc.data_size = sizeof(data);
        // Points into this same object, so a copy's descriptor would still refer to the original's
        // pixels.
        dsc.data = data;
    }
};

/* 20 x 4 opaque RGB565 bar. */
struct BarImage {
    uint16_t data[20 * 4];
    lv_image_dsc_t dsc;
    BarImage()
    {
        for(uint16_t & p : data) p = 0xFFFF;
        dsc = lv_image_dsc_t();
        dsc.header.magic = LV_IMAGE_HEADER_MAGIC;
        dsc.header.cf = LV_COLOR_FORMAT_RGB565;
        dsc.header.w = 20;
        dsc.header.h = 4;
        dsc.header.stride = 40;
        dsc.data_size = sizeof(data);
        dsc.data = reinterpret_cast<const uint8_t *>(data);
    }
};
} // namespace

TEST_F(FileFrame, ImageWithAlphaPlaneShowsTheBackgroundWhereTransparent)
{
    // The widget keeps a pointer to the descriptor and outlives the test body, hence static.
    static AlphaImage img;
    lv_obj_t * i = lv_image_create(scr);
    lv_image_set_src(i, &img.dsc);
    lv_obj_set_pos(i, 100, 100);
    lv_obj_update_layout(i);
    EXPECT_EQ(lv_obj_get_width(i), 8);
    EXPECT_EQ(probe(101, 103), 0x000000u);
    EXPECT_EQ(probe(106, 103), 0xFFFFFFu);
}

TEST_F(FileFrame, RotatedImageTurnsAboutItsCentre)
{
    static BarImage img;
    lv_obj_t * i = lv_image_create(scr);
    lv_image_set_src(i, &img.dsc);
    lv_obj_set_pos(i, 100, 100); /* centre at (110, 102) */
    EXPECT_TRUE(bright(probe(101, 102)));
    EXPECT_EQ(probe(110, 92), 0x000000u);
    // Angles are in tenths of a degree. After a quarter turn the 20 x 4 bar stands upright, about
    // rows 92 to 111, so its former left end is black.
    lv_image_set_rotation(i, 900);
    EXPECT_EQ(probe(101, 102), 0x000000u);
    EXPECT_TRUE(bright(probe(110, 94)));
    EXPECT_TRUE(bright(probe(110, 110)));
    lv_image_set_rotation(i, 0);
    // 256 is the natural size, so 512 doubles it: the bar now starts near x = 90, and x = 92 is
    // lit although the unscaled bar began at 100.
    lv_image_set_scale(i, 512);
    EXPECT_TRUE(bright(probe(92, 102)));
}

TEST_F(FileFrame, LineWithRoundEnds)
{
    static lv_draw_buf_t * buf;
    buf = lv_draw_buf_create(40, 40, LV_COLOR_FORMAT_RGB565, 0);
    ASSERT_NE(buf, nullptr);
    lv_draw_buf_clear(buf, nullptr);
    lv_obj_t * canvas = lv_canvas_create(scr);
    lv_canvas_set_draw_buf(canvas, buf);
    lv_layer_t layer;
    lv_canvas_init_layer(canvas, &layer);
    lv_draw_line_dsc_t d;
    lv_draw_line_dsc_init(&d);
    d.color = lv_color_white();
    d.width = 6;
    // The caps have half the width as radius, 3 px, so the line reaches from about x = 7 to x =
    // 33: 8 is lit and 4 is not.
    d.round_start = 1;
    d.round_end = 1;
    d.p1.x = 10;
    d.p1.y = 20;
    d.p2.x = 30;
    d.p2.y = 20;
    lv_draw_line(&layer, &d);
    // lv_draw_line only queues the work; the pixels may be read once the layer is finished.
    lv_canvas_finish_layer(canvas, &layer);
    // Counts on rows of exactly 40 pixels with no padding between them.
    auto px = [&](int x, int y) { return reinterpret_cast<uint16_t *>(buf->data)[y * 40 + x]; };
    EXPECT_EQ(px(20, 20), 0xFFFF);
    EXPECT_EQ(px(20, 22), 0xFFFF);
    EXPECT_EQ(px(20, 26), 0x0000);
    EXPECT_EQ(px(8, 20), 0xFFFF);  /* the round cap reaches past the end point */
    EXPECT_EQ(px(4, 20), 0x0000);
    // The canvas draws from the buffer, so it goes first.
    lv_obj_delete(canvas);
    lv_draw_buf_destroy(buf);
}

TEST_F(FileFrame, MoveRightLoadSlidesAndDeletesTheOldScreen)
{
    lv_obj_t * next = lv_obj_create(nullptr);
    lv_obj_remove_style_all(next);
    lv_obj_set_style_bg_color(next, lv_color_white(), 0);
    lv_obj_set_style_bg_opa(next, LV_OPA_COVER, 0);
    // Lambdas passed as C callbacks cannot capture, so the counters are static, and they are reset
    // for repeated runs.
    static int loaded, unloaded_deleted;
    loaded = 0;
    unloaded_deleted = 0;
    lv_obj_add_event_cb(next, [](lv_event_t *) { loaded++; }, LV_EVENT_SCREEN_LOADED, nullptr);
    lv_obj_add_event_cb(scr, [](lv_event_t *) { unloaded_deleted++; }, LV_EVENT_DELETE, nullptr);
    // The last argument deletes the old screen when the slide ends, after which scr is dangling
    // and must not be used.
    lv_screen_load_anim(next, LV_SCR_LOAD_ANIM_MOVE_RIGHT, 100, 0, true);
    run(50);
    EXPECT_EQ(lv_screen_active(), next);
    lv_obj_update_layout(next);
    // Halfway through the 100 ms the new screen is still coming in from the left, between x = -320
    // and 0: white at the left edge, the old black at the right.
    EXPECT_LT(coords_of(next).x1, 0);
    EXPECT_GT(coords_of(next).x1, -320);
    EXPECT_TRUE(bright(probe(0, 120)));
    EXPECT_EQ(probe(319, 120), 0x000000u);
    run(200);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(unloaded_deleted, 1);
    EXPECT_EQ(probe(319, 120), 0xFFFFFFu);
    EXPECT_EQ(coords_of(next).x1, 0);
}

TEST_F(FileFrame, TopLayerDrawsOverTheScreen)
{
    lv_obj_t * modal = box(lv_layer_top(), 0, 0, 320, 240, 0x0000FF, 0);
    (void)modal;
    // Created after the blue box yet drawn beneath it: the layer decides, not the order of
    // creation.
    box(scr, 0, 0, 100, 100, 0xFF0000, 0);
    EXPECT_EQ(probe(50, 50), 0x0000FFu);
}

TEST_F(FileFrame, DarkDefaultThemeColoursScreensAndButtons)
{
    lv_theme_t * th = lv_theme_default_init(fb, lv_palette_main(LV_PALETTE_BLUE), lv_palette_main(LV_PALETTE_RED), true,
                                            &lv_font_montserrat_14);
    // Theme styles are applied when an object is created, so the theme must be set before the
    // screen and button exist.
    lv_display_set_theme(fb, th);
    lv_obj_t * s = lv_obj_create(nullptr);
    lv_obj_t * b = lv_button_create(s);
    lv_obj_set_size(b, 100, 50);
    lv_obj_center(b);
    lv_screen_load(s);
    EXPECT_EQ(probe(5, 5), 0x101418u);     /* #15171A in RGB565 */
    EXPECT_EQ(probe(160, 120), 0x2196F7u); /* the blue palette's main shade, #2196F3 */
    EXPECT_EQ(lv_obj_get_style_text_font(b, 0), &lv_font_montserrat_14);
    EXPECT_GT(lv_obj_get_style_radius(b, 0), 0);
}

namespace {
std::vector<uint16_t> g_assembled(320 * 240);

// Copies each band to its place in the full frame. Area ends are inclusive, and px starts at the
// band's own first pixel: row 20 of a band starting there is source row 0.
void assemble_flush(lv_display_t * d, const lv_area_t * a, uint8_t * px)
{
    const uint16_t * src = reinterpret_cast<const uint16_t *>(px);
    int32_t w = lv_area_get_width(a);
    for(int32_t y = a->y1; y <= a->y2; y++)
        for(int32_t x = a->x1; x <= a->x2; x++) g_assembled[static_cast<size_t>(y) * 320 + x] = src[(y - a->y1) * w + (x - a->x1)];
    // LVGL waits for this before it reuses the buffer, so it comes after the copy.
    lv_display_flush_ready(d);
}
}

TEST_F(LvglTest, SmallBufferDrawsInBandsTheSameFrame)
{
    /* The same screen on a full-frame display and on one with a 20-row buffer. */
    auto build = [](lv_display_t * d) {
        lv_display_set_default(d);
        lv_obj_t * s = lv_obj_create(nullptr);
        lv_obj_t * b = lv_button_create(s);
        lv_obj_set_size(b, 200, 120);
        lv_obj_center(b);
        lv_obj_set_style_radius(b, 30, 0);
        lv_obj_t * l = lv_label_create(b);
        lv_label_set_text(l, "Bands of rows");
        lv_obj_center(l);
        lv_screen_load(s);
    };
    build(disp);
    lv_refr_now(disp);
    // Static because the display still refers to the buffer after the test body has returned.
    static std::vector<uint16_t> small(320 * 20);
    lv_display_t * part = lv_display_create(320, 240);
    lv_display_set_buffers(part, small.data(), nullptr, static_cast<uint32_t>(small.size() * 2),
                           LV_DISPLAY_RENDER_MODE_PARTIAL);
    lv_display_set_flush_cb(part, assemble_flush);
    build(part);
    lv_refr_now(part);
    // Counts the differences, so a mismatch gives one failure and not thousands.
    size_t diff = 0;
    for(size_t i = 0; i < frame.size(); i++)
        if(frame[i] != g_assembled[i]) diff++;
    EXPECT_EQ(diff, 0u);
}

TEST_F(LvglTest, ALoadDuringAnotherLoadFinishesTheFirstOne)
{
    lv_obj_t * first = lv_screen_active();
    lv_obj_t * a = lv_obj_create(nullptr);
    lv_obj_t * b = lv_obj_create(nullptr);
    lv_screen_load_anim(a, LV_SCR_LOAD_ANIM_MOVE_RIGHT, 100, 0, true);
    // Stops partway through the 100 ms slide, so the second load meets an unfinished one.
    run(40);
    EXPECT_EQ(lv_screen_active(), a);
    lv_screen_load_anim(b, LV_SCR_LOAD_ANIM_MOVE_RIGHT, 100, 0, true);
    EXPECT_FALSE(lv_obj_is_valid(first)); /* deleted when the first load was finished */
    run(200);
    EXPECT_EQ(lv_screen_active(), b);
    EXPECT_FALSE(lv_obj_is_valid(a));
    lv_obj_update_layout(b);
    // The last screen must come to rest at the origin, with no offset left from the interrupted
    // slide.
    EXPECT_EQ(coords_of(b).x1, 0);
}
