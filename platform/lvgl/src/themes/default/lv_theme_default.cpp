/**
 * @file lv_theme_default.cpp
 * The default theme: screens, cards (base objects), buttons, scroll bars and
 * the widgets that are built in, in a light or dark palette. Paddings and
 * radii follow the display's size class (small up to 320 px wide, medium
 * below 720 px, large beyond) and its DPI.
 */
#include "../../lv_internal.h"

#if __has_include("../../widgets/slider/lv_slider.h")
#include "../../widgets/slider/lv_slider.h"
// Keeps one shared set of styles in g_theme and attaches them to widgets by class.
// lv_theme_default_init() works out the size class, DPI and colours, style_init() turns them into
// styles, and theme_apply() later picks the ones an object gets. Because objects share these
// styles, a second init restyles existing objects too, once the change is reported. The HAVE_
// macros are defined where a widget's header exists, and an undefined one counts as 0 in #if,
// which leaves out that widget's branch.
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
#include "../../widgets/calendar/lv_calendar_header_dropdown.h"
#define HAVE_CALENDAR 1
#endif

namespace {

/* Display size classes: the paddings and radii grow with the resolution. */
enum DispSize { DISP_SMALL, DISP_MEDIUM, DISP_LARGE };

// May hold nothing but lv_style_t members, since all_styles() walks the struct as an array. A
// style added here is then initialised and reset without further code.
struct Styles {
    lv_style_t scr, scrollbar, scrollbar_scrolled, card, btn;
    lv_style_t bg_color_primary, bg_color_primary_muted, bg_color_secondary, bg_color_grey, bg_color_white;
    lv_style_t pressed, disabled, pad_zero, pad_tiny, pad_small, line_space_large, text_align_center;
    lv_style_t outline_primary, outline_secondary, circle, clip_corner, anim, anim_fast, knob;
    lv_style_t switch_knob, dropdown_list, ta_cursor, ta_placeholder;
    lv_style_t calendar_btnm_bg, calendar_btnm_day, calendar_header, msgbox_backdrop_bg;
};

// The theme's whole state. Objects refer to the styles in it and the styles refer to the filters,
// so it has to outlive them all.
struct DefaultTheme {
    lv_theme_t base;
    DispSize size;
    int32_t dpi;
    Styles s;
    // Derived from the light or dark choice in lv_theme_default_init(), before style_init() copies
    // them into the styles.
    lv_color_t color_scr, color_text, color_card, color_grey;
    // The pressed and disabled styles point at these, so they live beside the styles and not on
    // style_init()'s stack.
    lv_color_filter_dsc_t dark_filter, grey_filter;
    bool dark;
    // Tells style_init() whether the memory already holds styles whose values must be released,
    // and lv_theme_default_get() whether there is a theme to return.
    bool inited;
};

// The single instance: initialising for another display rewrites these same styles and this same
// base.
DefaultTheme g_theme;

// Views the struct as an array and stores the element count in n, so that initialising and
// resetting need no list of names.
lv_style_t * all_styles(Styles & s, size_t * n)
{
    // Stops the build if a member of another size makes the struct no whole number of styles,
    // which would put the loops' last element out of step.
    static_assert(sizeof(Styles) % sizeof(lv_style_t) == 0, "Styles holds only styles");
    *n = sizeof(Styles) / sizeof(lv_style_t);
    return reinterpret_cast<lv_style_t *>(&s);
}

// The opacity set with the filter is the amount of darkening. The pressed style passes 35 out of
// 255, roughly 14 percent.
lv_color_t dark_filter_cb(const lv_color_filter_dsc_t *, lv_color_t c, lv_opa_t opa)
{
    return lv_color_darken(c, opa);
}

// Mixes grey into the colour, with opa as the grey's share; the disabled style's LV_OPA_50 gives
// about half of each. The grey is chosen on each call from g_theme.dark, so it follows a change of
// palette.
lv_color_t grey_filter_cb(const lv_color_filter_dsc_t *, lv_color_t c, lv_opa_t opa)
{
    lv_color_t grey = g_theme.dark ? lv_palette_darken(LV_PALETTE_GREY, 2) : lv_palette_lighten(LV_PALETTE_GREY, 2);
    return lv_color_mix(grey, c, opa);
}

// Fills every style from the theme's size, DPI, fonts and colours, which must be set beforehand.
// Styles that are combined on one object set overlapping properties on purpose, and theme_apply()
// settles the result by the order in which it adds them.
void style_init(DefaultTheme & t)
{
    Styles & s = t.s;
    size_t n;
    lv_style_t * all = all_styles(s, &n);
    for(size_t i = 0; i < n; i++) {
        // A style from an earlier run owns stored values that a reset releases; plain initialising
        // would lose them. On the first run there is nothing to release yet. Either way each style
        // starts empty, so nothing of the previous palette stays behind.
        if(t.inited) lv_style_reset(&all[i]);
        else lv_style_init(&all[i]);
    }
    int32_t dpi = t.dpi;
    // Scales a design length by the DPI, so that it keeps about the same physical size on
    // different displays.
    auto dpx = [dpi](int32_t v) { return LV_DPX_CALC(dpi, v); };
    // Picks one of three design lengths by size class. A 480 px wide display is medium, so
    // by_size(16, 20, 24) yields 20, which dpx() then scales.
    auto by_size = [&t](int32_t small, int32_t medium, int32_t large) {
        return t.size == DISP_LARGE ? large : t.size == DISP_MEDIUM ? medium : small;
    };
    int32_t pad_def = dpx(by_size(16, 20, 24));
    int32_t pad_small = dpx(by_size(10, 12, 14));
    int32_t pad_tiny = dpx(by_size(2, 6, 8));
    // Small and medium displays share the radius of 8; the large class alone gets 12.
    int32_t radius = dpx(t.size == DISP_LARGE ? 12 : 8);
    int32_t border_w = dpx(2);
    int32_t outline_w = dpx(3);

    lv_style_set_bg_color(&s.scrollbar, t.dark ? lv_palette_darken(LV_PALETTE_GREY, 2) : lv_palette_main(LV_PALETTE_GREY));
    lv_style_set_radius(&s.scrollbar, LV_RADIUS_CIRCLE);
    lv_style_set_pad_all(&s.scrollbar, dpx(7));
    lv_style_set_width(&s.scrollbar, dpx(5));
    lv_style_set_bg_opa(&s.scrollbar, LV_OPA_40);
    // Sets the opacity and nothing else: while scrolling, the bar turns from translucent to solid
    // and keeps its shape and colour from the scrollbar style.
    lv_style_set_bg_opa(&s.scrollbar_scrolled, LV_OPA_COVER);

    lv_style_set_bg_opa(&s.scr, LV_OPA_COVER);
    lv_style_set_bg_color(&s.scr, t.color_scr);
    // Text colour and font are inherited in LVGL, so labels without a style of their own take them
    // from the screen or from a card in between.
    lv_style_set_text_color(&s.scr, t.color_text);
    lv_style_set_text_font(&s.scr, t.base.font_normal);
    lv_style_set_pad_row(&s.scr, pad_small);
    lv_style_set_pad_column(&s.scr, pad_small);
    // The integer division comes first and drops the remainder: 130 DPI gives 32 * 256 = 8192, not
    // 8320.
    lv_style_set_rotary_sensitivity(&s.scr, static_cast<uint32_t>(dpi / 4 * 256));

    lv_style_set_radius(&s.card, radius);
    lv_style_set_bg_opa(&s.card, LV_OPA_COVER);
    lv_style_set_bg_color(&s.card, t.color_card);
    lv_style_set_border_color(&s.card, t.color_grey);
    lv_style_set_border_width(&s.card, border_w);
    // Draws the border after the children, so that a child reaching the edge doesn't cover it.
    lv_style_set_border_post(&s.card, true);
    lv_style_set_text_color(&s.card, t.color_text);
    lv_style_set_pad_all(&s.card, pad_def);
    lv_style_set_pad_row(&s.card, pad_small);
    lv_style_set_pad_column(&s.card, pad_small);
    lv_style_set_line_color(&s.card, lv_palette_main(LV_PALETTE_GREY));
    lv_style_set_line_width(&s.card, dpx(1));

    lv_style_set_outline_color(&s.outline_primary, t.base.color_primary);
    lv_style_set_outline_width(&s.outline_primary, outline_w);
    // Leaves a gap as wide as the outline itself between the widget and its focus ring.
    lv_style_set_outline_pad(&s.outline_primary, outline_w);
    lv_style_set_outline_opa(&s.outline_primary, LV_OPA_50);

    lv_style_set_outline_color(&s.outline_secondary, t.base.color_secondary);
    lv_style_set_outline_width(&s.outline_secondary, outline_w);
    lv_style_set_outline_opa(&s.outline_secondary, LV_OPA_50);

    lv_style_set_radius(&s.btn, dpx(by_size(8, 12, 16)));
    lv_style_set_bg_opa(&s.btn, LV_OPA_COVER);
    // Grey is the base colour for button matrix cells. Push buttons get bg_color_primary added
    // after this style, which replaces the grey and the text colour.
    lv_style_set_bg_color(&s.btn, t.color_grey);
    // Only the light palette gives buttons a shadow. Going from light to dark removes it, because
    // the styles were reset above and these properties are not set again.
    if(!t.dark) {
        lv_style_set_shadow_color(&s.btn, lv_palette_main(LV_PALETTE_GREY));
        lv_style_set_shadow_width(&s.btn, LV_DPX(3));
        lv_style_set_shadow_opa(&s.btn, LV_OPA_50);
        lv_style_set_shadow_offset_y(&s.btn, dpx(LV_DPX(4)));
    }
    lv_style_set_text_color(&s.btn, t.color_text);
    lv_style_set_pad_hor(&s.btn, pad_def);
    lv_style_set_pad_ver(&s.btn, pad_small);
    lv_style_set_pad_column(&s.btn, dpx(5));
    lv_style_set_pad_row(&s.btn, dpx(5));

    /* Pressed parts are darkened, disabled ones greyed, text included. */
    lv_color_filter_dsc_init(&t.dark_filter, dark_filter_cb);
    // The filter callbacks must be in place before an object with the pressed or disabled style is
    // drawn.
    lv_color_filter_dsc_init(&t.grey_filter, grey_filter_cb);
    lv_style_set_color_filter_dsc(&s.pressed, &t.dark_filter);
    lv_style_set_color_filter_opa(&s.pressed, 35);
    lv_style_set_color_filter_dsc(&s.disabled, &t.grey_filter);
    lv_style_set_color_filter_opa(&s.disabled, LV_OPA_50);

    // Cuts children off at the rounded corners. The border is drawn after them, so it stays whole
    // along the cut.
    lv_style_set_clip_corner(&s.clip_corner, true);
    lv_style_set_border_post(&s.clip_corner, true);

    lv_style_set_pad_all(&s.pad_small, pad_small);
    lv_style_set_pad_gap(&s.pad_small, pad_small);

    // Spreads the rows of the roller and the dropdown's list, whose options are lines of one text.
    lv_style_set_text_line_space(&s.line_space_large, dpx(20));
    lv_style_set_text_align(&s.text_align_center, LV_TEXT_ALIGN_CENTER);

    // Added after card to cancel its paddings, for containers whose children should reach the
    // edges. Row and column gaps are cleared too, as card sets those as well.
    lv_style_set_pad_all(&s.pad_zero, 0);
    lv_style_set_pad_row(&s.pad_zero, 0);
    lv_style_set_pad_column(&s.pad_zero, 0);

    lv_style_set_pad_all(&s.pad_tiny, pad_tiny);
    lv_style_set_pad_row(&s.pad_tiny, pad_tiny);
    lv_style_set_pad_column(&s.pad_tiny, pad_tiny);

    lv_style_set_bg_color(&s.bg_color_primary, t.base.color_primary);
    lv_style_set_text_color(&s.bg_color_primary, lv_color_white());
    lv_style_set_bg_opa(&s.bg_color_primary, LV_OPA_COVER);

    lv_style_set_bg_color(&s.bg_color_primary_muted, t.base.color_primary);
    // The background is only a faint tint at 20 percent, so text takes the full primary colour
    // here and not the white used on the solid variant.
    lv_style_set_text_color(&s.bg_color_primary_muted, t.base.color_primary);
    lv_style_set_bg_opa(&s.bg_color_primary_muted, LV_OPA_20);

    lv_style_set_bg_color(&s.bg_color_secondary, t.base.color_secondary);
    lv_style_set_text_color(&s.bg_color_secondary, lv_color_white());
    lv_style_set_bg_opa(&s.bg_color_secondary, LV_OPA_COVER);

    lv_style_set_bg_color(&s.bg_color_grey, t.color_grey);
    lv_style_set_bg_opa(&s.bg_color_grey, LV_OPA_COVER);
    lv_style_set_text_color(&s.bg_color_grey, t.color_text);

    // This is the card colour, which is white in the light palette only; in the dark one it is
    // 0x282b30.
    lv_style_set_bg_color(&s.bg_color_white, t.color_card);
    lv_style_set_bg_opa(&s.bg_color_white, LV_OPA_COVER);
    lv_style_set_text_color(&s.bg_color_white, t.color_text);

    lv_style_set_radius(&s.circle, LV_RADIUS_CIRCLE);

    lv_style_set_bg_color(&s.knob, t.base.color_primary);
    lv_style_set_bg_opa(&s.knob, LV_OPA_COVER);
    // On a slider, positive knob padding makes the knob larger than the track is thick. The switch
    // overrides it with a negative one.
    lv_style_set_pad_all(&s.knob, dpx(6));
    lv_style_set_radius(&s.knob, LV_RADIUS_CIRCLE);

    // Durations are in milliseconds: this one serves the roller, the faster one the switch.
    lv_style_set_anim_duration(&s.anim, 200);
    lv_style_set_anim_duration(&s.anim_fast, 120);

    // Caps the height of the open list. Longer lists scroll, which is why theme_apply() gives the
    // list a scroll bar.
    lv_style_set_max_height(&s.dropdown_list, LV_DPI_DEF * 2);

    /* The switch's knob: white and inset into the track. */
    lv_style_set_pad_all(&s.switch_knob, -dpx(4));
    // Needed although bg_color_white is added before it: in the dark palette that style is dark
    // grey, and the knob would hardly show on the track.
    lv_style_set_bg_color(&s.switch_knob, lv_color_white());

    // The cursor is a box with just its left border drawn, which leaves a thin vertical line
    // before the character. Its animation duration sets the blinking.
    lv_style_set_border_color(&s.ta_cursor, t.color_text);
    lv_style_set_border_width(&s.ta_cursor, dpx(2));
    lv_style_set_pad_left(&s.ta_cursor, -dpx(1));
    lv_style_set_border_side(&s.ta_cursor, LV_BORDER_SIDE_LEFT);
    lv_style_set_anim_duration(&s.ta_cursor, 400);

    // The grey stands between background and text colour, so a placeholder doesn't pass for typed
    // text.
    lv_style_set_text_color(&s.ta_placeholder,
                            t.dark ? lv_palette_darken(LV_PALETTE_GREY, 2) : lv_palette_lighten(LV_PALETTE_GREY, 1));

    lv_style_set_pad_all(&s.calendar_btnm_bg, pad_small);
    // Half the outer padding separates the days, so that seven columns fit in a narrow calendar.
    lv_style_set_pad_gap(&s.calendar_btnm_bg, pad_small / 2);

    lv_style_set_border_width(&s.calendar_btnm_day, dpx(1));
    lv_style_set_border_color(&s.calendar_btnm_day, t.color_grey);
    lv_style_set_bg_color(&s.calendar_btnm_day, t.color_card);
    // Days are mostly transparent, so the calendar's card shows through and the thin border
    // outlines the cell.
    lv_style_set_bg_opa(&s.calendar_btnm_day, LV_OPA_20);

    lv_style_set_pad_hor(&s.calendar_header, pad_small);
    lv_style_set_pad_top(&s.calendar_header, pad_small);
    // The bottom padding is smaller than the others, since the day grid below brings its own
    // pad_small at its top.
    lv_style_set_pad_bottom(&s.calendar_header, pad_tiny);
    lv_style_set_pad_gap(&s.calendar_header, pad_small);

    lv_style_set_bg_color(&s.msgbox_backdrop_bg, lv_palette_main(LV_PALETTE_GREY));
    // Half opacity dims what lies behind the message box but leaves it visible.
    lv_style_set_bg_opa(&s.msgbox_backdrop_bg, LV_OPA_50);
}

// The selector combines a part with states; 0 means the main part in its default state. For the
// same selector, a style added later wins over an earlier one, so the order of calls in
// theme_apply() matters.
void add(lv_obj_t * obj, lv_style_t * style, lv_style_selector_t selector)
{
    lv_obj_add_style(obj, style, selector);
}

// The second style applies on top of the first while the object has the scrolled state, and
// changes just the opacity.
void add_scrollbar(lv_obj_t * obj, Styles & s)
{
    add(obj, &s.scrollbar, LV_PART_SCROLLBAR);
    add(obj, &s.scrollbar_scrolled, LV_PART_SCROLLBAR | LV_STATE_SCROLLED);
}

/* A push button: the plain button and the message box's header and footer buttons. */
void add_button(lv_obj_t * obj, Styles & s)
{
    add(obj, &s.btn, 0);
    // Must follow btn, whose grey background and dark text it replaces. btn still supplies radius,
    // shadow and paddings.
    add(obj, &s.bg_color_primary, 0);
    add(obj, &s.pressed, LV_STATE_PRESSED);
    add(obj, &s.outline_primary, LV_STATE_FOCUS_KEY);
    // A checked button changes to the secondary colour, since the unchecked one already has the
    // primary.
    add(obj, &s.bg_color_secondary, LV_STATE_CHECKED);
    add(obj, &s.disabled, LV_STATE_DISABLED);
}

// Attaches styles by exact class: lv_obj_check_type() doesn't accept derived classes, so a class
// built on another needs its own branch. The first match returns. An object that matches no
// branch, such as a label outside a text area, gets nothing here and shows inherited text
// properties.
void theme_apply(lv_theme_t *, lv_obj_t * obj)
{
    Styles & s = g_theme.s;
    lv_obj_t * parent = lv_obj_get_parent(obj);
    // An object without a parent is a screen. This test comes first because a screen made from the
    // base class would otherwise become a card, and because later branches check the parent's
    // type.
    if(parent == nullptr) {
        add(obj, &s.scr, 0);
        add_scrollbar(obj, s);
        return;
    }
    if(lv_obj_check_type(obj, &lv_obj_class)) {
#if HAVE_CALENDAR
        // A plain container directly inside a calendar stays bare, since the calendar is already a
        // card and a second one would add its border and padding.
        if(lv_obj_check_type(parent, &lv_calendar_class)) return;
#endif
        add(obj, &s.card, 0);
        add_scrollbar(obj, s);
        return;
    }
    if(lv_obj_check_type(obj, &lv_button_class)) {
        add_button(obj, s);
        return;
    }
#if HAVE_BUTTONMATRIX
    if(lv_obj_check_type(obj, &lv_buttonmatrix_class)) {
#if HAVE_CALENDAR
        // The day grid is an ordinary button matrix, told apart by its parent alone. It must be
        // caught before the general styling below, which would give it a card and button-like
        // cells.
        if(lv_obj_check_type(parent, &lv_calendar_class)) {
            add(obj, &s.calendar_btnm_bg, 0);
            add(obj, &s.outline_primary, LV_STATE_FOCUS_KEY);
            add(obj, &s.outline_secondary, LV_STATE_EDITED);
            add(obj, &s.calendar_btnm_day, LV_PART_ITEMS);
            add(obj, &s.pressed, LV_PART_ITEMS | LV_STATE_PRESSED);
            add(obj, &s.disabled, LV_PART_ITEMS | LV_STATE_DISABLED);
            add(obj, &s.outline_primary, LV_PART_ITEMS | LV_STATE_FOCUS_KEY);
            add(obj, &s.outline_secondary, LV_PART_ITEMS | LV_STATE_EDITED);
            return;
        }
#endif
        add(obj, &s.card, 0);
        add(obj, &s.outline_primary, LV_STATE_FOCUS_KEY);
        add(obj, &s.outline_secondary, LV_STATE_EDITED);
        add(obj, &s.btn, LV_PART_ITEMS);
        add(obj, &s.disabled, LV_PART_ITEMS | LV_STATE_DISABLED);
        add(obj, &s.pressed, LV_PART_ITEMS | LV_STATE_PRESSED);
        // Shares its selector part with btn but needs the checked state, so cells are grey until
        // checked and primary after that.
        add(obj, &s.bg_color_primary, LV_PART_ITEMS | LV_STATE_CHECKED);
        add(obj, &s.outline_primary, LV_PART_ITEMS | LV_STATE_FOCUS_KEY);
        add(obj, &s.outline_secondary, LV_PART_ITEMS | LV_STATE_EDITED);
        return;
    }
#endif
#if HAVE_SLIDER
    if(lv_obj_check_type(obj, &lv_slider_class)) {
        // The track is a faint tint of the same colour that fills the indicator, so the filled
        // share stands out.
        add(obj, &s.bg_color_primary_muted, 0);
        add(obj, &s.circle, 0);
        add(obj, &s.outline_primary, LV_STATE_FOCUS_KEY);
        add(obj, &s.outline_secondary, LV_STATE_EDITED);
        add(obj, &s.bg_color_primary, LV_PART_INDICATOR);
        add(obj, &s.circle, LV_PART_INDICATOR);
        add(obj, &s.knob, LV_PART_KNOB);
        return;
    }
#endif
#if HAVE_BAR
    if(lv_obj_check_type(obj, &lv_bar_class)) {
        // Styled like the slider, but without a knob.
        add(obj, &s.bg_color_primary_muted, 0);
        add(obj, &s.circle, 0);
        add(obj, &s.outline_primary, LV_STATE_FOCUS_KEY);
        add(obj, &s.outline_secondary, LV_STATE_EDITED);
        add(obj, &s.bg_color_primary, LV_PART_INDICATOR);
        add(obj, &s.circle, LV_PART_INDICATOR);
        return;
    }
#endif
#if HAVE_SWITCH
    if(lv_obj_check_type(obj, &lv_switch_class)) {
        add(obj, &s.bg_color_grey, 0);
        add(obj, &s.circle, 0);
        add(obj, &s.anim_fast, 0);
        add(obj, &s.disabled, LV_STATE_DISABLED);
        add(obj, &s.outline_primary, LV_STATE_FOCUS_KEY);
        // Colours the indicator in the checked state only. Unchecked, it has no background and the
        // grey track shows through.
        add(obj, &s.bg_color_primary, LV_PART_INDICATOR | LV_STATE_CHECKED);
        add(obj, &s.circle, LV_PART_INDICATOR);
        // The three knob styles build on each other, so their order counts: knob gives the round
        // shape, bg_color_white replaces the primary colour, and switch_knob replaces the padding
        // and sets the final white.
        add(obj, &s.knob, LV_PART_KNOB);
        add(obj, &s.bg_color_white, LV_PART_KNOB);
        add(obj, &s.switch_knob, LV_PART_KNOB);
        return;
    }
#endif
#if HAVE_ROLLER
    if(lv_obj_check_type(obj, &lv_roller_class)) {
        add(obj, &s.card, 0);
        add(obj, &s.anim, 0);
        add(obj, &s.line_space_large, 0);
        add(obj, &s.text_align_center, 0);
        add(obj, &s.outline_primary, LV_STATE_FOCUS_KEY);
        add(obj, &s.outline_secondary, LV_STATE_EDITED);
        // Marks the roller's middle row, the chosen option, with the primary colour.
        add(obj, &s.bg_color_primary, LV_PART_SELECTED);
        return;
    }
#endif
#if HAVE_DROPDOWN
    if(lv_obj_check_type(obj, &lv_dropdown_class)) {
        add(obj, &s.card, 0);
        // Comes after card to replace its larger padding, which would make a one-line field too
        // tall.
        add(obj, &s.pad_small, 0);
        add(obj, &s.pressed, LV_STATE_PRESSED);
        add(obj, &s.outline_primary, LV_STATE_FOCUS_KEY);
        add(obj, &s.outline_secondary, LV_STATE_EDITED);
        add(obj, &s.disabled, LV_STATE_DISABLED);
        return;
    }
    // The opened list is an object of its own class, separate from the button that opens it, and
    // so is styled on its own.
    if(lv_obj_check_type(obj, &lv_dropdownlist_class)) {
        add(obj, &s.card, 0);
        add(obj, &s.clip_corner, 0);
        add(obj, &s.line_space_large, 0);
        add(obj, &s.dropdown_list, 0);
        add_scrollbar(obj, s);
        // A highlighted row looks like the rest of the list unless it is also checked or pressed,
        // which the next two styles handle.
        add(obj, &s.bg_color_white, LV_PART_SELECTED);
        add(obj, &s.bg_color_primary, LV_PART_SELECTED | LV_STATE_CHECKED);
        add(obj, &s.pressed, LV_PART_SELECTED | LV_STATE_PRESSED);
        return;
    }
#endif
#if HAVE_TEXTAREA
    if(lv_obj_check_type(obj, &lv_textarea_class)) {
        add(obj, &s.card, 0);
        add(obj, &s.pad_small, 0);
        add(obj, &s.disabled, LV_STATE_DISABLED);
        add(obj, &s.outline_primary, LV_STATE_FOCUS_KEY);
        add(obj, &s.outline_secondary, LV_STATE_EDITED);
        add_scrollbar(obj, s);
        // Bound to the focused state, so a text area without focus shows no cursor.
        add(obj, &s.ta_cursor, LV_PART_CURSOR | LV_STATE_FOCUSED);
        add(obj, &s.ta_placeholder, LV_PART_TEXTAREA_PLACEHOLDER);
        return;
    }
    // A text area shows its text in a child label. This branch only colours selected text there;
    // other labels pass on to the end.
    if(lv_obj_check_type(obj, &lv_label_class) && lv_obj_check_type(parent, &lv_textarea_class)) {
        add(obj, &s.bg_color_primary, LV_PART_SELECTED);
        return;
    }
#endif
#if HAVE_CALENDAR
    if(lv_obj_check_type(obj, &lv_calendar_class)) {
        add(obj, &s.card, 0);
        // Added after card, so the header and day grid reach the border and bring their own
        // paddings.
        add(obj, &s.pad_zero, 0);
        return;
    }
    if(lv_obj_check_type(obj, &lv_calendar_header_dropdown_class)) {
        add(obj, &s.calendar_header, 0);
        return;
    }
#endif
#if HAVE_MSGBOX
    if(lv_obj_check_type(obj, &lv_msgbox_class)) {
        add(obj, &s.card, 0);
        add(obj, &s.pad_zero, 0);
        // The header fills its full width with grey and would otherwise paint square corners over
        // the rounded card.
        add(obj, &s.clip_corner, 0);
        return;
    }
    if(lv_obj_check_type(obj, &lv_msgbox_backdrop_class)) {
        add(obj, &s.msgbox_backdrop_bg, 0);
        return;
    }
    if(lv_obj_check_type(obj, &lv_msgbox_header_class)) {
        add(obj, &s.pad_tiny, 0);
        add(obj, &s.bg_color_grey, 0);
        return;
    }
    if(lv_obj_check_type(obj, &lv_msgbox_footer_class)) {
        add(obj, &s.pad_tiny, 0);
        // No background here, so the footer shows the box's card colour, unlike the grey header.
        return;
    }
    if(lv_obj_check_type(obj, &lv_msgbox_content_class)) {
        add_scrollbar(obj, s);
        add(obj, &s.pad_tiny, 0);
        return;
    }
    // These have classes of their own, which the exact test for lv_button_class above doesn't
    // match.
    if(lv_obj_check_type(obj, &lv_msgbox_header_button_class) ||
       lv_obj_check_type(obj, &lv_msgbox_footer_button_class)) {
        add_button(obj, s);
        return;
    }
#endif
}
} // namespace

