/**
 * @file lv_switch.c
 */
#include "lv_switch_private.h"
#include "../../../lvgl.h"

/* Draws an on/off switch whose position is the object's LV_STATE_CHECKED state. The base object
   handles the click and flips that state; the resulting LV_EVENT_VALUE_CHANGED makes the switch
   redraw. draw then reads the state, paints the track and puts the knob at one end, without
   animation. */
#define MY_CLASS (&lv_switch_class)

static void lv_switch_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_switch_event(const lv_obj_class_t * class_p, lv_event_t * e);

const lv_obj_class_t lv_switch_class = {
    .constructor_cb = lv_switch_constructor,
    .event_cb = lv_switch_event,
    .width_def = (4 * LV_DPI_DEF) / 10,
    .height_def = (4 * LV_DPI_DEF) / 17,
    .instance_size = sizeof(lv_switch_t),
    .group_def = LV_OBJ_CLASS_GROUP_DEF_TRUE,
    .base_class = &lv_obj_class,
    .name = "switch",
};

static void lv_switch_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_obj_remove_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
    /* the object itself toggles CHECKED on a click and sends VALUE_CHANGED */
    lv_obj_add_flag(obj, LV_OBJ_FLAG_CHECKABLE);
    lv_obj_add_flag(obj, LV_OBJ_FLAG_SCROLL_ON_FOCUS);
}

lv_obj_t * lv_switch_create(lv_obj_t * parent)
{
    lv_obj_t * obj = lv_obj_class_create_obj(MY_CLASS, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

static void draw(lv_event_t * e)
{
    lv_obj_t * obj = lv_event_get_current_target(e);
    lv_layer_t * layer = lv_event_get_layer(e);
    lv_area_t a;
    lv_obj_get_coords(obj, &a);
    bool on = lv_obj_has_state(obj, LV_STATE_CHECKED);

    /* indicator: the whole track, styled by the INDICATOR part (coloured when checked) */
    lv_draw_rect_dsc_t d;
    lv_draw_rect_dsc_init(&d);
    lv_obj_init_draw_rect_dsc(obj, LV_PART_INDICATOR, &d);
    /* Painted before the knob and after the base class's background, since lv_switch_event calls
       the base handler first. */
    lv_draw_rect(layer, &d, &a);

    /* knob: a square of the track's height at the left (off) or right (on) end */
    int32_t h = lv_area_get_height(&a);
    lv_area_t k;
    k.y1 = a.y1;
    k.y2 = a.y2;
    if(on) {
        k.x2 = a.x2;
        /* The + 1 is there because both edges belong to the area. A track from 100 to 151 that is
           30 px high has its knob at 122 to 151 when on and at 100 to 129 when off. */
        k.x1 = a.x2 - h + 1;
    }
    else {
        k.x1 = a.x1;
        k.x2 = a.x1 + h - 1;
    }
    /* Positive paddings grow the knob beyond the track, negative ones shrink it. */
    k.x1 -= lv_obj_get_style_pad_left(obj, LV_PART_KNOB);
    k.x2 += lv_obj_get_style_pad_right(obj, LV_PART_KNOB);
    k.y1 -= lv_obj_get_style_pad_top(obj, LV_PART_KNOB);
    k.y2 += lv_obj_get_style_pad_bottom(obj, LV_PART_KNOB);
    lv_draw_rect_dsc_t kd;
    lv_draw_rect_dsc_init(&kd);
    lv_obj_init_draw_rect_dsc(obj, LV_PART_KNOB, &kd);
    lv_draw_rect(layer, &kd, &k);
}

static void lv_switch_event(const lv_obj_class_t * class_p, lv_event_t * e)
{
    LV_UNUSED(class_p);
    lv_result_t res = lv_obj_event_base(MY_CLASS, e);
    if(res != LV_RESULT_OK) return;
    lv_event_code_t code = lv_event_get_code(e);
    lv_obj_t * obj = lv_event_get_current_target(e);

    if(code == LV_EVENT_REFR_EXT_DRAW_SIZE) {
        /* One number covers all four sides, so the largest padding counts. Without it, a knob
           larger than the track would be cut at the object's edge. */
        int32_t pad = LV_MAX(LV_MAX(lv_obj_get_style_pad_left(obj, LV_PART_KNOB),
                                    lv_obj_get_style_pad_right(obj, LV_PART_KNOB)),
                             LV_MAX(lv_obj_get_style_pad_top(obj, LV_PART_KNOB),
                                    lv_obj_get_style_pad_bottom(obj, LV_PART_KNOB)));
        int32_t * s = lv_event_get_param(e);
        *s = LV_MAX(*s, pad);
    }
    else if(code == LV_EVENT_VALUE_CHANGED) {
        /* Redraws the whole switch, as the knob changes ends. */
        lv_obj_invalidate(obj);
    }
    else if(code == LV_EVENT_DRAW_MAIN) {
        draw(e);
    }
}
