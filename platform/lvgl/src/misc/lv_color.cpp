/**
 * @file lv_color.cpp
 * Colour helpers and the Material palette.
 */
#include "lv_color.h"
#include "lv_palette.h"
#include "lv_math.h"

// Answers questions about pixel formats, converts colours between RGB and HSV in integer
// arithmetic, and supplies tints from blending or from a fixed shade table. Lightening and
// darkening are blends towards white and black through lv_color_mix, and the shade filter is built
// on those two. The palette functions index the table by palette and shade column, and give black
// for arguments out of range. No function here changes shared state, so they can be called in any
// order.
uint8_t lv_color_format_get_bpp(lv_color_format_t cf)
{
    switch(cf) {
        case LV_COLOR_FORMAT_I1:
        case LV_COLOR_FORMAT_A1: return 1;
        case LV_COLOR_FORMAT_I2:
        case LV_COLOR_FORMAT_A2: return 2;
        case LV_COLOR_FORMAT_I4:
        case LV_COLOR_FORMAT_A4: return 4;
        case LV_COLOR_FORMAT_L8:
        case LV_COLOR_FORMAT_A8:
        case LV_COLOR_FORMAT_I8: return 8;
        case LV_COLOR_FORMAT_RGB565:
        case LV_COLOR_FORMAT_RGB565A8:
        case LV_COLOR_FORMAT_AL88: return 16;
        case LV_COLOR_FORMAT_ARGB8565:
        case LV_COLOR_FORMAT_RGB888: return 24;
        case LV_COLOR_FORMAT_ARGB8888:
        case LV_COLOR_FORMAT_XRGB8888: return 32;
        // Raw and unknown formats have no fixed pixel size and give 0, so check for that before
        // dividing by the result.
        default: return 0;
    }
}

bool lv_color_format_has_alpha(lv_color_format_t cf)
{
    switch(cf) {
        case LV_COLOR_FORMAT_A1:
        case LV_COLOR_FORMAT_A2:
        case LV_COLOR_FORMAT_A4:
        case LV_COLOR_FORMAT_A8:
        case LV_COLOR_FORMAT_ARGB8888:
        case LV_COLOR_FORMAT_ARGB8565:
        case LV_COLOR_FORMAT_RGB565A8:
        case LV_COLOR_FORMAT_AL88:
        // Indexed formats count as having alpha although a pixel holds only an index. XRGB8888
        // does not, despite its 32 bits.
        case LV_COLOR_FORMAT_I1:
        case LV_COLOR_FORMAT_I2:
        case LV_COLOR_FORMAT_I4:
        case LV_COLOR_FORMAT_I8: return true;
        default: return false;
    }
}

lv_color_t lv_color_lighten(lv_color_t c, lv_opa_t lvl)
{
    // White is the first colour of the mix, so lvl 0 leaves c as it is and 255 gives pure white.
    return lv_color_mix(lv_color_white(), c, lvl);
}

lv_color_t lv_color_darken(lv_color_t c, lv_opa_t lvl)
{
    return lv_color_mix(lv_color_black(), c, lvl);
}

uint8_t lv_color_luminance(lv_color_t c)
{
    // The weights add up to 256, so the shift by 8 keeps white at 255; pure green gives 255 * 151
    // >> 8 = 150.
    return static_cast<uint8_t>((c.red * 77 + c.green * 151 + c.blue * 28) >> 8);
}

lv_color_t lv_color_hsv_to_rgb(uint16_t h, uint8_t s, uint8_t v)
{
    // Inputs are degrees up to 360 and percentages up to 100; all three are rescaled to 0..255. A
    // hue of 120 becomes 85, which is region 1 with remainder 252, and at full s and v ends as (3,
    // 255, 0).
    h = static_cast<uint16_t>((static_cast<uint32_t>(h) * 255) / 360);
    s = static_cast<uint8_t>((static_cast<uint16_t>(s) * 255) / 100);
    v = static_cast<uint8_t>((static_cast<uint16_t>(v) * 255) / 100);
    // Grey needs its own path: the shifts below divide by 256, so v = 255 would give p = 254 and
    // the channels would differ.
    if(s == 0) return lv_color_make(v, v, v);
    // Steps of 43 split 0..255 into regions 0 to 5, the last one slightly shorter.
    uint8_t region = h / 43;
    // Stretches the position within the region from 0..42 to 0..252, which still fits in a byte.
    uint8_t remainder = static_cast<uint8_t>((h - (region * 43)) * 6);
    // p is the lowest channel, q falls across a region and t rises; the switch decides which
    // channel gets which.
    uint8_t p = static_cast<uint8_t>((v * (255 - s)) >> 8);
    uint8_t q = static_cast<uint8_t>((v * (255 - ((s * remainder) >> 8))) >> 8);
    uint8_t t = static_cast<uint8_t>((v * (255 - ((s * (255 - remainder)) >> 8))) >> 8);
    switch(region) {
        case 0: return lv_color_make(v, t, p);
        case 1: return lv_color_make(q, v, p);
        case 2: return lv_color_make(p, v, t);
        case 3: return lv_color_make(p, q, v);
        case 4: return lv_color_make(t, p, v);
        default: return lv_color_make(v, p, q);
    }
}

