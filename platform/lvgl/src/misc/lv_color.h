/**
 * @file lv_color.h
 * Colours, opacity and colour formats.
 */
#ifndef LV_COLOR_H
#define LV_COLOR_H

#include "lv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Defines the opacity scale, the colour structs and the pixel format codes, with small inline
   helpers to build, pack, compare and blend colours. Colours travel by value as lv_color_t, which
   stores blue first, while packed integers hold red in the high bits; lv_color_make and
   lv_color_to_int hide that difference. Recolouring goes through a filter descriptor that pairs a
   callback with its user data. */
enum {
    LV_OPA_TRANSP = 0,
    LV_OPA_0 = 0,
    /* Percentages of 255 are rounded down: 25.5 becomes 25, and one half is 127. */
    LV_OPA_10 = 25,
    LV_OPA_20 = 51,
    LV_OPA_30 = 76,
    LV_OPA_40 = 102,
    LV_OPA_50 = 127,
    LV_OPA_60 = 153,
    LV_OPA_70 = 178,
    LV_OPA_80 = 204,
    LV_OPA_90 = 229,
    LV_OPA_100 = 255,
    LV_OPA_COVER = 255,
};

#define LV_OPA_MIN 2
#define LV_OPA_MAX 253
/* Shifting by 8 divides by 256 instead of 255, so two full values give 254; the three-factor form
   gives 253. */
#define LV_OPA_MIX2(a1, a2) (((int32_t)(a1) * (a2)) >> 8)
#define LV_OPA_MIX3(a1, a2, a3) (((int32_t)(a1) * (a2) * (a3)) >> 16)

typedef uint8_t lv_opa_t;

/** A 24-bit colour (the library's colour value). */
typedef struct {
    /* The field order matters to LV_COLOR_MAKE, which fills the struct by position. */
    uint8_t blue;
    uint8_t green;
    uint8_t red;
} lv_color_t;

typedef struct {
    /* The widths 5, 6 and 5 add up to the 16 bits of one uint16_t. */
    uint16_t blue : 5;
    uint16_t green : 6;
    uint16_t red : 5;
} lv_color16_t;

typedef struct {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t alpha;
} lv_color32_t;

typedef struct {
    /* Hue reaches 359 and needs more than a byte; lv_color_rgb_to_hsv gives s and v as
       percentages. */
    uint16_t h;
    uint8_t s;
    uint8_t v;
} lv_color_hsv_t;

typedef enum {
    LV_COLOR_FORMAT_UNKNOWN = 0,
    LV_COLOR_FORMAT_RAW = 0x01,
    LV_COLOR_FORMAT_RAW_ALPHA = 0x02,
    LV_COLOR_FORMAT_L8 = 0x06,
    /* Keep I1 to I8 and A1 to A8 as unbroken runs, since the range macros below test only the
       first and last code of each. */
    LV_COLOR_FORMAT_I1 = 0x07,
    LV_COLOR_FORMAT_I2 = 0x08,
    LV_COLOR_FORMAT_I4 = 0x09,
    LV_COLOR_FORMAT_I8 = 0x0A,
    LV_COLOR_FORMAT_A1 = 0x0B,
    LV_COLOR_FORMAT_A2 = 0x0C,
    LV_COLOR_FORMAT_A4 = 0x0D,
    LV_COLOR_FORMAT_A8 = 0x0E,
    LV_COLOR_FORMAT_RGB888 = 0x0F,
    LV_COLOR_FORMAT_ARGB8888 = 0x10,
    LV_COLOR_FORMAT_XRGB8888 = 0x11,
    LV_COLOR_FORMAT_RGB565 = 0x12,
    LV_COLOR_FORMAT_ARGB8565 = 0x13,
    /** RGB565 plane followed by an 8-bit alpha plane. */
    LV_COLOR_FORMAT_RGB565A8 = 0x14,
    LV_COLOR_FORMAT_AL88 = 0x15,
    /* An alias and not a separate format, so it cannot be a second case beside RGB565 in a switch. */
    LV_COLOR_FORMAT_NATIVE = LV_COLOR_FORMAT_RGB565,
    LV_COLOR_FORMAT_NATIVE_WITH_ALPHA = LV_COLOR_FORMAT_RGB565A8,
} lv_color_format_t;

/* Expands to a brace list in blue, green, red order, so it works as an initialiser and not as a
   general expression. */
#define LV_COLOR_MAKE(r8, g8, b8) {b8, g8, r8}
#define LV_COLOR_FORMAT_IS_ALPHA_ONLY(cf) ((cf) >= LV_COLOR_FORMAT_A1 && (cf) <= LV_COLOR_FORMAT_A8)
#define LV_COLOR_FORMAT_IS_INDEXED(cf) ((cf) >= LV_COLOR_FORMAT_I1 && (cf) <= LV_COLOR_FORMAT_I8)

