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

#include "../../lv_conf.h"
#include "lv_types.h"
#include "lv_area.h"
#include "lv_color.h"
#include "lv_anim.h"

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

#include "lv_style_props_private.h"

enum {
    LV_STYLE_PROP_INV = 0,
#define LV_STYLE_X_ENUM(ID, name, type, kind, flags) LV_STYLE_##ID,
    LV_STYLE_PROP_LIST(LV_STYLE_X_ENUM)
#undef LV_STYLE_X_ENUM
    LV_STYLE_LAST_BUILT_IN_PROP,
    LV_STYLE_PROP_ANY = 0xFF,
};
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
#if LV_USE_GRID
    LV_LAYOUT_GRID,
#endif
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
    void * values_and_props;  /**< prop_cnt values, then prop_cnt property ids */
    uint32_t has_group;       /**< a bit for each group of four property ids it sets */
    uint8_t prop_cnt;
} lv_style_t;

struct _lv_style_transition_dsc_t {
    const lv_style_prop_t * props;
    void * user_data;
    lv_anim_path_cb_t path_xcb;
    uint32_t time;
    uint32_t delay;
};

void lv_style_init(lv_style_t * style);
void lv_style_reset(lv_style_t * style);
bool lv_style_is_empty(const lv_style_t * style);
void lv_style_set_prop(lv_style_t * style, lv_style_prop_t prop, lv_style_value_t value);
lv_style_res_t lv_style_get_prop(const lv_style_t * style, lv_style_prop_t prop, lv_style_value_t * value);
bool lv_style_remove_prop(lv_style_t * style, lv_style_prop_t prop);
/** The value a property has when no style sets it. */
lv_style_value_t lv_style_prop_get_default(lv_style_prop_t prop);
/** The flags of a property (LV_STYLE_PROP_FLAG_...). */
uint8_t lv_style_prop_lookup_flags(lv_style_prop_t prop);
bool lv_style_prop_has_flag(lv_style_prop_t prop, uint8_t flag);
void lv_style_transition_dsc_init(lv_style_transition_dsc_t * tr, const lv_style_prop_t props[], lv_anim_path_cb_t path_cb,
                                  uint32_t time, uint32_t delay, void * user_data);

#define LV_STYLE_X_SETTER(ID, name, type, kind, flags) void lv_style_set_##name(lv_style_t * style, type value);
LV_STYLE_PROP_LIST(LV_STYLE_X_SETTER)
#undef LV_STYLE_X_SETTER

void lv_style_set_size(lv_style_t * style, int32_t width, int32_t height);
void lv_style_set_pad_all(lv_style_t * style, int32_t value);
void lv_style_set_pad_hor(lv_style_t * style, int32_t value);
void lv_style_set_pad_ver(lv_style_t * style, int32_t value);
void lv_style_set_pad_gap(lv_style_t * style, int32_t value);
void lv_style_set_transform_scale(lv_style_t * style, int32_t value);

#undef LV_STYLE_PROP_LIST

#ifdef __cplusplus
}
#endif

#endif /* LV_STYLE_H */
