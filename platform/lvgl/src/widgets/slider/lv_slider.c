/**
 * @file lv_slider.c
 */
#include "lv_slider_private.h"
#include "../../../lvgl.h"
#include "../../indev/lv_indev_private.h"

/* Adds a knob and pointer control to the bar, which keeps the value, range, mode and start value.
   The setters and getters pass straight through to it. A press stores its starting point, movement
   past the scroll limit starts a drag, and update_from_pointer then converts the pointer position
   to a value, clamps it, stores it in the bar and sends LV_EVENT_VALUE_CHANGED. The scroll chain
   flags are switched along the way so that a drag and a scrolling parent do not compete. The knob
   is placed from the bar's indicator area and drawn after the bar. */
#define MY_CLASS (&lv_slider_class)

static void lv_slider_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_slider_event(const lv_obj_class_t * class_p, lv_event_t * e);

const lv_obj_class_t lv_slider_class = {
    .constructor_cb = lv_slider_constructor,
    .event_cb = lv_slider_event,
    .width_def = LV_DPI_DEF * 2,
    .height_def = LV_DPI_DEF / 10,
    .instance_size = sizeof(lv_slider_t),
    .editable = LV_OBJ_CLASS_EDITABLE_TRUE,
    .group_def = LV_OBJ_CLASS_GROUP_DEF_TRUE,
    .base_class = &lv_bar_class,
    .name = "slider",
};

static void lv_slider_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_slider_t * s = (lv_slider_t *)obj;
    s->dragging = 0;
    /* Suits the default shape, which is wider than tall; LV_EVENT_SIZE_CHANGED sets both chain
       flags again to match the real orientation. */
    lv_obj_remove_flag(obj, LV_OBJ_FLAG_SCROLL_CHAIN_HOR);
    lv_obj_remove_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_add_flag(obj, LV_OBJ_FLAG_SCROLL_ON_FOCUS);
    /* The default track is LV_DPI_DEF / 10 high, so this margin on both sides makes the touchable
       height three times as large. */
    lv_obj_set_ext_click_area(obj, LV_DPI_DEF / 10);
}