/** Bits per pixel of a colour format (for RGB565A8 the RGB plane only). */
uint8_t lv_color_format_get_bpp(lv_color_format_t cf);
static inline uint8_t lv_color_format_get_size(lv_color_format_t cf)
{
    /* Rounds up to whole bytes: 1 bit gives 1, 24 bits give 3, and a format with 0 bits gives 0. */
    return (uint8_t)((lv_color_format_get_bpp(cf) + 7) >> 3);
}
bool lv_color_format_has_alpha(lv_color_format_t src_cf);

static inline lv_color_t lv_color_make(uint8_t r, uint8_t g, uint8_t b)
{
    lv_color_t c;
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

/** Colour from a 0xRRGGBB value. */
static inline lv_color_t lv_color_hex(uint32_t c)
{
    return lv_color_make((uint8_t)((c >> 16) & 0xFF), (uint8_t)((c >> 8) & 0xFF), (uint8_t)(c & 0xFF));
}

static inline lv_color_t lv_color_hex3(uint32_t c)
{
    /* Each hex digit is doubled to fill a byte, so 0xF80 becomes red 0xFF, green 0x88 and blue
       0x00. */
    return lv_color_make((uint8_t)(((c >> 4) & 0xF0) | ((c >> 8) & 0xF)), (uint8_t)((c & 0xF0) | ((c & 0xF0) >> 4)),
                         (uint8_t)((c & 0xF) | ((c & 0xF) << 4)));
}

static inline lv_color_t lv_color_white(void)
{
    return lv_color_make(0xff, 0xff, 0xff);
}

static inline lv_color_t lv_color_black(void)
{
    return lv_color_make(0x00, 0x00, 0x00);
}

static inline uint32_t lv_color_to_int(lv_color_t c)
{
    return ((uint32_t)c.red << 16) | ((uint32_t)c.green << 8) | c.blue;
}

static inline bool lv_color_eq(lv_color_t c1, lv_color_t c2)
{
    /* Structs have no built-in equality operator, so the packed values are compared. */
    return lv_color_to_int(c1) == lv_color_to_int(c2);
}

static inline uint16_t lv_color_to_u16(lv_color_t color)
{
    /* Keeps the top 5, 6 and 5 bits of the channels, so nearby colours can share a value; (255,
       128, 0) gives 0xFC00. */
    return (uint16_t)(((color.red & 0xF8) << 8) | ((color.green & 0xFC) << 3) | ((color.blue & 0xF8) >> 3));
}

static inline uint32_t lv_color_to_u32(lv_color_t color)
{
    /* The top byte is set to 0xFF, the fully opaque alpha. */
    return 0xFF000000u | lv_color_to_int(color);
}

/** Mix two colours: mix = 255 gives c1, 0 gives c2. */
static inline lv_color_t lv_color_mix(lv_color_t c1, lv_color_t c2, uint8_t mix)
{
    /* Adding 127 rounds to nearest. The largest sum is 255 * 255 + 127 = 65152, within the range
       where the multiply and shift is exact. Mixing 255 over 0 at 128 gives 32767 / 255 = 128. */
    lv_color_t ret;
    /* x / 255 as (x * 0x8081) >> 23 */
    ret.red = (uint8_t)((((uint32_t)c1.red * mix + (uint32_t)c2.red * (255 - mix) + 127) * 0x8081U) >> 0x17);
    ret.green = (uint8_t)((((uint32_t)c1.green * mix + (uint32_t)c2.green * (255 - mix) + 127) * 0x8081U) >> 0x17);
    ret.blue = (uint8_t)((((uint32_t)c1.blue * mix + (uint32_t)c2.blue * (255 - mix) + 127) * 0x8081U) >> 0x17);
    return ret;
}
lv_color_t lv_color_lighten(lv_color_t c, lv_opa_t lvl);
lv_color_t lv_color_darken(lv_color_t c, lv_opa_t lvl);
uint8_t lv_color_luminance(lv_color_t c);
lv_color_t lv_color_hsv_to_rgb(uint16_t h, uint8_t s, uint8_t v);
lv_color_hsv_t lv_color_rgb_to_hsv(uint8_t r8, uint8_t g8, uint8_t b8);
lv_color_hsv_t lv_color_to_hsv(lv_color_t color);
lv_color32_t lv_color_to_32(lv_color_t color, lv_opa_t opa);

/** Colour filter: a callback that changes a colour by an amount. */
typedef lv_color_t (*lv_color_filter_cb_t)(const lv_color_filter_dsc_t *, lv_color_t, lv_opa_t);
/* The callback receives this descriptor as its first argument, which is how it can reach
   user_data. */
struct _lv_color_filter_dsc_t {
    lv_color_filter_cb_t filter_cb;
    void * user_data;
};
void lv_color_filter_dsc_init(lv_color_filter_dsc_t * dsc, lv_color_filter_cb_t cb);
extern const lv_color_filter_dsc_t lv_color_filter_shade;

#ifdef __cplusplus
}
#endif

#endif /* LV_COLOR_H */
