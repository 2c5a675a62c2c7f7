/**
 * @file lv_style.h
 * Styles: sets of style properties that objects use per part and state.
 *
 * Every property is listed once in LV_STYLE_PROP_LIST below; the list
 * generates the property ids, lv_style_set_<prop>(), lv_obj_set_style_<prop>()
 * and lv_obj_get_style_<prop>() (see core/lv_obj_style_gen.h).
 */
#ifndef LV_STYLE_H
#define LV_STYLE_H

#include "lv_types.h"
#include "lv_area.h"
#include "lv_color.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LV_SCALE_NONE 256
#define LV_RADIUS_CIRCLE 0x7FFF
#define LV_STYLE_SENTINEL_VALUE 0xAABBCCDD

/** Part of an object (upper bits of a style selector). */
typedef uint32_t lv_part_t;
enum {
    LV_PART_MAIN = 0x000000,
    LV_PART_SCROLLBAR = 0x010000,
    LV_PART_INDICATOR = 0x020000,
    LV_PART_KNOB = 0x030000,
    LV_PART_SELECTED = 0x040000,
    LV_PART_ITEMS = 0x050000,
    LV_PART_CURSOR = 0x060000,
    LV_PART_CUSTOM_FIRST = 0x080000,
    LV_PART_ANY = 0x0F0000,
};

/** State of an object (lower bits of a style selector). */
typedef uint16_t lv_state_t;
enum {
    LV_STATE_DEFAULT = 0x0000,
    LV_STATE_CHECKED = 0x0001,
    LV_STATE_FOCUSED = 0x0002,
    LV_STATE_FOCUS_KEY = 0x0004,
    LV_STATE_EDITED = 0x0008,
    LV_STATE_HOVERED = 0x0010,
    LV_STATE_PRESSED = 0x0020,
    LV_STATE_SCROLLED = 0x0040,
    LV_STATE_DISABLED = 0x0080,
    LV_STATE_USER_1 = 0x1000,
    LV_STATE_USER_2 = 0x2000,
    LV_STATE_USER_3 = 0x4000,
    LV_STATE_USER_4 = 0x8000,
    LV_STATE_ANY = 0xFFFF,
};

/** A part OR-ed with a state, such as LV_PART_KNOB | LV_STATE_PRESSED. */
typedef uint32_t lv_style_selector_t;

typedef enum {
    LV_TEXT_ALIGN_AUTO,
    LV_TEXT_ALIGN_LEFT,
    LV_TEXT_ALIGN_CENTER,
    LV_TEXT_ALIGN_RIGHT,
} lv_text_align_t;

typedef enum {
    LV_TEXT_DECOR_NONE = 0x00,
    LV_TEXT_DECOR_UNDERLINE = 0x01,
    LV_TEXT_DECOR_STRIKETHROUGH = 0x02,
} lv_text_decor_t;

typedef enum {
    LV_BORDER_SIDE_NONE = 0x00,
    LV_BORDER_SIDE_BOTTOM = 0x01,
    LV_BORDER_SIDE_TOP = 0x02,
    LV_BORDER_SIDE_LEFT = 0x04,
    LV_BORDER_SIDE_RIGHT = 0x08,
    LV_BORDER_SIDE_FULL = 0x0F,
    LV_BORDER_SIDE_INTERNAL = 0x10,
} lv_border_side_t;

typedef enum {
    LV_GRAD_DIR_NONE,
    LV_GRAD_DIR_VER,
    LV_GRAD_DIR_HOR,
    LV_GRAD_DIR_LINEAR,
    LV_GRAD_DIR_RADIAL,
    LV_GRAD_DIR_CONICAL,
} lv_grad_dir_t;

typedef enum {
    LV_BLEND_MODE_NORMAL,
    LV_BLEND_MODE_ADDITIVE,
    LV_BLEND_MODE_SUBTRACTIVE,
    LV_BLEND_MODE_MULTIPLY,
} lv_blend_mode_t;

