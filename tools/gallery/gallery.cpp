// Renders every widget, the full glyph set of every compiled-in font and
// every image into PNG files, for review.
// Usage: gallery <output directory>
#include "rgb565_png.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lvgl.h"
#include "ui_assets.h"

namespace {

constexpr int kW = 800;
constexpr int kH = 600;
// The last picture drawn: flush_cb fills it and write_png reads it. Its rows are kW pixels apart,
// whatever size is written out.
std::vector<uint16_t> g_frame(kW * kH);
// LVGL's draw buffer, 2 bytes a pixel. Full render mode needs room for the whole screen, here
// 960000 bytes.
std::vector<uint8_t> g_buf(kW * kH * 2);

void flush_cb(lv_display_t * disp, const lv_area_t * area, uint8_t * px)
{
    // Area bounds are inclusive: x1 = 0 and x2 = 799 make 800 pixels.
    int32_t w = area->x2 - area->x1 + 1;
    for(int32_t y = area->y1; y <= area->y2; y++) {
        // Source rows lie w pixels apart and frame rows kW apart, so the copy goes row by row.
        std::memcpy(&g_frame[y * kW + area->x1], px + (size_t)(y - area->y1) * w * 2, (size_t)w * 2);
    }
    // LVGL treats the buffer as busy until this call, so it must follow the copy and must not be
    // skipped.
    lv_display_flush_ready(disp);
}

// The stride stays kW, so a smaller w and h cut out the top left corner of the frame.
bool write_png(const std::string & path, int w, int h)
{
    return rgb565_write_png(path.c_str(), g_frame.data(), w, h, kW);
}

// Moves LVGL's clock by hand in 5 ms steps without sleeping, so timers and animations advance by
// the same amount on a fast or slow machine. run(50) makes ten rounds.
void run(uint32_t ms)
{
    for(uint32_t t = 0; t < ms; t += 5) {
        lv_tick_inc(5);
        lv_timer_handler();
    }
}

// A null parent makes the object a screen. It becomes the active one, which shoot draws, and the
// caller has to see to its deletion.
lv_obj_t * new_screen()
{
    lv_obj_t * scr = lv_obj_create(nullptr);
    lv_obj_set_style_bg_color(scr, lv_color_hex(0x202020), 0);
    lv_obj_set_style_text_color(scr, lv_color_white(), 0);
    lv_screen_load(scr);
    return scr;
}

// Draws the active screen and writes it as a PNG under dir. When old is given it is deleted after
// the write; with null the caller still owns its screen. A failed write is printed and the run
// goes on.
void shoot(const std::string & dir, const std::string & name, lv_obj_t * old, int w = kW, int h = kH)
{
    run(50);
    // Marking the whole screen dirty forces a redraw even if run has already drawn it, and
    // lv_refr_now draws before it returns, so g_frame is filled when write_png reads it.
    lv_obj_invalidate(lv_screen_active());
    lv_refr_now(nullptr);
    std::string path = dir + "/" + name + ".png";
    std::printf("%s %s\n", write_png(path, w, h) ? "wrote" : "FAILED", path.c_str());
    if(old) lv_obj_delete(old);
}

// Encodes one code point as one to four bytes: the first byte tells the length and the others
// carry 6 bits each. U+65E5 takes the three-byte branch and gives E6 97 A5.
std::string utf8(uint32_t cp)
{
    std::string s;
    if(cp < 0x80) s += (char)cp;
    else if(cp < 0x800) {
        s += (char)(0xC0 | (cp >> 6));
        s += (char)(0x80 | (cp & 0x3F));
    }
    else if(cp < 0x10000) {
        s += (char)(0xE0 | (cp >> 12));
        s += (char)(0x80 | ((cp >> 6) & 0x3F));
        s += (char)(0x80 | (cp & 0x3F));
    }
    else {
        s += (char)(0xF0 | (cp >> 18));
        s += (char)(0x80 | ((cp >> 12) & 0x3F));
        s += (char)(0x80 | ((cp >> 6) & 0x3F));
        s += (char)(0x80 | (cp & 0x3F));
    }
    return s;
}

/* Every code point of a font in LVGL's text format. */
std::vector<uint32_t> code_points(const lv_font_t * font)
{
    std::vector<uint32_t> cps;
    // The cast holds only for fonts that keep this descriptor type in dsc; a font from another
    // engine must not be passed in.
    const lv_font_fmt_txt_dsc_t * dsc = static_cast<const lv_font_fmt_txt_dsc_t *>(font->dsc);
    for(uint32_t i = 0; i < dsc->cmap_num; i++) {
        const lv_font_fmt_txt_cmap_t & c = dsc->cmaps[i];
        // Without a list the map is an unbroken run: range_start 32 with range_length 95 gives 32
        // to 126.
        if(c.unicode_list == nullptr) {
            for(uint32_t k = 0; k < c.range_length; k++) cps.push_back(c.range_start + k);
        }
        else {
            // List entries are offsets from range_start, not code points, so the start has to be
            // added.
            for(uint32_t k = 0; k < c.list_length; k++) cps.push_back(c.range_start + c.unicode_list[k]);
        }
    }
    return cps;
}

// Lays the code points out in a grid of square cells, one screen and one PNG per page. A line
// height of 16 gives cells of 20, so 39 in a line, 28 lines and 1092 on a page. A font without
// code points yields no page.
void font_pages(const std::string & dir, const char * name, const lv_font_t * font)
{
    std::vector<uint32_t> cps = code_points(font);
    int32_t line_h = lv_font_get_line_height(font);
    // The lower bound of 1 keeps per_page above zero for very tall fonts; a step of 0 would keep
    // the page loop from ever ending.
    int32_t per_line = LV_MAX(1, (kW - 20) / (line_h + 4));
    int32_t lines = LV_MAX(1, (kH - 40) / (line_h + 4));
    size_t per_page = (size_t)(per_line * lines);
    int page = 0;
    for(size_t start = 0; start < cps.size(); start += per_page, page++) {
        lv_obj_t * scr = new_screen();
        lv_obj_t * title = lv_label_create(scr);
        lv_label_set_text_fmt(title, "%s: %u glyphs, page %d", name, (unsigned)cps.size(), page + 1);
        lv_obj_set_pos(title, 10, 5);
        for(size_t k = start; k < cps.size() && k < start + per_page; k++) {
            size_t i = k - start;
            lv_obj_t * l = lv_label_create(scr);
            lv_obj_set_style_text_font(l, font, 0);
            // The label copies the text, so the temporary string may go at the end of the
            // statement.
            lv_label_set_text(l, utf8(cps[k]).c_str());
            // Remainder picks the column and quotient the row: with 39 in a line and cells of 20,
            // i = 40 lands at x 30, y 50.
            lv_obj_set_pos(l, 10 + (int32_t)(i % (size_t)per_line) * (line_h + 4),
                           30 + (int32_t)(i / (size_t)per_line) * (line_h + 4));
        }
        shoot(dir, std::string("font_") + name + "_" + std::to_string(page + 1), nullptr);
        lv_obj_delete(scr);
    }
}

void images(const std::string & dir)
{
    struct Img {
        const char * name;
        const lv_image_dsc_t * dsc;
    } imgs[] = {
        {"ui_img_calendar64_png", &ui_img_calendar64_png}, {"ui_img_gamememory64_png", &ui_img_gamememory64_png},
        {"ui_img_memo64_png", &ui_img_memo64_png},         {"ui_img_weather64_png", &ui_img_weather64_png},
        {"ui_img_hand60_png", &ui_img_hand60_png},         {"ui_img_paint60_png", &ui_img_paint60_png},
        {"ui_img_question60_png", &ui_img_question60_png}, {"ui_img_think60_png", &ui_img_think60_png},
        {"ui_img_muyu128_png", &ui_img_muyu128_png},       {"ui_img_clouds_png", &ui_img_clouds_png},
        {"ui_img_sun_png", &ui_img_sun_png},
    };
    lv_obj_t * scr = new_screen();
    // x and y are the top left corner of the next image and row_h is the tallest image in the
    // current row. Starting at y = 30 leaves room for the size label 18 pixels above.
    int32_t x = 10, y = 30, row_h = 0;
    for(const auto & i : imgs) {
        int32_t w = (int32_t)i.dsc->header.w, h = (int32_t)i.dsc->header.h;
        // An image that would cross the right margin starts a new row below the tallest one so
        // far. The gap of 24 holds the next row's labels.
        if(x + w > kW - 10) {
            x = 10;
            y += row_h + 24;
            row_h = 0;
        }
        // A coloured box behind the image shows where it is transparent. Radius, border and
        // padding are zeroed so that the image at 0, 0 covers the box exactly.
        lv_obj_t * bg = lv_obj_create(scr);
        lv_obj_set_size(bg, w, h);
        lv_obj_set_pos(bg, x, y);
        lv_obj_set_style_bg_color(bg, lv_color_hex(0x3A5A8A), 0);
        lv_obj_set_style_radius(bg, 0, 0);
        lv_obj_set_style_border_width(bg, 0, 0);
        lv_obj_set_style_pad_all(bg, 0, 0);
        lv_obj_t * img = lv_image_create(bg);
        lv_image_set_src(img, i.dsc);
        lv_obj_set_pos(img, 0, 0);
        lv_obj_t * l = lv_label_create(scr);
        lv_label_set_text_fmt(l, "%d x %d", (int)w, (int)h);
        lv_obj_set_pos(l, x, y - 18);
        x += w + 12;
        row_h = LV_MAX(row_h, h);
    }
    shoot(dir, "images", scr);
}

void widgets(const std::string & dir)
{
    // The button matrix keeps the pointer to this map, hence static. "\n" starts a new row and the
    // empty string ends the map.
    static const char * const keys[] = {"1", "2", "3", "+", "\n", "4", "5", "6", "-", "\n",
                                        "7", "8", "9", "×", "\n", ".", "0", "=", "÷", ""};
    lv_obj_t * scr = new_screen();
    lv_obj_t * m = lv_buttonmatrix_create(scr);
    lv_buttonmatrix_set_map(m, keys);
    lv_obj_set_style_text_font(m, &ui_font_heiti24, 0);
    lv_obj_set_size(m, 240, 240);
    lv_obj_set_pos(m, 10, 10);
    // Line breaks are not counted as buttons, so index 5 is the key "5". The map must be set
    // first, since it sizes the control flags.
    lv_buttonmatrix_set_button_ctrl(m, 5, LV_BUTTONMATRIX_CTRL_HIDDEN);

    lv_obj_t * ta = lv_textarea_create(scr);
    lv_obj_set_size(ta, 120, 100);
    lv_obj_set_pos(ta, 260, 10);
    lv_obj_set_style_text_font(ta, &ui_font_heiti24, 0);
    lv_obj_set_style_text_align(ta, LV_TEXT_ALIGN_RIGHT, 0);
    lv_textarea_add_text(ta, "12×3=\n36");
    // No input device exists here, so the focused look is switched on by hand.
    lv_obj_add_state(ta, LV_STATE_FOCUSED);

    lv_obj_t * r = lv_roller_create(scr);
    lv_roller_set_options(r, "00\n01\n02\n03\n04\n05\n06\n07\n08\n09\n10", LV_ROLLER_MODE_INFINITE);
    lv_obj_set_style_text_font(r, &lv_font_montserrat_20, 0);
    lv_obj_set_size(r, 85, 110);
    lv_obj_set_pos(r, 260, 130);
    lv_roller_set_selected(r, 3, LV_ANIM_OFF);

    // Taller than wide, so LVGL draws this slider upright; the second one lies flat. LV_ANIM_OFF
    // puts the knobs in place at once.
    lv_obj_t * s1 = lv_slider_create(scr);
    lv_obj_set_size(s1, 50, 150);
    lv_obj_set_pos(s1, 400, 10);
    lv_slider_set_value(s1, 60, LV_ANIM_OFF);
    lv_obj_t * s2 = lv_slider_create(scr);
    lv_obj_set_size(s2, 240, 15);
    lv_obj_set_pos(s2, 470, 30);
    lv_slider_set_value(s2, 30, LV_ANIM_OFF);

    lv_obj_t * sw1 = lv_switch_create(scr);
    lv_obj_set_size(sw1, 50, 25);
    lv_obj_set_pos(sw1, 470, 80);
    lv_obj_t * sw2 = lv_switch_create(scr);
    lv_obj_set_size(sw2, 50, 25);
    lv_obj_set_pos(sw2, 540, 80);
    lv_obj_add_state(sw2, LV_STATE_CHECKED);

    lv_obj_t * dd = lv_dropdown_create(scr);
    lv_dropdown_set_options(dd, "2024\n2025\n2026");
    lv_dropdown_set_selected(dd, 1);
    lv_obj_set_pos(dd, 470, 130);

    // The canvas draws into this memory without copying it, so it must outlive the canvas.
    static uint8_t canvas_buf[200 * 120 * 2];
    lv_obj_t * canvas = lv_canvas_create(scr);
    lv_canvas_set_buffer(canvas, canvas_buf, 200, 120, LV_COLOR_FORMAT_RGB565);
    lv_obj_set_pos(canvas, 10, 270);
    lv_canvas_fill_bg(canvas, lv_color_white(), LV_OPA_COVER);
    // Lines are queued on the layer and are sure to be in the canvas only after
    // lv_canvas_finish_layer.
    lv_layer_t layer;
    lv_canvas_init_layer(canvas, &layer);
    // Width and slope change with i: the first line is 2 wide from y 20 to 40, the last 6 wide
    // from y 90 to 100.
    for(int i = 0; i < 3; i++) {
        lv_draw_line_dsc_t d;
        lv_draw_line_dsc_init(&d);
        d.color = i == 0 ? lv_palette_main(LV_PALETTE_RED) : i == 1 ? lv_palette_main(LV_PALETTE_BLUE) : lv_color_black();
        d.width = 2 + i * 2;
        d.round_start = 1;
        d.round_end = 1;
        d.p1.x = 20;
        d.p1.y = 20 + i * 35;
        d.p2.x = 180;
        d.p2.y = 40 + i * 30;
        lv_draw_line(&layer, &d);
    }
    lv_canvas_finish_layer(canvas, &layer);

    static const char * day_names[7] = {"日", "一", "二", "三", "四", "五", "六"};
    lv_obj_t * cal = lv_calendar_create(scr);
    lv_obj_set_size(cal, 320, 320);
    lv_obj_set_pos(cal, 230, 270);
    // 29 January 2025 is the first day of a lunar year, which the Chinese mode set below can show.
    lv_calendar_set_today_date(cal, 2025, 1, 29);
    lv_calendar_set_showed_date(cal, 2025, 1);
    lv_calendar_set_day_names(cal, day_names);
    lv_calendar_set_chinese_mode(cal, true);
    lv_obj_set_style_text_font(cal, &ui_font_heiti14, 0);
    lv_obj_t * header = lv_calendar_header_dropdown_create(cal);
    lv_obj_set_style_text_font(header, &lv_font_montserrat_14, 0);

    // With a null parent the box sits on the top layer, not on scr.
    lv_obj_t * mbox = lv_msgbox_create(nullptr);
    lv_msgbox_add_title(mbox, "Note");
    lv_msgbox_add_text(mbox, "Time set success.");
    lv_msgbox_add_close_button(mbox);
    lv_obj_align(mbox, LV_ALIGN_TOP_RIGHT, -10, 250);

    shoot(dir, "widgets", nullptr);
    // Deleting scr would not remove the box, which would then cover the later pictures.
    lv_msgbox_close(mbox);
    lv_obj_delete(scr);
}

}  // namespace

