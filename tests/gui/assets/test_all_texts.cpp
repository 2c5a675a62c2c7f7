// Every text the desktop shows, in the font it is shown in, has a glyph for
// each of its characters, and rendering it logs no missing-glyph warning.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ui_assets.h"
#include "widget_harness.h"

using widget_test::Harness;

namespace {

struct FontTexts {
    const char * name;
    const lv_font_t * font;
    std::vector<std::string> texts;
};

// Encodes one code point of up to U+FFFF in one to three bytes; the four-byte form is not
// produced, and the icons below do not need it. U+F053 becomes EF 81 93: its top 4 bits, then two
// groups of 6.
std::string utf8(uint32_t cp)
{
    std::string s;
    if(cp < 0x80) s += (char)cp;
    else if(cp < 0x800) {
        s += (char)(0xC0 | (cp >> 6));
        s += (char)(0x80 | (cp & 0x3F));
    }
    else {
        s += (char)(0xE0 | (cp >> 12));
        s += (char)(0x80 | ((cp >> 6) & 0x3F));
        s += (char)(0x80 | (cp & 0x3F));
    }
    return s;
}

// Both ends are included: "%02d:00" from 0 to 23 gives "00:00" to "23:00". A formatted text must
// fit 31 characters.
std::vector<std::string> numbers(const char * fmt, int from, int to)
{
    std::vector<std::string> v;
    for(int i = from; i <= to; i++) {
        char b[32];
        snprintf(b, sizeof(b), fmt, i);
        v.push_back(b);
    }
    return v;
}

// Joins lists so that all_texts can chain them in one expression. `a` is a copy, so a named list
// such as `settings` stays as it was; duplicates are kept.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> & b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/* The "name" values of the district table. */
std::vector<std::string> district_names()
{
    std::ifstream f(ROBOT_SOURCE_DIR "/runtime/gaode_adcode.json");
    std::stringstream ss;
    ss << f.rdbuf();
    std::string t = ss.str();
    std::vector<std::string> names;
    // The table is searched as plain text, not parsed: the key must stand there without spaces,
    // and a name ends at the next quote. The loop moves p past the key before the next search, so
    // no match is found twice.
    const std::string key = "\"name\":\"";
    for(size_t p = t.find(key); p != std::string::npos; p = t.find(key, p)) {
        p += key.size();
        size_t e = t.find('"', p);
        names.push_back(t.substr(p, e - p));
    }
    return names;
}

std::vector<std::string> weather_words()
{
    std::ifstream f(ROBOT_SOURCE_DIR "/assets/fonts/heiti22_words.txt");
    std::vector<std::string> words;
    std::string w;
    while(f >> w) {
        // Words are split at white space. One that starts with '#' drops the rest of its line, so
        // a remark can stand alone or after words.
        if(w[0] == '#') {
            std::string rest;
            std::getline(f, rest);
            continue;
        }
        words.push_back(w);
    }
    return words;
}

std::vector<std::string> calendar_cells()
{
    std::vector<std::string> v = {"日", "一", "二", "三", "四", "五", "六"};
    for(int y = 1901; y <= 2099; y++) {
        for(int m = 1; m <= 12; m++) {
            // Days up to 28 exist in every month, so no month lengths are needed. A day without a
            // name adds nothing; the others add the day number, a line break and the name, as one
            // text.
            for(int d = 1; d <= 28; d++) {
                lv_calendar_date_t g = {(uint16_t)y, (int8_t)m, (int8_t)d};
                const char * name = lv_calendar_get_day_name(&g);
                if(name) v.push_back(std::to_string(d) + "\n" + name);
            }
        }
    }
    return v;
}

// Pairs each font with its texts, partly fixed strings and partly generated ranges or words read
// from files. Both tests below walk this table, so a text added here is looked up glyph by glyph
// and is also a candidate for rendering.
std::vector<FontTexts> all_texts()
{
    const std::vector<std::string> settings = {
        "Common", "Time", "Location", "Others", "About", "Menu Mode", "Brightness", "Sound", "Auto Update",
        "Time Set", "Date Set", "IP Locating", "adcode set", "Software Info", "Legal Info", "Set",
        "this Software version is V1.1\n\n\n\n\n", "legal info: ...", "Wait connect ...", "Fault",
        "Starting ...", "Restart", "Back", "Clear", "Color", "W: 2", "W: 5", "Sc:    0", "Sc: 65535",
        "Replay"};
    const std::vector<std::string> messages = {
        "Error", "Note", "Auto NTP time get fail.", "Auto NTP time get success.", "Auto Location get failed.",
        "Auto Location get success.", "Time set success.", "Date set success.", "Location set success.",
        "Location set failed. not in the location map.",
        "AIChat App init failed, wait for a moment and try again.", "AIChat App Not exist.",
        "weather info get fail.", "Failed to allocate memory for img_dsc.data", LV_SYMBOL_CLOSE, LV_SYMBOL_DOWN,
        "January", "2025", "01", "12"};
    std::vector<FontTexts> t;
    t.push_back({"lv_font_montserrat_14", &lv_font_montserrat_14, messages + numbers("%d", 1901, 2099)});
    t.push_back({"lv_font_montserrat_20", &lv_font_montserrat_20,
                 settings + numbers("%02d", 0, 59) + numbers("%d", 2025, 2040) + numbers("%d", 0, 4096)});
    t.push_back({"lv_font_montserrat_22", &lv_font_montserrat_22, numbers("%02d:00", 0, 23) + numbers("00:%02d", 0, 59) +
                 std::vector<std::string>{"YOLO", "Replay"}});
    t.push_back({"lv_font_montserrat_24", &lv_font_montserrat_24, {utf8(0xF55A)}});
    t.push_back({"lv_font_montserrat_26", &lv_font_montserrat_26, {utf8(0xF053)}});
    t.push_back({"lv_font_montserrat_30", &lv_font_montserrat_30, numbers("%d", 1, 31)});
    t.push_back({"ui_font_iconfont20", &ui_font_iconfont20,
                 {utf8(0xE605), utf8(0xE60F), utf8(0xE641), utf8(0xE652), utf8(0xE677), utf8(0xE679), utf8(0xE67A),
                  utf8(0xE691), utf8(0xE6CA), utf8(0xEC7E)}});
    t.push_back({"ui_font_iconfont26", &ui_font_iconfont26, {utf8(0xE653), utf8(0xE76C)}});
    t.push_back({"ui_font_iconfont30", &ui_font_iconfont30, {utf8(0xE60A), utf8(0xEA32)}});
    t.push_back({"ui_font_iconfont36", &ui_font_iconfont36,
                 {utf8(0xE602), utf8(0xE607), utf8(0xE60F), utf8(0xE61E), utf8(0xE662), utf8(0xE76C), utf8(0xE8B8),
                  utf8(0xEA32)}});
    t.push_back({"ui_font_iconfont44", &ui_font_iconfont44, {utf8(0xE662), utf8(0xE76C)}});
    t.push_back({"ui_font_iconfont48", &ui_font_iconfont48,
                 {utf8(0xE605), utf8(0xE60F), utf8(0xE610), utf8(0xE620), utf8(0xE630), utf8(0xE643)}});
    t.push_back({"ui_font_heiti14", &ui_font_heiti14, calendar_cells()});
    t.push_back({"ui_font_heiti22", &ui_font_heiti22,
                 district_names() + weather_words() +
                 std::vector<std::string>{"未知地", "01.01 Wed.", "12.31 Thurs.", "Sun. Mon. Tues. Fri. Sat.",
                                          "≤3", "75%", "N/A", "N/A%", "14"}});
    // The display holds the expression, a line break and the result, with × and ÷ for the keys
    // that store '*' and '/'; "erro" is what a failed evaluation shows.
    t.push_back({"ui_font_heiti24", &ui_font_heiti24,
                 {"1", "2", "3", "+", "4", "5", "6", "-", "7", "8", "9", "×", ".", "0", "=", "÷",
                  "12+34=\n46", "7÷2=\n3.5000", "1-2-3=\n-4", "1.5.2×=\nerro"}});
    t.push_back({"ui_font_shuhei22", &ui_font_shuhei22, {"今日功德    0", "今日功德 -32768", "功德 + 1"}});
    t.push_back({"ui_font_NuberBig90", &ui_font_NuberBig90, {"14°", "-5°", "36.5°", "N/A°", "12:30", "1,000"}});
    return t;
}

// Decodes the character at s[i] and moves i past it. The lead byte gives the length, and each
// following byte adds 6 bits: E4 B8 AD gives 4, then 0x138, then 0x4E2D. Nothing is validated, so
// i must stand on a lead byte of well-formed UTF-8.
uint32_t next_cp(const std::string & s, size_t & i)
{
    unsigned char c = (unsigned char)s[i];
    uint32_t cp;
    int n;
    if(c < 0x80) { cp = c; n = 1; }
    else if(c < 0xE0) { cp = c & 0x1F; n = 2; }
    else if(c < 0xF0) { cp = c & 0x0F; n = 3; }
    else { cp = c & 0x07; n = 4; }
    for(int k = 1; k < n; k++) cp = (cp << 6) | ((unsigned char)s[i + k] & 0x3F);
    i += (size_t)n;
    return cp;
}

TEST(AllTexts, EveryCharacterHasAGlyphInItsFont)
{
    Harness h;
    for(const auto & ft : all_texts()) {
        // An empty list would pass the loops below without checking anything.
        ASSERT_FALSE(ft.texts.empty()) << ft.name;
        for(const auto & text : ft.texts) {
            // next_cp advances i by the length of the character, so the loop has no step of its
            // own.
            for(size_t i = 0; i < text.size();) {
                uint32_t cp = next_cp(text, i);
                // A line break is layout and is not drawn, so the font needs no glyph for it.
                if(cp == '\n') continue;
                lv_font_glyph_dsc_t g;
                EXPECT_TRUE(lv_font_get_glyph_dsc(ft.font, &g, cp, 0))
                    << ft.name << " lacks U+" << std::hex << cp << " of \"" << text << "\"";
            }
        }
    }
}

TEST(AllTexts, RenderingLogsNoMissingGlyph)
{
    Harness h;
    lv_obj_t * scr = lv_screen_active();
    lv_obj_t * label = lv_label_create(scr);
    lv_obj_set_pos(label, 0, 0);
    for(const auto & ft : all_texts()) {
        lv_obj_set_style_text_font(label, ft.font, 0);
        // 219 texts, as for lv_font_montserrat_14, leave 6: indices 0, 37, 74 and so on to 185.
        // The characters skipped here are still looked up by the test above.
        size_t step = ft.texts.size() > 200 ? 37 : 1; // a sample of the long lists
        for(size_t i = 0; i < ft.texts.size(); i += step) {
            lv_label_set_text(label, ft.texts[i].c_str());
            h.run(5);
            // Draws the present text now, before the next one replaces it in the same label.
            lv_refr_now(nullptr);
        }
    }
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(Harness::warnings().empty()) << Harness::warnings().front();
}

}  // namespace

namespace {

// The counterpart of the rendering test: it shows that a missing glyph does reach warnings().
// Without it, an empty list there could also mean that nothing is being recorded.
TEST(AllTexts, AMissingGlyphIsWarned)
{
    Harness h;
    lv_obj_t * label = lv_label_create(lv_screen_active());
    lv_obj_set_style_text_font(label, &lv_font_montserrat_14, 0);
    lv_label_set_text(label, "\xE4\xB8\xAD"); // a CJK character Montserrat has no glyph for
    h.run(10);
    lv_refr_now(nullptr);
    EXPECT_FALSE(Harness::warnings().empty());
}

}  // namespace