typedef enum {
    LV_BASE_DIR_LTR = 0x00,
    LV_BASE_DIR_RTL = 0x01,
    LV_BASE_DIR_AUTO = 0x02,
    LV_BASE_DIR_NEUTRAL = 0x20,
    LV_BASE_DIR_WEAK = 0x21,
} lv_base_dir_t;

#define LV_GRADIENT_MAX_STOPS 2
typedef struct {
    lv_color_t color;
    lv_opa_t opa;
    uint8_t frac;
} lv_gradient_stop_t;

struct _lv_grad_dsc_t {
    lv_gradient_stop_t stops[LV_GRADIENT_MAX_STOPS];
    uint8_t stops_count;
    lv_grad_dir_t dir : 3;
};

typedef union {
    int32_t num;
    const void * ptr;
    lv_color_t color;
} lv_style_value_t;

typedef uint8_t lv_style_prop_t;

typedef enum {
    LV_STYLE_RES_NOT_FOUND,
    LV_STYLE_RES_FOUND,
} lv_style_res_t;

/** Flags of a property: inherited from the parent, affecting the layout, changing the drawn extent. */
#define LV_STYLE_PROP_FLAG_NONE 0
#define LV_STYLE_PROP_FLAG_INHERITABLE (1 << 0)
#define LV_STYLE_PROP_FLAG_LAYOUT_UPDATE (1 << 1)
#define LV_STYLE_PROP_FLAG_EXT_DRAW_UPDATE (1 << 2)

#define LV_STYLE_KIND_NUM 0
#define LV_STYLE_KIND_COLOR 1
#define LV_STYLE_KIND_PTR 2