// Fills the one theme and returns a pointer into static storage, which the caller must not free. A
// null disp means the default display. Calling it again replaces palette, fonts and sizes for all
// objects that use these styles.
lv_theme_t * lv_theme_default_init(lv_display_t * disp, lv_color_t color_primary, lv_color_t color_secondary, bool dark,
                                   const lv_font_t * font)
{
    DefaultTheme & t = g_theme;
    t.base.disp = disp ? disp : lv_display_get_default();
    int32_t hor_res = lv_display_get_horizontal_resolution(t.base.disp);
    // The limits are inclusive at 320 and exclusive at 720: 320 is small, 321 to 719 medium, and
    // 720 already large.
    t.size = hor_res <= 320 ? DISP_SMALL : hor_res < 720 ? DISP_MEDIUM : DISP_LARGE;
    t.dpi = lv_display_get_dpi(t.base.disp);
    t.base.color_primary = color_primary;
    t.base.color_secondary = color_secondary;
    // The one font given serves all three sizes, so the lv_theme_get_font_ functions return the
    // same font under this theme.
    t.base.font_small = font;
    t.base.font_normal = font;
    t.base.font_large = font;
    t.base.apply_cb = theme_apply;
    t.base.parent = nullptr;
    t.base.flags = dark ? 1 : 0;
    t.dark = dark;
    // The four colours must be set before style_init(), which copies them into the styles.
    t.color_scr = dark ? lv_color_hex(0x15171A) : lv_palette_lighten(LV_PALETTE_GREY, 4);
    t.color_text = dark ? lv_palette_lighten(LV_PALETTE_GREY, 5) : lv_palette_darken(LV_PALETTE_GREY, 4);
    t.color_card = dark ? lv_color_hex(0x282b30) : lv_color_white();
    t.color_grey = dark ? lv_color_hex(0x2f3237) : lv_palette_lighten(LV_PALETTE_GREY, 2);
    style_init(t);
    // Set after style_init(), which reads it to choose between initialising and resetting. Set any
    // earlier, the first run would reset memory that was never initialised as styles.
    t.inited = true;
    // Null stands for any style, so all objects are refreshed; those created before a repeated
    // init would otherwise keep their old look and layout.
    lv_obj_report_style_change(nullptr);
    return &t.base;
}

// Returns null before the first init and after a reset, so callers have to check.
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

// Releases the values held by the styles and marks the theme as not initialised, so the next init
// starts with lv_style_init() again. A second call, or one before init, returns at once.
void lv_theme_default_reset(void)
{
    if(!g_theme.inited) return;
    size_t n;
    lv_style_t * all = all_styles(g_theme.s, &n);
    for(size_t i = 0; i < n; i++) lv_style_reset(&all[i]);
    g_theme.inited = false;
}