int main(int argc, char ** argv)
{
    if(argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    lv_init();
    lv_display_t * disp = lv_display_create(kW, kH);
    lv_display_set_color_format(disp, LV_COLOR_FORMAT_RGB565);
    lv_display_set_buffers(disp, g_buf.data(), nullptr, g_buf.size(), LV_DISPLAY_RENDER_MODE_FULL);
    lv_display_set_flush_cb(disp, flush_cb);
    // The theme styles objects as they are created, so it must be in place before the first screen
    // is built.
    lv_theme_t * th = lv_theme_default_init(disp, lv_palette_main(LV_PALETTE_BLUE), lv_palette_main(LV_PALETTE_RED),
                                            true, &lv_font_montserrat_14);
    lv_display_set_theme(disp, th);

    widgets(dir);
    images(dir);
    struct {
        const char * name;
        const lv_font_t * font;
    } fonts[] = {
        {"lv_font_montserrat_14", &lv_font_montserrat_14}, {"lv_font_montserrat_20", &lv_font_montserrat_20},
        {"lv_font_montserrat_22", &lv_font_montserrat_22}, {"lv_font_montserrat_24", &lv_font_montserrat_24},
        {"lv_font_montserrat_26", &lv_font_montserrat_26}, {"lv_font_montserrat_30", &lv_font_montserrat_30},
        {"ui_font_iconfont20", &ui_font_iconfont20},       {"ui_font_iconfont26", &ui_font_iconfont26},
        {"ui_font_iconfont30", &ui_font_iconfont30},       {"ui_font_iconfont36", &ui_font_iconfont36},
        {"ui_font_iconfont44", &ui_font_iconfont44},       {"ui_font_iconfont48", &ui_font_iconfont48},
        {"ui_font_heiti14", &ui_font_heiti14},             {"ui_font_heiti22", &ui_font_heiti22},
        {"ui_font_heiti24", &ui_font_heiti24},             {"ui_font_shuhei22", &ui_font_shuhei22},
        {"ui_font_NuberBig90", &ui_font_NuberBig90},
    };
    // The name goes into both the page title and the file name, as in font_ui_font_heiti14_1.png,
    // so names must differ.
    for(const auto & f : fonts) font_pages(dir, f.name, f.font);
    lv_deinit();
    return 0;
}