/* X(ID, name, value type, kind, flags) */
#define LV_STYLE_PROP_LIST(XX) \
    XX(WIDTH, width, int32_t, NUM, 2) \
    XX(MIN_WIDTH, min_width, int32_t, NUM, 2) \
    XX(MAX_WIDTH, max_width, int32_t, NUM, 2) \
    XX(HEIGHT, height, int32_t, NUM, 2) \
    XX(MIN_HEIGHT, min_height, int32_t, NUM, 2) \
    XX(MAX_HEIGHT, max_height, int32_t, NUM, 2) \
    XX(LENGTH, length, int32_t, NUM, 0) \
    XX(X, x, int32_t, NUM, 2) \
    XX(Y, y, int32_t, NUM, 2) \
    XX(ALIGN, align, lv_align_t, NUM, 2) \
    XX(TRANSFORM_WIDTH, transform_width, int32_t, NUM, 4) \
    XX(TRANSFORM_HEIGHT, transform_height, int32_t, NUM, 4) \
    XX(TRANSLATE_X, translate_x, int32_t, NUM, 2) \
    XX(TRANSLATE_Y, translate_y, int32_t, NUM, 2) \
    XX(TRANSFORM_SCALE_X, transform_scale_x, int32_t, NUM, 4) \
    XX(TRANSFORM_SCALE_Y, transform_scale_y, int32_t, NUM, 4) \
    XX(TRANSFORM_ROTATION, transform_rotation, int32_t, NUM, 4) \
    XX(TRANSFORM_PIVOT_X, transform_pivot_x, int32_t, NUM, 4) \
    XX(TRANSFORM_PIVOT_Y, transform_pivot_y, int32_t, NUM, 4) \
    XX(TRANSFORM_SKEW_X, transform_skew_x, int32_t, NUM, 4) \
    XX(TRANSFORM_SKEW_Y, transform_skew_y, int32_t, NUM, 4) \
    XX(PAD_TOP, pad_top, int32_t, NUM, 2) \
    XX(PAD_BOTTOM, pad_bottom, int32_t, NUM, 2) \
    XX(PAD_LEFT, pad_left, int32_t, NUM, 2) \
    XX(PAD_RIGHT, pad_right, int32_t, NUM, 2) \
    XX(PAD_ROW, pad_row, int32_t, NUM, 2) \
    XX(PAD_COLUMN, pad_column, int32_t, NUM, 2) \
    XX(MARGIN_TOP, margin_top, int32_t, NUM, 2) \
    XX(MARGIN_BOTTOM, margin_bottom, int32_t, NUM, 2) \
    XX(MARGIN_LEFT, margin_left, int32_t, NUM, 2) \
    XX(MARGIN_RIGHT, margin_right, int32_t, NUM, 2) \
    XX(BG_COLOR, bg_color, lv_color_t, COLOR, 0) \
    XX(BG_OPA, bg_opa, lv_opa_t, NUM, 0) \
    XX(BG_GRAD_COLOR, bg_grad_color, lv_color_t, COLOR, 0) \
    XX(BG_GRAD_DIR, bg_grad_dir, lv_grad_dir_t, NUM, 0) \
    XX(BG_MAIN_STOP, bg_main_stop, int32_t, NUM, 0) \
    XX(BG_GRAD_STOP, bg_grad_stop, int32_t, NUM, 0) \
    XX(BG_MAIN_OPA, bg_main_opa, lv_opa_t, NUM, 0) \
    XX(BG_GRAD_OPA, bg_grad_opa, lv_opa_t, NUM, 0) \
    XX(BG_GRAD, bg_grad, const lv_grad_dsc_t *, PTR, 0) \
    XX(BG_IMAGE_SRC, bg_image_src, const void *, PTR, 4) \
    XX(BG_IMAGE_OPA, bg_image_opa, lv_opa_t, NUM, 0) \
    XX(BG_IMAGE_RECOLOR, bg_image_recolor, lv_color_t, COLOR, 0) \
    XX(BG_IMAGE_RECOLOR_OPA, bg_image_recolor_opa, lv_opa_t, NUM, 0) \
    XX(BG_IMAGE_TILED, bg_image_tiled, bool, NUM, 0) \
    XX(BORDER_COLOR, border_color, lv_color_t, COLOR, 0) \
    XX(BORDER_OPA, border_opa, lv_opa_t, NUM, 0) \
    XX(BORDER_WIDTH, border_width, int32_t, NUM, 2) \
    XX(BORDER_SIDE, border_side, lv_border_side_t, NUM, 0) \
    XX(BORDER_POST, border_post, bool, NUM, 0) \
    XX(OUTLINE_WIDTH, outline_width, int32_t, NUM, 4) \
    XX(OUTLINE_COLOR, outline_color, lv_color_t, COLOR, 0) \
    XX(OUTLINE_OPA, outline_opa, lv_opa_t, NUM, 4) \
    XX(OUTLINE_PAD, outline_pad, int32_t, NUM, 4) \
    XX(SHADOW_WIDTH, shadow_width, int32_t, NUM, 4) \
    XX(SHADOW_OFFSET_X, shadow_offset_x, int32_t, NUM, 4) \
    XX(SHADOW_OFFSET_Y, shadow_offset_y, int32_t, NUM, 4) \
    XX(SHADOW_SPREAD, shadow_spread, int32_t, NUM, 4) \
    XX(SHADOW_COLOR, shadow_color, lv_color_t, COLOR, 0) \
    XX(SHADOW_OPA, shadow_opa, lv_opa_t, NUM, 4) \
    XX(IMAGE_OPA, image_opa, lv_opa_t, NUM, 0) \
    XX(IMAGE_RECOLOR, image_recolor, lv_color_t, COLOR, 0) \
    XX(IMAGE_RECOLOR_OPA, image_recolor_opa, lv_opa_t, NUM, 0) \
    XX(LINE_WIDTH, line_width, int32_t, NUM, 4) \
    XX(LINE_DASH_WIDTH, line_dash_width, int32_t, NUM, 0) \
    XX(LINE_DASH_GAP, line_dash_gap, int32_t, NUM, 0) \
    XX(LINE_ROUNDED, line_rounded, bool, NUM, 0) \
    XX(LINE_COLOR, line_color, lv_color_t, COLOR, 0) \
    XX(LINE_OPA, line_opa, lv_opa_t, NUM, 0) \
    XX(ARC_WIDTH, arc_width, int32_t, NUM, 4) \
    XX(ARC_ROUNDED, arc_rounded, bool, NUM, 0) \
    XX(ARC_COLOR, arc_color, lv_color_t, COLOR, 0) \
    XX(ARC_OPA, arc_opa, lv_opa_t, NUM, 0) \
    XX(ARC_IMAGE_SRC, arc_image_src, const void *, PTR, 0) \
    XX(TEXT_COLOR, text_color, lv_color_t, COLOR, 1) \
    XX(TEXT_OPA, text_opa, lv_opa_t, NUM, 1) \
    XX(TEXT_FONT, text_font, const lv_font_t *, PTR, 3) \
    XX(TEXT_LETTER_SPACE, text_letter_space, int32_t, NUM, 3) \
    XX(TEXT_LINE_SPACE, text_line_space, int32_t, NUM, 3) \
    XX(TEXT_DECOR, text_decor, lv_text_decor_t, NUM, 1) \
    XX(TEXT_ALIGN, text_align, lv_text_align_t, NUM, 3) \
    XX(RADIUS, radius, int32_t, NUM, 0) \
    XX(CLIP_CORNER, clip_corner, bool, NUM, 0) \
    XX(OPA, opa, lv_opa_t, NUM, 0) \
    XX(OPA_LAYERED, opa_layered, lv_opa_t, NUM, 0) \
    XX(COLOR_FILTER_DSC, color_filter_dsc, const lv_color_filter_dsc_t *, PTR, 0) \
    XX(COLOR_FILTER_OPA, color_filter_opa, lv_opa_t, NUM, 0) \
    XX(ANIM, anim, const lv_anim_t *, PTR, 0) \
    XX(ANIM_DURATION, anim_duration, uint32_t, NUM, 0) \
    XX(TRANSITION, transition, const lv_style_transition_dsc_t *, PTR, 0) \
    XX(BLEND_MODE, blend_mode, lv_blend_mode_t, NUM, 0) \
    XX(LAYOUT, layout, uint16_t, NUM, 2) \
    XX(BASE_DIR, base_dir, lv_base_dir_t, NUM, 3) \
    XX(BITMAP_MASK_SRC, bitmap_mask_src, const void *, PTR, 0) \
    XX(ROTARY_SENSITIVITY, rotary_sensitivity, uint32_t, NUM, 0) \
    XX(FLEX_FLOW, flex_flow, lv_flex_flow_t, NUM, 2) \
    XX(FLEX_MAIN_PLACE, flex_main_place, lv_flex_align_t, NUM, 2) \
    XX(FLEX_CROSS_PLACE, flex_cross_place, lv_flex_align_t, NUM, 2) \
    XX(FLEX_TRACK_PLACE, flex_track_place, lv_flex_align_t, NUM, 2) \
    XX(FLEX_GROW, flex_grow, uint8_t, NUM, 2)

