/**
 * @file lv_style.cpp
 */
#include "lv_style.h"
#include "lv_mem.h"
#include "lv_assert.h"
#include "../font/lv_font.h"
#include "../core/lv_obj.h"
#include "lv_style_private.h"
#include "lv_style_props_private.h"

#include <string.h>

// Stores style properties in one growing memory block per style and generates the typed setters
// for styles and objects. The setters for a style wrap their argument in a generic value and end
// in lv_style_set_prop(), which overwrites or appends it; those for an object hand it to
// lv_obj_set_local_style_prop() with a selector. The block holds the values first and their ids
// behind them, paired by index, so the position of the ids depends on the property count. A style
// must go through lv_style_init() before its first use. Flags and defaults are looked up by
// property id in tables.
const uint8_t lv_style_prop_flags_by_id[LV_STYLE_LAST_BUILT_IN_PROP] = {
    0,
#define X(ID, name, type, kind, flags) flags,
    LV_STYLE_PROP_LIST(X)
#undef X
};

namespace {
lv_style_value_t default_of(lv_style_prop_t prop)
{
    lv_style_value_t v;
    // Clearing the union through its pointer member gives ids without a case below a null or zero
    // default.
    v.ptr = nullptr;
    switch(prop) {
        case LV_STYLE_TRANSFORM_SCALE_X:
        case LV_STYLE_TRANSFORM_SCALE_Y:
        // The neutral scale; a default of zero would shrink the object to nothing.
        case LV_STYLE_ROTARY_SENSITIVITY: v.num = LV_SCALE_NONE; break;
        case LV_STYLE_BG_COLOR: v.color = lv_color_white(); break;
        case LV_STYLE_BG_GRAD_COLOR:
        case LV_STYLE_BORDER_COLOR:
        case LV_STYLE_SHADOW_COLOR:
        case LV_STYLE_OUTLINE_COLOR:
        case LV_STYLE_ARC_COLOR:
        case LV_STYLE_LINE_COLOR:
        case LV_STYLE_TEXT_COLOR:
        case LV_STYLE_IMAGE_RECOLOR:
        case LV_STYLE_BG_IMAGE_RECOLOR: v.color = lv_color_black(); break;
        case LV_STYLE_OPA:
        case LV_STYLE_OPA_LAYERED:
        case LV_STYLE_BORDER_OPA:
        case LV_STYLE_TEXT_OPA:
        case LV_STYLE_IMAGE_OPA:
        case LV_STYLE_BG_GRAD_OPA:
        case LV_STYLE_BG_MAIN_OPA:
        case LV_STYLE_BG_IMAGE_OPA:
        case LV_STYLE_OUTLINE_OPA:
        case LV_STYLE_SHADOW_OPA:
        case LV_STYLE_LINE_OPA:
        case LV_STYLE_ARC_OPA: v.num = LV_OPA_COVER; break;
        case LV_STYLE_BG_GRAD_STOP: v.num = 255; break;
        case LV_STYLE_BORDER_SIDE: v.num = LV_BORDER_SIDE_FULL; break;
        case LV_STYLE_TEXT_FONT: v.ptr = LV_FONT_DEFAULT; break;
        case LV_STYLE_MAX_WIDTH:
        // In effect no upper limit; a zero maximum would collapse the size.
        case LV_STYLE_MAX_HEIGHT: v.num = LV_COORD_MAX; break;
        default: break;
    }
    return v;
}

/* every id's default, looked up by index rather than through the switch */
struct Defaults {
    // Indexed directly by the property id, so ids have to stay below 256.
    lv_style_value_t v[256];
    Defaults()
    {
        for(uint32_t p = 0; p < 256; p++) v[p] = default_of(static_cast<lv_style_prop_t>(p));
    }
};
} // namespace