lv_obj_t * lv_slider_create(lv_obj_t * parent)
{
    lv_obj_t * obj = lv_obj_class_create_obj(MY_CLASS, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

void lv_slider_set_value(lv_obj_t * obj, int32_t value, lv_anim_enable_t anim)
{
    lv_bar_set_value(obj, value, anim);
}

void lv_slider_set_left_value(lv_obj_t * obj, int32_t value, lv_anim_enable_t anim)
{
    /* In range mode this is also the lower limit for dragging the knob, see update_from_pointer. */
    lv_bar_set_start_value(obj, value, anim);
}

void lv_slider_set_range(lv_obj_t * obj, int32_t min, int32_t max)
{
    lv_bar_set_range(obj, min, max);
}

void lv_slider_set_mode(lv_obj_t * obj, lv_slider_mode_t mode)
{
    /* The slider's modes are defined from the bar's, so the cast keeps the meaning both here and
       in lv_slider_get_mode. */
    lv_bar_set_mode(obj, (lv_bar_mode_t)mode);
}

int32_t lv_slider_get_value(const lv_obj_t * obj)
{
    return lv_bar_get_value(obj);
}

int32_t lv_slider_get_left_value(const lv_obj_t * obj)
{
    return lv_bar_get_start_value(obj);
}

int32_t lv_slider_get_min_value(const lv_obj_t * obj)
{
    return lv_bar_get_min_value(obj);
}

int32_t lv_slider_get_max_value(const lv_obj_t * obj)
{
    return lv_bar_get_max_value(obj);
}

lv_slider_mode_t lv_slider_get_mode(lv_obj_t * obj)
{
    return (lv_slider_mode_t)lv_bar_get_mode(obj);
}

bool lv_slider_is_dragged(const lv_obj_t * obj)
{
    return ((const lv_slider_t *)obj)->dragging;
}

/* The value under a point of the indicator's track (rounded to the nearest). */
static int32_t value_at(lv_obj_t * obj, const lv_point_t * p)
{
    lv_bar_t * s = (lv_bar_t *)obj;
    int32_t range = s->max_value - s->min_value;
    int32_t v;
    if(lv_bar_is_vertical(obj)) {
        int32_t pb = lv_obj_get_style_pad_bottom(obj, LV_PART_MAIN);
        int32_t indic_h = lv_obj_get_height(obj) - pb - lv_obj_get_style_pad_top(obj, LV_PART_MAIN);
        v = p->y - (obj->coords.y2 + pb);
        /* Screen y grows downward, so the distance is negated to make the value rise upward. */
        v = indic_h ? (int32_t)(((int64_t)-v * range + indic_h / 2) / indic_h) : 0;
    }
    else {
        int32_t pl = lv_obj_get_style_pad_left(obj, LV_PART_MAIN);
        int32_t indic_w = lv_obj_get_width(obj) - pl - lv_obj_get_style_pad_right(obj, LV_PART_MAIN);
        v = p->x - (obj->coords.x1 + pl);
        /* On a 200 px track with a range of 100, 51 px gives (5100 + 100) / 200 = 26. The product
           is 64-bit so that a wide range does not overflow. Points beyond the track give values
           outside the range, which the caller clamps. */
        v = indic_w ? (int32_t)(((int64_t)v * range + indic_w / 2) / indic_w) : 0;
    }
    return s->min_value + v;
}

/* Follow the pointer: while pressing only once it moved the scroll limit
 * away from the press (so a swipe over the slider scrolls its parent),
 * and on release. */
static void update_from_pointer(lv_obj_t * obj, bool check_drag)
{
    lv_slider_t * s = (lv_slider_t *)obj;
    lv_bar_t * b = &s->bar;
    lv_indev_t * indev = lv_indev_active();
    if(indev == NULL || lv_indev_get_type(indev) != LV_INDEV_TYPE_POINTER) return;
    /* Something is already being scrolled by this press, so the value must stay put. */
    if(lv_indev_get_scroll_obj(indev) != NULL) return;
    lv_point_t p;
    lv_indev_get_point(indev, &p);
    bool hor = !lv_bar_is_vertical(obj);
    /* The limit applies until the drag starts; after that the knob follows even back to the
       starting point. A release skips the test, so a plain tap sets the value too. */
    if(check_drag && !s->dragging) {
        int32_t ofs = hor ? p.x - s->pressed_point.x : p.y - s->pressed_point.y;
        if(LV_ABS(ofs) < indev->scroll_limit) return;
    }
    /* Set before the event below, so lv_slider_is_dragged is true inside the handlers, even for a
       tap. */
    s->dragging = 1;
    int32_t v = value_at(obj, &p);
    /* In range mode the knob stops at the start value and cannot cross it. */
    int32_t min = b->mode == LV_BAR_MODE_RANGE ? b->start_value : b->min_value;
    v = LV_CLAMP(min, v, b->max_value);
    if(v == b->cur_value) return;
    lv_bar_set_value(obj, v, LV_ANIM_OFF);
    /* Once the value has moved, the parent must not start scrolling across the slider in mid-drag.
       The release gives the flag back. */
    lv_obj_remove_flag(obj, hor ? LV_OBJ_FLAG_SCROLL_CHAIN_VER : LV_OBJ_FLAG_SCROLL_CHAIN_HOR);
    lv_obj_send_event(obj, LV_EVENT_VALUE_CHANGED, NULL);
}

/* The knob: a square of the track's thickness centred on the indicator's
 * end, grown by the knob's paddings. */
static void get_knob_area(lv_obj_t * obj, const lv_area_t * indic, lv_area_t * k)
{
    /* A negative value in symmetrical mode makes the indicator grow from zero the other way, so
       its value end is the opposite edge. */
    bool neg_sym = lv_bar_is_symmetrical(obj) && lv_bar_get_value(obj) < 0;
    if(!lv_bar_is_vertical(obj)) {
        int32_t size = lv_obj_get_height(obj);
        /* With a height of 20 and the indicator ending at x = 150, the knob spans 140 to 159
           before the paddings. */
        k->x1 = (neg_sym ? indic->x1 : indic->x2) - (size >> 1);
        k->x2 = k->x1 + size - 1;
        k->y1 = obj->coords.y1;
        k->y2 = obj->coords.y2;
    }
    else {
        int32_t size = lv_obj_get_width(obj);
        k->y1 = (neg_sym ? indic->y2 : indic->y1) - (size >> 1);
        k->y2 = k->y1 + size - 1;
        k->x1 = obj->coords.x1;
        k->x2 = obj->coords.x2;
    }
    k->x1 -= lv_obj_get_style_pad_left(obj, LV_PART_KNOB);
    k->x2 += lv_obj_get_style_pad_right(obj, LV_PART_KNOB);
    k->y1 -= lv_obj_get_style_pad_top(obj, LV_PART_KNOB);
    k->y2 += lv_obj_get_style_pad_bottom(obj, LV_PART_KNOB);
}

/* The bar has drawn the indicator; the knob goes on its end. */
static void draw_knob(lv_event_t * e)
{
    lv_obj_t * obj = lv_event_get_current_target(e);
    lv_layer_t * layer = lv_event_get_layer(e);
    lv_area_t indic;
    lv_bar_get_indic_area(obj, &indic);
    lv_area_t k;
    get_knob_area(obj, &indic, &k);
    lv_draw_rect_dsc_t kd;
    lv_draw_rect_dsc_init(&kd);
    lv_obj_init_draw_rect_dsc(obj, LV_PART_KNOB, &kd);
    lv_draw_rect(layer, &kd, &k);
}

static void lv_slider_event(const lv_obj_class_t * class_p, lv_event_t * e)
{
    LV_UNUSED(class_p);
    lv_result_t res = lv_obj_event_base(MY_CLASS, e);
    if(res != LV_RESULT_OK) return;
    lv_event_code_t code = lv_event_get_code(e);
    lv_obj_t * obj = lv_event_get_current_target(e);
    lv_slider_t * s = (lv_slider_t *)obj;

    if(code == LV_EVENT_PRESSED) {
        lv_indev_t * indev = lv_indev_active();
        if(indev) lv_indev_get_point(indev, &s->pressed_point);
    }
    else if(code == LV_EVENT_PRESSING) {
        update_from_pointer(obj, true);
    }
    else if(code == LV_EVENT_RELEASED || code == LV_EVENT_PRESS_LOST) {
        update_from_pointer(obj, false);
        /* Cleared after the last update, which still reports the slider as dragged. */
        s->dragging = 0;
        lv_obj_invalidate(obj);
        lv_indev_t * indev = lv_indev_active();
        if(indev && lv_indev_get_type(indev) == LV_INDEV_TYPE_POINTER)
            lv_obj_add_flag(obj, lv_bar_is_vertical(obj) ? LV_OBJ_FLAG_SCROLL_CHAIN_HOR : LV_OBJ_FLAG_SCROLL_CHAIN_VER);
    }
    else if(code == LV_EVENT_SIZE_CHANGED) {
        /* a slider scrolls its parent across itself, never along */
        if(lv_bar_is_vertical(obj)) {
            lv_obj_add_flag(obj, LV_OBJ_FLAG_SCROLL_CHAIN_HOR);
            lv_obj_remove_flag(obj, LV_OBJ_FLAG_SCROLL_CHAIN_VER);
        }
        else {
            lv_obj_add_flag(obj, LV_OBJ_FLAG_SCROLL_CHAIN_VER);
            lv_obj_remove_flag(obj, LV_OBJ_FLAG_SCROLL_CHAIN_HOR);
        }
        /* The space needed for the knob depends on the track's thickness, so it is worked out
           again. */
        lv_obj_refresh_ext_draw_size(obj);
    }
    else if(code == LV_EVENT_REFR_EXT_DRAW_SIZE) {
        /* the knob may stand out of the track */
        int32_t pad = LV_MAX(LV_MAX(lv_obj_get_style_pad_left(obj, LV_PART_KNOB),
                                    lv_obj_get_style_pad_right(obj, LV_PART_KNOB)),
                             LV_MAX(lv_obj_get_style_pad_top(obj, LV_PART_KNOB),
                                    lv_obj_get_style_pad_bottom(obj, LV_PART_KNOB)));
        /* The knob is centred on the indicator's end, so at the end of the track half of it sticks
           out. A slider of 200 x 20 with knob paddings of 6 asks for 10 + 6 + 2 = 18 px, plus what
           the knob's own style needs. */
        int32_t size = (LV_MIN(lv_obj_get_width(obj), lv_obj_get_height(obj)) >> 1) + pad + 2 +
                       lv_obj_calculate_ext_draw_size(obj, LV_PART_KNOB);
        int32_t * s_ext = lv_event_get_param(e);
        *s_ext = LV_MAX(*s_ext, size);
    }
    else if(code == LV_EVENT_DRAW_MAIN) {
        draw_knob(e);
    }
}