enum {
    LV_STYLE_PROP_INV = 0,
#define LV_STYLE_X_ENUM(ID, name, type, kind, flags) LV_STYLE_##ID,
    LV_STYLE_PROP_LIST(LV_STYLE_X_ENUM)
#undef LV_STYLE_X_ENUM
    LV_STYLE_LAST_BUILT_IN_PROP,
    LV_STYLE_PROP_ANY = 0xFF,
};
#define LV_STYLE_TRANSFORM_ZOOM LV_STYLE_TRANSFORM_SCALE_X
#define LV_STYLE_TRANSFORM_ANGLE LV_STYLE_TRANSFORM_ROTATION

typedef enum {
    LV_FLEX_ALIGN_START,
    LV_FLEX_ALIGN_END,
    LV_FLEX_ALIGN_CENTER,
    LV_FLEX_ALIGN_SPACE_EVENLY,
    LV_FLEX_ALIGN_SPACE_AROUND,
    LV_FLEX_ALIGN_SPACE_BETWEEN,
} lv_flex_align_t;

#define LV_FLEX_COLUMN (1 << 0)
#define LV_FLEX_WRAP (1 << 2)
#define LV_FLEX_REVERSE (1 << 3)

typedef enum {
    LV_FLEX_FLOW_ROW = 0x00,
    LV_FLEX_FLOW_COLUMN = LV_FLEX_COLUMN,
    LV_FLEX_FLOW_ROW_WRAP = LV_FLEX_FLOW_ROW | LV_FLEX_WRAP,
    LV_FLEX_FLOW_ROW_REVERSE = LV_FLEX_FLOW_ROW | LV_FLEX_REVERSE,
    LV_FLEX_FLOW_ROW_WRAP_REVERSE = LV_FLEX_FLOW_ROW | LV_FLEX_WRAP | LV_FLEX_REVERSE,
    LV_FLEX_FLOW_COLUMN_WRAP = LV_FLEX_FLOW_COLUMN | LV_FLEX_WRAP,
    LV_FLEX_FLOW_COLUMN_REVERSE = LV_FLEX_FLOW_COLUMN | LV_FLEX_REVERSE,
    LV_FLEX_FLOW_COLUMN_WRAP_REVERSE = LV_FLEX_FLOW_COLUMN | LV_FLEX_WRAP | LV_FLEX_REVERSE,
} lv_flex_flow_t;

