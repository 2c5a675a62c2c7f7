/**
 * @file lv_theme_default.cpp
 * The default theme: screens, cards (base objects), buttons, scroll bars and
 * the widgets that are built in, in a light or dark palette. Sizes follow the
 * display: a display at most 320 px wide counts as small.
 */
#include "../../lv_internal.h"

#if __has_include("../../widgets/slider/lv_slider.h")
#include "../../widgets/slider/lv_slider.h"
#define HAVE_SLIDER 1
#endif
#if __has_include("../../widgets/bar/lv_bar.h")
#include "../../widgets/bar/lv_bar.h"
#define HAVE_BAR 1
#endif
#if __has_include("../../widgets/switch/lv_switch.h")
#include "../../widgets/switch/lv_switch.h"
#define HAVE_SWITCH 1
#endif
#if __has_include("../../widgets/roller/lv_roller.h")
#include "../../widgets/roller/lv_roller.h"
#define HAVE_ROLLER 1
#endif
#if __has_include("../../widgets/textarea/lv_textarea.h")
#include "../../widgets/textarea/lv_textarea.h"
#define HAVE_TEXTAREA 1
#endif
#if __has_include("../../widgets/buttonmatrix/lv_buttonmatrix.h")
#include "../../widgets/buttonmatrix/lv_buttonmatrix.h"
#define HAVE_BUTTONMATRIX 1
#endif
#if __has_include("../../widgets/msgbox/lv_msgbox.h")
#include "../../widgets/msgbox/lv_msgbox.h"
#define HAVE_MSGBOX 1
#endif
#if __has_include("../../widgets/dropdown/lv_dropdown.h")
#include "../../widgets/dropdown/lv_dropdown.h"
#define HAVE_DROPDOWN 1
#endif
#if __has_include("../../widgets/calendar/lv_calendar.h")
#include "../../widgets/calendar/lv_calendar.h"
#define HAVE_CALENDAR 1
#endif