lv_color_hsv_t lv_color_rgb_to_hsv(uint8_t r8, uint8_t g8, uint8_t b8)
{
    // Widened to signed integers because the hue differences below can be negative.
    int32_t r = r8, g = g8, b = b8;
    int32_t mx = LV_MAX3(r, g, b), mn = LV_MIN3(r, g, b);
    lv_color_hsv_t hsv;
    hsv.v = static_cast<uint8_t>(mx * 100 / 255);
    int32_t delta = mx - mn;
    // Black and greys have no hue, and leaving here also avoids dividing by a zero mx or delta.
    if(mx == 0 || delta == 0) {
        hsv.h = 0;
        hsv.s = 0;
        return hsv;
    }
    hsv.s = static_cast<uint8_t>(delta * 100 / mx);
    int32_t h;
    // Each branch measures the offset from its primary at 0, 120 or 240 degrees. For (255, 0, 128)
    // this is 60 * -128 / 255 = -30, which wraps to 330.
    if(mx == r) h = 60 * (g - b) / delta;
    else if(mx == g) h = 120 + 60 * (b - r) / delta;
    else h = 240 + 60 * (r - g) / delta;
    // Only the red branch can go below zero.
    if(h < 0) h += 360;
    hsv.h = static_cast<uint16_t>(h);
    return hsv;
}

lv_color_hsv_t lv_color_to_hsv(lv_color_t c)
{
    return lv_color_rgb_to_hsv(c.red, c.green, c.blue);
}

lv_color32_t lv_color_to_32(lv_color_t color, lv_opa_t opa)
{
    // The initialiser follows the field order of lv_color32_t: blue, green, red, alpha.
    lv_color32_t c = {color.blue, color.green, color.red, opa};
    return c;
}

static lv_color_t shade_filter(const lv_color_filter_dsc_t *, lv_color_t c, lv_opa_t opa)
{
    // The doubled distance from LV_OPA_50 becomes the mix level: 100 lightens by 54, 177 darkens
    // by 100, and 127 leaves the colour unchanged.
    if(opa < LV_OPA_50) return lv_color_lighten(c, static_cast<lv_opa_t>((LV_OPA_50 - opa) * 2));
    return lv_color_darken(c, static_cast<lv_opa_t>((opa - LV_OPA_50) * 2));
}

// The extern declaration in the header gives this const object external linkage, which C++ would
// otherwise withhold.
const lv_color_filter_dsc_t lv_color_filter_shade = {shade_filter, nullptr};

void lv_color_filter_dsc_init(lv_color_filter_dsc_t * dsc, lv_color_filter_cb_t cb)
{
    dsc->filter_cb = cb;
    // Set user_data after this call, because it is cleared here.
    dsc->user_data = nullptr;
}