typedef enum {
    LV_LAYOUT_NONE = 0,
    LV_LAYOUT_FLEX,
    LV_LAYOUT_GRID,
    LV_LAYOUT_LAST
} lv_layout_t;

/** One property and its value inside a style. */
typedef struct {
    lv_style_prop_t prop;
    lv_style_value_t value;
} lv_style_const_prop_t;

/** A style: call lv_style_init() before use and lv_style_reset() to free it. */
typedef struct {
    uint32_t sentinel;
    lv_style_const_prop_t * values;
    uint8_t prop_cnt;
    uint8_t prop_cap;
} lv_style_t;

typedef void (*lv_style_transition_path_cb_t)(void);
struct _lv_style_transition_dsc_t {
    const lv_style_prop_t * props;
    void * user_data;
    void * path_xcb;
    uint32_t time;
    uint32_t delay;
};

void lv_style_init(lv_style_t * style);
void lv_style_reset(lv_style_t * style);
void lv_style_copy(lv_style_t * dst, const lv_style_t * src);
bool lv_style_is_empty(const lv_style_t * style);
void lv_style_set_prop(lv_style_t * style, lv_style_prop_t prop, lv_style_value_t value);
lv_style_res_t lv_style_get_prop(const lv_style_t * style, lv_style_prop_t prop, lv_style_value_t * value);
bool lv_style_remove_prop(lv_style_t * style, lv_style_prop_t prop);
/** The value a property has when no style sets it. */
lv_style_value_t lv_style_prop_get_default(lv_style_prop_t prop);
uint8_t lv_style_prop_get_flags(lv_style_prop_t prop);
bool lv_style_prop_has_flag(lv_style_prop_t prop, uint8_t flag);
void lv_style_transition_dsc_init(lv_style_transition_dsc_t * tr, const lv_style_prop_t props[], void * path_cb,
                                  uint32_t time, uint32_t delay, void * user_data);

static inline lv_state_t lv_style_get_selector_state(lv_style_selector_t selector)
{
    return (lv_state_t)(selector & 0xFFFF);
}

static inline lv_part_t lv_style_get_selector_part(lv_style_selector_t selector)
{
    return selector & 0xFF0000;
}

#define LV_STYLE_X_SETTER(ID, name, type, kind, flags) void lv_style_set_##name(lv_style_t * style, type value);
LV_STYLE_PROP_LIST(LV_STYLE_X_SETTER)
#undef LV_STYLE_X_SETTER

void lv_style_set_size(lv_style_t * style, int32_t width, int32_t height);
void lv_style_set_pad_all(lv_style_t * style, int32_t value);
void lv_style_set_pad_hor(lv_style_t * style, int32_t value);
void lv_style_set_pad_ver(lv_style_t * style, int32_t value);
void lv_style_set_pad_gap(lv_style_t * style, int32_t value);
void lv_style_set_margin_all(lv_style_t * style, int32_t value);
void lv_style_set_transform_scale(lv_style_t * style, int32_t value);

#ifdef __cplusplus
}
#endif

#endif /* LV_STYLE_H */