// Overwrites the block pointer without freeing it, so a style that already holds properties goes
// through lv_style_reset() instead.
void lv_style_init(lv_style_t * style)
{
    lv_style_resolved_forget();
    memset(style, 0, sizeof(*style));
    style->sentinel = LV_STYLE_SENTINEL_VALUE;
}

// Frees the block and leaves an initialized, empty style that can be filled again. The style must
// have been initialized before, as its pointer is handed to lv_free().
void lv_style_reset(lv_style_t * style)
{
    lv_free(style->values_and_props);
    lv_style_init(style);
}

bool lv_style_is_empty(const lv_style_t * style)
{
    return style->prop_cnt == 0;
}

namespace {
inline lv_style_value_t * values_of(const lv_style_t * style)
{
    return static_cast<lv_style_value_t *>(style->values_and_props);
}

// The ids start right behind prop_cnt values: with 3 properties the block is v0 v1 v2 p0 p1 p2. A
// pointer obtained here no longer fits once the count changes or the block is reallocated.
inline lv_style_prop_t * props_of(const lv_style_t * style)
{
    return reinterpret_cast<lv_style_prop_t *>(values_of(style) + style->prop_cnt);
}

// Rebuilds the mask from the ids that are left. A removed id's bit can't simply be cleared, since
// another id may have set the same one.
void update_groups(lv_style_t * style)
{
    style->has_group = 0;
    const lv_style_prop_t * props = props_of(style);
    for(uint32_t i = 0; i < style->prop_cnt; i++) style->has_group |= lv_style_group_bit(props[i]);
}
} // namespace

// Setting an id that is already present replaces its value in place, so an id occurs once per
// style and neither the count nor the group mask changes.
void lv_style_set_prop(lv_style_t * style, lv_style_prop_t prop, lv_style_value_t value)
{
    lv_style_resolved_forget();
    LV_ASSERT_MSG(style->sentinel == LV_STYLE_SENTINEL_VALUE, "Style is not initialized or corrupted");
    const lv_style_prop_t * props = props_of(style);
    for(uint32_t i = 0; i < style->prop_cnt; i++) {
        if(props[i] == prop) {
            values_of(style)[i] = value;
            return;
        }
    }
    // The count is stored as uint8_t; a 256th property would wrap it to 0.
    LV_ASSERT_MSG(style->prop_cnt < 255, "too many properties in one style");
    /* grown by one: the values, then the ids moved behind the new value */
    uint32_t cnt = style->prop_cnt + 1u;
    void * n = lv_realloc(style->values_and_props, cnt * (sizeof(lv_style_value_t) + sizeof(lv_style_prop_t)));
    LV_ASSERT_MALLOC(n);
    // The style still has its old pointer and count here, so the new property is simply not added.
    if(n == nullptr) return;
    lv_style_value_t * values = static_cast<lv_style_value_t *>(n);
    // The reallocated block still has the old layout, so the ids are found behind the old number
    // of values.
    lv_style_prop_t * old_props = reinterpret_cast<lv_style_prop_t *>(values + style->prop_cnt);
    lv_style_prop_t * new_props = reinterpret_cast<lv_style_prop_t *>(values + cnt);
    // The ids move before the new value is written, because that value lands where they began: v0
    // v1 p0 p1 becomes v0 v1 v2 p0 p1 p2. Source and destination can overlap, hence memmove.
    memmove(new_props, old_props, style->prop_cnt * sizeof(lv_style_prop_t));
    values[style->prop_cnt] = value;
    new_props[style->prop_cnt] = prop;
    // Pointer and count are updated together, since props_of() derives the ids' position from
    // both.
    style->values_and_props = n;
    style->prop_cnt = static_cast<uint8_t>(cnt);
    style->has_group |= lv_style_group_bit(prop);
}

// Reports only what this style itself holds; a missing property is not replaced by its default
// here.
lv_style_res_t lv_style_get_prop(const lv_style_t * style, lv_style_prop_t prop, lv_style_value_t * value)
{
    return lv_style_find_value(style, prop, value) ? LV_STYLE_RES_FOUND : LV_STYLE_RES_NOT_FOUND;
}