/* Material shades 50, 100, ..., 900 of each palette. */
static const uint32_t kShades[LV_PALETTE_LAST][10] = {
    {0xFFEBEE, 0xFFCDD2, 0xEF9A9A, 0xE57373, 0xEF5350, 0xF44336, 0xE53935, 0xD32F2F, 0xC62828, 0xB71C1C},
    {0xFCE4EC, 0xF8BBD0, 0xF48FB1, 0xF06292, 0xEC407A, 0xE91E63, 0xD81B60, 0xC2185B, 0xAD1457, 0x880E4F},
    {0xF3E5F5, 0xE1BEE7, 0xCE93D8, 0xBA68C8, 0xAB47BC, 0x9C27B0, 0x8E24AA, 0x7B1FA2, 0x6A1B9A, 0x4A148C},
    {0xEDE7F6, 0xD1C4E9, 0xB39DDB, 0x9575CD, 0x7E57C2, 0x673AB7, 0x5E35B1, 0x512DA8, 0x4527A0, 0x311B92},
    {0xE8EAF6, 0xC5CAE9, 0x9FA8DA, 0x7986CB, 0x5C6BC0, 0x3F51B5, 0x3949AB, 0x303F9F, 0x283593, 0x1A237E},
    {0xE3F2FD, 0xBBDEFB, 0x90CAF9, 0x64B5F6, 0x42A5F5, 0x2196F3, 0x1E88E5, 0x1976D2, 0x1565C0, 0x0D47A1},
    {0xE1F5FE, 0xB3E5FC, 0x81D4FA, 0x4FC3F7, 0x29B6F6, 0x03A9F4, 0x039BE5, 0x0288D1, 0x0277BD, 0x01579B},
    {0xE0F7FA, 0xB2EBF2, 0x80DEEA, 0x4DD0E1, 0x26C6DA, 0x00BCD4, 0x00ACC1, 0x0097A7, 0x00838F, 0x006064},
    {0xE0F2F1, 0xB2DFDB, 0x80CBC4, 0x4DB6AC, 0x26A69A, 0x009688, 0x00897B, 0x00796B, 0x00695C, 0x004D40},
    {0xE8F5E9, 0xC8E6C9, 0xA5D6A7, 0x81C784, 0x66BB6A, 0x4CAF50, 0x43A047, 0x388E3C, 0x2E7D32, 0x1B5E20},
    {0xF1F8E9, 0xDCEDC8, 0xC5E1A5, 0xAED581, 0x9CCC65, 0x8BC34A, 0x7CB342, 0x689F38, 0x558B2F, 0x33691E},
    {0xF9FBE7, 0xF0F4C3, 0xE6EE9C, 0xDCE775, 0xD4E157, 0xCDDC39, 0xC0CA33, 0xAFB42B, 0x9E9D24, 0x827717},
    {0xFFFDE7, 0xFFF9C4, 0xFFF59D, 0xFFF176, 0xFFEE58, 0xFFEB3B, 0xFDD835, 0xFBC02D, 0xF9A825, 0xF57F17},
    {0xFFF8E1, 0xFFECB3, 0xFFE082, 0xFFD54F, 0xFFCA28, 0xFFC107, 0xFFB300, 0xFFA000, 0xFF8F00, 0xFF6F00},
    {0xFFF3E0, 0xFFE0B2, 0xFFCC80, 0xFFB74D, 0xFFA726, 0xFF9800, 0xFB8C00, 0xF57C00, 0xEF6C00, 0xE65100},
    {0xFBE9E7, 0xFFCCBC, 0xFFAB91, 0xFF8A65, 0xFF7043, 0xFF5722, 0xF4511E, 0xE64A19, 0xD84315, 0xBF360C},
    {0xEFEBE9, 0xD7CCC8, 0xBCAAA4, 0xA1887F, 0x8D6E63, 0x795548, 0x6D4C41, 0x5D4037, 0x4E342E, 0x3E2723},
    {0xECEFF1, 0xCFD8DC, 0xB0BEC5, 0x90A4AE, 0x78909C, 0x607D8B, 0x546E7A, 0x455A64, 0x37474F, 0x263238},
    {0xFAFAFA, 0xF5F5F5, 0xEEEEEE, 0xE0E0E0, 0xBDBDBD, 0x9E9E9E, 0x757575, 0x616161, 0x424242, 0x212121},
};

lv_color_t lv_palette_main(lv_palette_t p)
{
    if(p >= LV_PALETTE_LAST) return lv_color_black();
    // Column 5 holds shade 500, the base that the lighter and darker lookups count from.
    return lv_color_hex(kShades[p][5]);
}

lv_color_t lv_palette_lighten(lv_palette_t p, uint8_t lvl)
{
    // Levels 1 to 5 walk back from shade 400 to shade 50, so level 2 reads column 3, shade 300.
    if(p >= LV_PALETTE_LAST || lvl < 1 || lvl > 5) return lv_color_black();
    return lv_color_hex(kShades[p][5 - lvl]);
}

lv_color_t lv_palette_darken(lv_palette_t p, uint8_t lvl)
{
    // Only four columns lie after the base, so level 5 would read past the row. Level 3 reads
    // column 8, shade 800.
    if(p >= LV_PALETTE_LAST || lvl < 1 || lvl > 4) return lv_color_black();
    return lv_color_hex(kShades[p][5 + lvl]);
}