namespace {

struct Styles {
    lv_style_t scr, scrollbar, scrollbar_scrolled, card, btn, pressed, disabled, bg_color_primary, bg_color_secondary,
        bg_color_grey, bg_color_white, circle, pad_zero, pad_small, knob, indicator, ta_cursor, outline_primary,
        transparent, list_item;
};

struct DefaultTheme {
    lv_theme_t base;
    Styles s;
    lv_color_t color_scr, color_text, color_card, color_grey;
    bool dark;
    bool inited;
};

DefaultTheme g_theme;
lv_color_filter_dsc_t g_dark_filter;

lv_color_t dark_color_filter_cb(const lv_color_filter_dsc_t *, lv_color_t c, lv_opa_t opa)
{
    return lv_color_darken(c, opa);
}

void style_init(DefaultTheme & t)
{
    Styles & s = t.s;
    lv_style_t * all[] = {&s.scr, &s.scrollbar, &s.scrollbar_scrolled, &s.card, &s.btn, &s.pressed, &s.disabled,
                          &s.bg_color_primary, &s.bg_color_secondary, &s.bg_color_grey, &s.bg_color_white, &s.circle,
                          &s.pad_zero, &s.pad_small, &s.knob, &s.indicator, &s.ta_cursor, &s.outline_primary,
                          &s.transparent, &s.list_item};
    for(lv_style_t * st : all) {
        if(t.inited) lv_style_reset(st);
        else lv_style_init(st);
    }
    int32_t dpi = lv_display_get_dpi(t.base.disp);
    bool small = lv_display_get_horizontal_resolution(t.base.disp) <= 320;
    int32_t pad_def = LV_DPX_CALC(dpi, small ? 12 : 20);
    int32_t pad_small = LV_DPX_CALC(dpi, small ? 10 : 12);
    int32_t radius = LV_DPX_CALC(dpi, 8);
    int32_t border_w = LV_DPX_CALC(dpi, 2);

    lv_style_set_bg_opa(&s.scr, LV_OPA_COVER);
    lv_style_set_bg_color(&s.scr, t.color_scr);
    lv_style_set_text_color(&s.scr, t.color_text);
    lv_style_set_text_font(&s.scr, t.base.font_normal);
    lv_style_set_pad_row(&s.scr, pad_small);
    lv_style_set_pad_column(&s.scr, pad_small);

    lv_style_set_bg_color(&s.scrollbar, t.dark ? lv_palette_darken(LV_PALETTE_GREY, 2) : lv_palette_main(LV_PALETTE_GREY));
    lv_style_set_radius(&s.scrollbar, LV_RADIUS_CIRCLE);
    lv_style_set_pad_right(&s.scrollbar, LV_DPX_CALC(dpi, 7));
    lv_style_set_pad_top(&s.scrollbar, LV_DPX_CALC(dpi, 7));
    lv_style_set_width(&s.scrollbar, LV_DPX_CALC(dpi, 5));
    lv_style_set_bg_opa(&s.scrollbar, LV_OPA_40);
    lv_style_set_bg_opa(&s.scrollbar_scrolled, LV_OPA_COVER);

    lv_style_set_radius(&s.card, radius);
    lv_style_set_bg_opa(&s.card, LV_OPA_COVER);
    lv_style_set_bg_color(&s.card, t.color_card);
    lv_style_set_border_color(&s.card, t.color_grey);
    lv_style_set_border_width(&s.card, border_w);
    lv_style_set_border_post(&s.card, true);
    lv_style_set_text_color(&s.card, t.color_text);
    lv_style_set_pad_all(&s.card, pad_def);
    lv_style_set_pad_row(&s.card, pad_small);
    lv_style_set_pad_column(&s.card, pad_small);
    lv_style_set_line_color(&s.card, lv_palette_main(LV_PALETTE_GREY));
    lv_style_set_line_width(&s.card, LV_DPX_CALC(dpi, 1));

    lv_style_set_radius(&s.btn, radius);
    lv_style_set_bg_opa(&s.btn, LV_OPA_COVER);
    lv_style_set_bg_color(&s.btn, t.color_grey);
    lv_style_set_text_color(&s.btn, t.color_text);
    lv_style_set_pad_hor(&s.btn, pad_def);
    lv_style_set_pad_ver(&s.btn, pad_small);
    lv_style_set_pad_column(&s.btn, LV_DPX_CALC(dpi, 5));
    lv_style_set_pad_row(&s.btn, LV_DPX_CALC(dpi, 5));

    lv_color_filter_dsc_init(&g_dark_filter, dark_color_filter_cb);
    lv_style_set_color_filter_dsc(&s.pressed, &g_dark_filter);
    lv_style_set_color_filter_opa(&s.pressed, 35);

    lv_style_set_color_filter_dsc(&s.disabled, &g_dark_filter);
    lv_style_set_color_filter_opa(&s.disabled, LV_OPA_50);

    lv_style_set_bg_color(&s.bg_color_primary, t.base.color_primary);
    lv_style_set_text_color(&s.bg_color_primary, lv_color_white());
    lv_style_set_bg_opa(&s.bg_color_primary, LV_OPA_COVER);
    lv_style_set_bg_color(&s.bg_color_secondary, t.base.color_secondary);
    lv_style_set_text_color(&s.bg_color_secondary, lv_color_white());
    lv_style_set_bg_opa(&s.bg_color_secondary, LV_OPA_COVER);
    lv_style_set_bg_color(&s.bg_color_grey, t.color_grey);
    lv_style_set_bg_opa(&s.bg_color_grey, LV_OPA_COVER);
    lv_style_set_text_color(&s.bg_color_grey, t.color_text);
    lv_style_set_bg_color(&s.bg_color_white, t.color_card);
    lv_style_set_bg_opa(&s.bg_color_white, LV_OPA_COVER);
    lv_style_set_text_color(&s.bg_color_white, t.color_text);

    lv_style_set_radius(&s.circle, LV_RADIUS_CIRCLE);
    lv_style_set_pad_all(&s.pad_zero, 0);
    lv_style_set_pad_row(&s.pad_zero, 0);
    lv_style_set_pad_column(&s.pad_zero, 0);
    lv_style_set_pad_all(&s.pad_small, pad_small);

    lv_style_set_bg_color(&s.knob, t.base.color_primary);
    lv_style_set_bg_opa(&s.knob, LV_OPA_COVER);
    lv_style_set_pad_all(&s.knob, LV_DPX_CALC(dpi, 6));
    lv_style_set_radius(&s.knob, LV_RADIUS_CIRCLE);

    lv_style_set_bg_color(&s.indicator, t.base.color_primary);
    lv_style_set_bg_opa(&s.indicator, LV_OPA_COVER);
    lv_style_set_radius(&s.indicator, LV_RADIUS_CIRCLE);

    lv_style_set_border_color(&s.ta_cursor, t.color_text);
    lv_style_set_border_width(&s.ta_cursor, LV_DPX_CALC(dpi, 2));
    lv_style_set_pad_left(&s.ta_cursor, -LV_DPX_CALC(dpi, 1));
    lv_style_set_border_side(&s.ta_cursor, LV_BORDER_SIDE_LEFT);
    lv_style_set_anim_duration(&s.ta_cursor, 400);

    lv_style_set_outline_color(&s.outline_primary, t.base.color_primary);
    lv_style_set_outline_width(&s.outline_primary, LV_DPX_CALC(dpi, 3));
    lv_style_set_outline_pad(&s.outline_primary, LV_DPX_CALC(dpi, 3));
    lv_style_set_outline_opa(&s.outline_primary, LV_OPA_50);

    lv_style_set_bg_opa(&s.transparent, LV_OPA_TRANSP);
    lv_style_set_border_opa(&s.transparent, LV_OPA_TRANSP);

    lv_style_set_bg_opa(&s.list_item, LV_OPA_TRANSP);
    lv_style_set_pad_all(&s.list_item, pad_small);
}

void theme_apply(lv_theme_t *, lv_obj_t * obj)
{
    Styles & s = g_theme.s;
    lv_obj_t * parent = lv_obj_get_parent(obj);
    if(parent == nullptr) {
        lv_obj_add_style(obj, &s.scr, 0);
        lv_obj_add_style(obj, &s.scrollbar, LV_PART_SCROLLBAR);
        lv_obj_add_style(obj, &s.scrollbar_scrolled, LV_PART_SCROLLBAR | LV_STATE_SCROLLED);
        return;
    }
    if(lv_obj_check_type(obj, &lv_obj_class)) {
#if HAVE_MSGBOX
        if(lv_obj_check_type(parent, &lv_msgbox_class)) {
            lv_obj_add_style(obj, &s.pad_small, 0);
            return;
        }
#endif
        lv_obj_add_style(obj, &s.card, 0);
        lv_obj_add_style(obj, &s.scrollbar, LV_PART_SCROLLBAR);
        lv_obj_add_style(obj, &s.scrollbar_scrolled, LV_PART_SCROLLBAR | LV_STATE_SCROLLED);
        return;
    }
    if(lv_obj_check_type(obj, &lv_button_class)) {
        lv_obj_add_style(obj, &s.btn, 0);
        lv_obj_add_style(obj, &s.bg_color_primary, 0);
        lv_obj_add_style(obj, &s.pressed, LV_STATE_PRESSED);
        lv_obj_add_style(obj, &s.bg_color_secondary, LV_STATE_CHECKED);
        lv_obj_add_style(obj, &s.disabled, LV_STATE_DISABLED);
        lv_obj_add_style(obj, &s.outline_primary, LV_STATE_FOCUS_KEY);
        return;
    }
#if HAVE_BUTTONMATRIX
    if(lv_obj_check_type(obj, &lv_buttonmatrix_class)) {
        lv_obj_add_style(obj, &s.card, 0);
        lv_obj_add_style(obj, &s.pad_small, 0);
        lv_obj_add_style(obj, &s.btn, LV_PART_ITEMS);
        lv_obj_add_style(obj, &s.pressed, LV_PART_ITEMS | LV_STATE_PRESSED);
        lv_obj_add_style(obj, &s.bg_color_primary, LV_PART_ITEMS | LV_STATE_CHECKED);
        lv_obj_add_style(obj, &s.disabled, LV_PART_ITEMS | LV_STATE_DISABLED);
        return;
    }
#endif
#if HAVE_SLIDER
    if(lv_obj_check_type(obj, &lv_slider_class)) {
        lv_obj_add_style(obj, &s.bg_color_grey, 0);
        lv_obj_add_style(obj, &s.circle, 0);
        lv_obj_add_style(obj, &s.indicator, LV_PART_INDICATOR);
        lv_obj_add_style(obj, &s.knob, LV_PART_KNOB);
        lv_obj_add_style(obj, &s.pressed, LV_PART_KNOB | LV_STATE_PRESSED);
        return;
    }
#endif
#if HAVE_BAR
    if(lv_obj_check_type(obj, &lv_bar_class)) {
        lv_obj_add_style(obj, &s.bg_color_grey, 0);
        lv_obj_add_style(obj, &s.circle, 0);
        lv_obj_add_style(obj, &s.indicator, LV_PART_INDICATOR);
        return;
    }
#endif
#if HAVE_SWITCH
    if(lv_obj_check_type(obj, &lv_switch_class)) {
        lv_obj_add_style(obj, &s.bg_color_grey, 0);
        lv_obj_add_style(obj, &s.circle, 0);
        lv_obj_add_style(obj, &s.indicator, LV_PART_INDICATOR | LV_STATE_CHECKED);
        lv_obj_add_style(obj, &s.circle, LV_PART_INDICATOR);
        lv_obj_add_style(obj, &s.knob, LV_PART_KNOB);
        lv_obj_add_style(obj, &s.bg_color_white, LV_PART_KNOB);
        lv_obj_add_style(obj, &s.pad_zero, LV_PART_KNOB);
        return;
    }
#endif
#if HAVE_ROLLER
    if(lv_obj_check_type(obj, &lv_roller_class)) {
        lv_obj_add_style(obj, &s.card, 0);
        lv_obj_add_style(obj, &s.bg_color_primary, LV_PART_SELECTED);
        return;
    }
#endif
#if HAVE_TEXTAREA
    if(lv_obj_check_type(obj, &lv_textarea_class)) {
        lv_obj_add_style(obj, &s.card, 0);
        lv_obj_add_style(obj, &s.pad_small, 0);
        lv_obj_add_style(obj, &s.scrollbar, LV_PART_SCROLLBAR);
        lv_obj_add_style(obj, &s.ta_cursor, LV_PART_CURSOR | LV_STATE_FOCUSED);
        return;
    }
#endif
#if HAVE_MSGBOX
    if(lv_obj_check_type(obj, &lv_msgbox_class)) {
        lv_obj_add_style(obj, &s.card, 0);
        lv_obj_add_style(obj, &s.pad_zero, 0);
        return;
    }
#endif
#if HAVE_DROPDOWN
    if(lv_obj_check_type(obj, &lv_dropdown_class)) {
        lv_obj_add_style(obj, &s.card, 0);
        lv_obj_add_style(obj, &s.pad_small, 0);
        lv_obj_add_style(obj, &s.pressed, LV_STATE_PRESSED);
        return;
    }
    if(lv_obj_check_type(obj, &lv_dropdownlist_class)) {
        lv_obj_add_style(obj, &s.card, 0);
        lv_obj_add_style(obj, &s.pad_small, 0);
        lv_obj_add_style(obj, &s.scrollbar, LV_PART_SCROLLBAR);
        lv_obj_add_style(obj, &s.bg_color_primary, LV_PART_SELECTED | LV_STATE_CHECKED);
        lv_obj_add_style(obj, &s.pressed, LV_PART_SELECTED | LV_STATE_PRESSED);
        return;
    }
#endif
#if HAVE_CALENDAR
    if(lv_obj_check_type(obj, &lv_calendar_class)) {
        lv_obj_add_style(obj, &s.card, 0);
        lv_obj_add_style(obj, &s.pad_zero, 0);
        return;
    }
#endif
}
} // namespace