// Returns false when the style doesn't have the property. Otherwise the remaining entries keep
// their order and the block keeps its size until the next property is added.
bool lv_style_remove_prop(lv_style_t * style, lv_style_prop_t prop)
{
    lv_style_resolved_forget();
    lv_style_prop_t * props = props_of(style);
    for(uint32_t i = 0; i < style->prop_cnt; i++) {
        if(props[i] != prop) continue;
        uint32_t cnt = style->prop_cnt - 1u;
        // Removing the last property frees the block too, so an emptied style holds no memory.
        if(cnt == 0) {
            lv_style_reset(style);
            return true;
        }
        /* the values without this one, then the ids without it, in place */
        lv_style_value_t * values = values_of(style);
        // Closes the gap in the values: removing index 1 of 3 moves one value, v2, into slot 1.
        // This has to precede writing the ids, which will start on the old slot of v2.
        memmove(&values[i], &values[i + 1], (style->prop_cnt - i - 1) * sizeof(lv_style_value_t));
        lv_style_prop_t * new_props = reinterpret_cast<lv_style_prop_t *>(values + cnt);
        // The ids are gathered aside because their new place starts one value earlier and may
        // overlap the old one. 255 entries cover the largest possible count.
        lv_style_prop_t kept[255];
        uint32_t k = 0;
        for(uint32_t j = 0; j < style->prop_cnt; j++)
            if(j != i) kept[k++] = props[j];
        memcpy(new_props, kept, cnt * sizeof(lv_style_prop_t));
        style->prop_cnt = static_cast<uint8_t>(cnt);
        update_groups(style);
        return true;
    }
    return false;
}

lv_style_value_t lv_style_prop_get_default(lv_style_prop_t prop)
{
    // Built once, on the first call, and only read afterwards.
    static const Defaults defaults;
    return defaults.v[prop];
}

uint8_t lv_style_prop_lookup_flags(lv_style_prop_t prop)
{
    return lv_style_prop_flags_of(prop);
}

// With several bits in flag, one match is enough; a flag of 0 gives false.
bool lv_style_prop_has_flag(lv_style_prop_t prop, uint8_t flag)
{
    return (lv_style_prop_lookup_flags(prop) & flag) != 0;
}

// Keeps the props pointer rather than copying the array, so the array must stay valid as long as
// the descriptor is used.
void lv_style_transition_dsc_init(lv_style_transition_dsc_t * tr, const lv_style_prop_t props[], lv_anim_path_cb_t path_cb,
                                  uint32_t time, uint32_t delay, void * user_data)
{
    tr->props = props;
    tr->path_xcb = path_cb;
    tr->time = time;
    tr->delay = delay;
    tr->user_data = user_data;
}

