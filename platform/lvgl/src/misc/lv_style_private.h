/**
 * @file lv_style_private.h
 * The inside of the style lookup, shared by styles and by the objects'
 * resolution of their properties, which runs for every property an object
 * draws with.
 */
#ifndef LV_STYLE_PRIVATE_H
#define LV_STYLE_PRIVATE_H

#include "lv_style.h"

#ifdef __cplusplus
extern "C" {
#endif

/** The flags (LV_STYLE_PROP_FLAG_...) of each built-in property, by id. */
extern const uint8_t lv_style_prop_flags_by_id[LV_STYLE_LAST_BUILT_IN_PROP];

static inline uint8_t lv_style_prop_flags_of(lv_style_prop_t prop)
{
    return prop < LV_STYLE_LAST_BUILT_IN_PROP ? lv_style_prop_flags_by_id[prop] : 0;
}

/** A style's bit for the group of four property ids prop belongs to. */
static inline uint32_t lv_style_group_bit(lv_style_prop_t prop)
{
    uint32_t group = prop >> 2;
    return 1u << (group > 31 ? 31 : group);
}

/** true and the value when the style sets prop */
static inline bool lv_style_find_value(const lv_style_t * style, lv_style_prop_t prop, lv_style_value_t * value)
{
    if((style->has_group & lv_style_group_bit(prop)) == 0) return false;
    const lv_style_value_t * values = (const lv_style_value_t *)style->values_and_props;
    const lv_style_prop_t * props = (const lv_style_prop_t *)(values + style->prop_cnt);
    for(uint32_t i = 0; i < style->prop_cnt; i++) {
        if(props[i] == prop) {
            *value = values[i];
            return true;
        }
    }
    return false;
}

/** Forget every resolved property the objects remember: called on any change
 * of a style, of an object's styles, state or parent, and when an object is
 * created (it may take a deleted object's address). */
void lv_style_resolved_forget(void);

#ifdef __cplusplus
}
#endif

#endif /* LV_STYLE_PRIVATE_H */
