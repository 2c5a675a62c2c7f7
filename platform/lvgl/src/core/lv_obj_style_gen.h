/**
 * @file lv_obj_style_gen.h
 * lv_obj_set_style_<prop>(obj, value, selector) sets a local style property;
 * lv_obj_get_style_<prop>(obj, part) reads the property's current value.
 */
#ifndef LV_OBJ_STYLE_GEN_H
#define LV_OBJ_STYLE_GEN_H

#ifdef __cplusplus
extern "C" {
#endif

#include "../misc/lv_style_props_private.h"

/* Generates typed access to local style properties: one macro, applied to LV_STYLE_PROP_LIST,
   yields a declared setter and an inline getter for each property. A getter fetches the generic
   lv_style_value_t with lv_obj_get_style_prop, and the conversion macro for the property's kind
   picks the matching union member. The inline helpers further down build on these getters to
   combine or clamp values. */
#define LV_OBJ_STYLE_CONV_NUM(type, v) ((type)(v).num)
/* The type argument goes unused because a colour is a struct, and C does not allow a cast to a
   struct type. */
#define LV_OBJ_STYLE_CONV_COLOR(type, v) ((v).color)
#define LV_OBJ_STYLE_CONV_PTR(type, v) ((type)(v).ptr)

/* The kind argument is pasted onto LV_OBJ_STYLE_CONV_, so a NUM property reads v.num and a PTR
   property v.ptr; a new kind needs its own conversion macro. */
#define LV_OBJ_STYLE_X_DECL(ID, name, type, kind, flags) \
    void lv_obj_set_style_##name(lv_obj_t * obj, type value, lv_style_selector_t selector); \
    static inline type lv_obj_get_style_##name(const lv_obj_t * obj, lv_part_t part) \
    { \
        lv_style_value_t v = lv_obj_get_style_prop(obj, part, LV_STYLE_##ID); \
        return LV_OBJ_STYLE_CONV_##kind(type, v); \
    }
LV_STYLE_PROP_LIST(LV_OBJ_STYLE_X_DECL)
#undef LV_OBJ_STYLE_X_DECL
#undef LV_OBJ_STYLE_CONV_NUM
#undef LV_OBJ_STYLE_CONV_COLOR
#undef LV_OBJ_STYLE_CONV_PTR
#undef LV_STYLE_PROP_LIST

void lv_obj_set_style_pad_all(lv_obj_t * obj, int32_t value, lv_style_selector_t selector);
void lv_obj_set_style_pad_hor(lv_obj_t * obj, int32_t value, lv_style_selector_t selector);
void lv_obj_set_style_pad_ver(lv_obj_t * obj, int32_t value, lv_style_selector_t selector);
void lv_obj_set_style_pad_gap(lv_obj_t * obj, int32_t value, lv_style_selector_t selector);
void lv_obj_set_style_margin_all(lv_obj_t * obj, int32_t value, lv_style_selector_t selector);
void lv_obj_set_style_size(lv_obj_t * obj, int32_t width, int32_t height, lv_style_selector_t selector);
void lv_obj_set_style_transform_scale(lv_obj_t * obj, int32_t value, lv_style_selector_t selector);

/* Distance from the outer edge to the content: padding 10 and border width 2 give 12. */
static inline int32_t lv_obj_get_style_space_left(const lv_obj_t * obj, lv_part_t part)
{
    return lv_obj_get_style_pad_left(obj, part) + lv_obj_get_style_border_width(obj, part);
}
static inline int32_t lv_obj_get_style_space_right(const lv_obj_t * obj, lv_part_t part)
{
    return lv_obj_get_style_pad_right(obj, part) + lv_obj_get_style_border_width(obj, part);
}
static inline int32_t lv_obj_get_style_space_top(const lv_obj_t * obj, lv_part_t part)
{
    return lv_obj_get_style_pad_top(obj, part) + lv_obj_get_style_border_width(obj, part);
}
static inline int32_t lv_obj_get_style_space_bottom(const lv_obj_t * obj, lv_part_t part)
{
    return lv_obj_get_style_pad_bottom(obj, part) + lv_obj_get_style_border_width(obj, part);
}
/* Zero and negative scales become 1, so a caller can divide by the result. */
static inline int32_t lv_obj_get_style_transform_scale_x_safe(const lv_obj_t * obj, lv_part_t part)
{
    int32_t s = lv_obj_get_style_transform_scale_x(obj, part);
    return s > 0 ? s : 1;
}
static inline int32_t lv_obj_get_style_transform_scale_y_safe(const lv_obj_t * obj, lv_part_t part)
{
    int32_t s = lv_obj_get_style_transform_scale_y(obj, part);
    return s > 0 ? s : 1;
}

#ifdef __cplusplus
}
#endif

#endif /* LV_OBJ_STYLE_GEN_H */