lv_theme_t * lv_theme_default_init(lv_display_t * disp, lv_color_t color_primary, lv_color_t color_secondary, bool dark,
                                   const lv_font_t * font)
{
    DefaultTheme & t = g_theme;
    t.base.disp = disp ? disp : lv_display_get_default();
    t.base.color_primary = color_primary;
    t.base.color_secondary = color_secondary;
    t.base.font_small = font;
    t.base.font_normal = font;
    t.base.font_large = font;
    t.base.apply_cb = theme_apply;
    t.base.parent = nullptr;
    t.dark = dark;
    t.color_scr = dark ? lv_color_hex(0x15171A) : lv_palette_lighten(LV_PALETTE_GREY, 4);
    t.color_text = dark ? lv_palette_lighten(LV_PALETTE_GREY, 5) : lv_palette_darken(LV_PALETTE_GREY, 4);
    t.color_card = dark ? lv_color_hex(0x282b30) : lv_color_white();
    t.color_grey = dark ? lv_color_hex(0x2f3237) : lv_color_hex(0xeeeeee);
    style_init(t);
    t.inited = true;
    lv_obj_report_style_change(nullptr);
    return &t.base;
}

lv_theme_t * lv_theme_default_get(void)
{
    return g_theme.inited ? &g_theme.base : nullptr;
}

bool lv_theme_default_is_inited(void)
{
    return g_theme.inited;
}

void lv_theme_default_deinit(void)
{
    lv_theme_default_reset();
}

void lv_theme_default_reset(void)
{
    if(!g_theme.inited) return;
    Styles & s = g_theme.s;
    lv_style_t * all[] = {&s.scr, &s.scrollbar, &s.scrollbar_scrolled, &s.card, &s.btn, &s.pressed, &s.disabled,
                          &s.bg_color_primary, &s.bg_color_secondary, &s.bg_color_grey, &s.bg_color_white, &s.circle,
                          &s.pad_zero, &s.pad_small, &s.knob, &s.indicator, &s.ta_cursor, &s.outline_primary,
                          &s.transparent, &s.list_item};
    for(lv_style_t * st : all) lv_style_reset(st);
    g_theme.inited = false;
}
