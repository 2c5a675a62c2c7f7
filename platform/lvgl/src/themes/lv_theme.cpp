/**
 * @file lv_theme.cpp
 */
#include "../lv_internal.h"

// Finds the theme through an object's display, or through the default display for a null object,
// and applies it or reads its fonts and colours. The getters fall back to the default font or a
// fixed palette colour where the display has no theme.
lv_theme_t * lv_theme_get_from_obj(lv_obj_t * obj)
{
    lv_display_t * d = obj ? lv_obj_get_display(obj) : lv_display_get_default();
    return lv_display_get_theme(d);
}

// Goes to the topmost parent first, so a derived theme's styles are added last and win. The parent
// chain must end in null and contain no loop.
static void apply_theme(lv_theme_t * th, lv_obj_t * obj)
{
    if(th->parent) apply_theme(th->parent, obj);
    if(th->apply_cb) th->apply_cb(th, obj);
}

void lv_theme_apply(lv_obj_t * obj)
{
    lv_theme_t * th = lv_theme_get_from_obj(obj);
    if(th == nullptr) return;
    // Clears earlier styles so that applying twice doesn't stack them, which also drops styles
    // added by hand.
    lv_obj_remove_style_all(obj);
    apply_theme(th, obj);
}

void lv_theme_set_parent(lv_theme_t * new_theme, lv_theme_t * parent) { new_theme->parent = parent; }
void lv_theme_set_apply_cb(lv_theme_t * theme, lv_theme_apply_cb_t apply_cb) { theme->apply_cb = apply_cb; }

const lv_font_t * lv_theme_get_font_small(lv_obj_t * obj)
{
    lv_theme_t * th = lv_theme_get_from_obj(obj);
    return th ? th->font_small : LV_FONT_DEFAULT;
}

const lv_font_t * lv_theme_get_font_normal(lv_obj_t * obj)
{
    lv_theme_t * th = lv_theme_get_from_obj(obj);
    return th ? th->font_normal : LV_FONT_DEFAULT;
}

const lv_font_t * lv_theme_get_font_large(lv_obj_t * obj)
{
    lv_theme_t * th = lv_theme_get_from_obj(obj);
    return th ? th->font_large : LV_FONT_DEFAULT;
}

lv_color_t lv_theme_get_color_primary(lv_obj_t * obj)
{
    lv_theme_t * th = lv_theme_get_from_obj(obj);
    return th ? th->color_primary : lv_palette_main(LV_PALETTE_BLUE_GREY);
}

lv_color_t lv_theme_get_color_secondary(lv_obj_t * obj)
{
    lv_theme_t * th = lv_theme_get_from_obj(obj);
    return th ? th->color_secondary : lv_palette_main(LV_PALETTE_BLUE);
}
