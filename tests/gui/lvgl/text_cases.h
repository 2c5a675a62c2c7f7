// Line-wrapping cases: a font whose letters are all 10 px wide, and a text
// cut into the lines that lv_text_get_next_line gives.
#pragma once

#include "lvgl.h"
#include "src/misc/lv_text_private.h"

#include <string>
#include <vector>

namespace lvtest {

/* Every letter 10 px wide (markers excepted), so that widths read as letter
 * counts. */
inline bool mono_glyph(const lv_font_t *, lv_font_glyph_dsc_t * g, uint32_t letter, uint32_t)
{
    if(letter < 0x20) return false;
    g->adv_w = 10;
    g->box_w = 0;
    g->box_h = 0;
    g->format = LV_FONT_GLYPH_FORMAT_A8;
    return true;
}

inline lv_font_t mono_font()
{
    lv_font_t f{};
    f.get_glyph_dsc = mono_glyph;
    f.line_height = 16;
    f.base_line = 3;
    return f;
}

struct WrapCase {
    const char * text;
    int32_t width;
    int32_t letter_space;
    lv_text_flag_t flag;
    std::vector<std::string> lines;
};

inline std::vector<std::string> wrap(const lv_font_t * f, const WrapCase & c)
{
    std::vector<std::string> lines;
    for(const char * t = c.text; *t;) {
        uint32_t n = lv_text_get_next_line(t, f, c.letter_space, c.width, nullptr, c.flag);
        if(n == 0) break;
        lines.emplace_back(t, n);
        t += n;
    }
    return lines;
}

} // namespace lvtest