// One of these three is picked by pasting the kind column of the property list, so each kind there
// needs a macro here. NUM casts to int32_t, which lets enums and booleans share the num member.
#define LV_STYLE_VAL_NUM(v, x) v.num = static_cast<int32_t>(x)
#define LV_STYLE_VAL_COLOR(v, x) v.color = x
#define LV_STYLE_VAL_PTR(v, x) v.ptr = x
// Makes two setters per list entry: the one named width yields lv_style_set_width() and
// lv_obj_set_style_width(). The union is cleared first so that no bytes stay undefined when a
// member narrower than the pointer is stored.
#define X(ID, name, type, kind, flags) \
    void lv_style_set_##name(lv_style_t * style, type value) \
    { \
        lv_style_value_t v; \
        v.ptr = nullptr; \
        LV_STYLE_VAL_##kind(v, value); \
        lv_style_set_prop(style, LV_STYLE_##ID, v); \
    } \
    void lv_obj_set_style_##name(lv_obj_t * obj, type value, lv_style_selector_t selector) \
    { \
        lv_style_value_t v; \
        v.ptr = nullptr; \
        LV_STYLE_VAL_##kind(v, value); \
        lv_obj_set_local_style_prop(obj, LV_STYLE_##ID, v, selector); \
    }
LV_STYLE_PROP_LIST(X)
#undef X

void lv_style_set_size(lv_style_t * style, int32_t width, int32_t height)
{
    lv_style_set_width(style, width);
    lv_style_set_height(style, height);
}

// Sets the four sides as separate properties, so one side can be overridden by a later call. The
// gaps between children are left alone; lv_style_set_pad_gap() sets those.
void lv_style_set_pad_all(lv_style_t * style, int32_t value)
{
    lv_style_set_pad_left(style, value);
    lv_style_set_pad_right(style, value);
    lv_style_set_pad_top(style, value);
    lv_style_set_pad_bottom(style, value);
}

void lv_style_set_pad_hor(lv_style_t * style, int32_t value)
{
    lv_style_set_pad_left(style, value);
    lv_style_set_pad_right(style, value);
}

void lv_style_set_pad_ver(lv_style_t * style, int32_t value)
{
    lv_style_set_pad_top(style, value);
    lv_style_set_pad_bottom(style, value);
}

void lv_style_set_pad_gap(lv_style_t * style, int32_t value)
{
    lv_style_set_pad_row(style, value);
    lv_style_set_pad_column(style, value);
}

// There is no combined scale property here: both axes are stored, and they can differ if one is
// set afterwards.
void lv_style_set_transform_scale(lv_style_t * style, int32_t value)
{
    lv_style_set_transform_scale_x(style, value);
    lv_style_set_transform_scale_y(style, value);
}

// Each side becomes a local property of the object for the given selector; a shared style is not
// touched.
void lv_obj_set_style_pad_all(lv_obj_t * obj, int32_t value, lv_style_selector_t selector)
{
    lv_obj_set_style_pad_left(obj, value, selector);
    lv_obj_set_style_pad_right(obj, value, selector);
    lv_obj_set_style_pad_top(obj, value, selector);
    lv_obj_set_style_pad_bottom(obj, value, selector);
}

void lv_obj_set_style_pad_hor(lv_obj_t * obj, int32_t value, lv_style_selector_t selector)
{
    lv_obj_set_style_pad_left(obj, value, selector);
    lv_obj_set_style_pad_right(obj, value, selector);
}

void lv_obj_set_style_pad_ver(lv_obj_t * obj, int32_t value, lv_style_selector_t selector)
{
    lv_obj_set_style_pad_top(obj, value, selector);
    lv_obj_set_style_pad_bottom(obj, value, selector);
}

void lv_obj_set_style_pad_gap(lv_obj_t * obj, int32_t value, lv_style_selector_t selector)
{
    lv_obj_set_style_pad_row(obj, value, selector);
    lv_obj_set_style_pad_column(obj, value, selector);
}

void lv_obj_set_style_margin_all(lv_obj_t * obj, int32_t value, lv_style_selector_t selector)
{
    lv_obj_set_style_margin_left(obj, value, selector);
    lv_obj_set_style_margin_right(obj, value, selector);
    lv_obj_set_style_margin_top(obj, value, selector);
    lv_obj_set_style_margin_bottom(obj, value, selector);
}

// Both dimensions are stored under the same selector, so they apply to the same part and state.
void lv_obj_set_style_size(lv_obj_t * obj, int32_t width, int32_t height, lv_style_selector_t selector)
{
    lv_obj_set_style_width(obj, width, selector);
    lv_obj_set_style_height(obj, height, selector);
}

void lv_obj_set_style_transform_scale(lv_obj_t * obj, int32_t value, lv_style_selector_t selector)
{
    lv_obj_set_style_transform_scale_x(obj, value, selector);
    lv_obj_set_style_transform_scale_y(obj, value, selector);
}

