/**
 * @file lv_slider.c
 */
#include "lv_slider_private.h"
#include "../../../lvgl.h"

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
    .base_class = &lv_obj_class,
    .name = "slider",
};

static bool is_vertical(lv_obj_t * obj)
{
    return lv_obj_get_height(obj) > lv_obj_get_width(obj);
}

static void lv_slider_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_slider_t * s = (lv_slider_t *)obj;
    s->min_value = 0;
    s->max_value = 100;
    s->cur_value = 0;
    s->left_value = 0;
    s->mode = LV_SLIDER_MODE_NORMAL;
    s->dragging = 0;
    lv_obj_remove_flag(obj, LV_OBJ_FLAG_SCROLL_CHAIN_HOR);
    lv_obj_remove_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_add_flag(obj, LV_OBJ_FLAG_SCROLL_ON_FOCUS);
    lv_obj_set_ext_click_area(obj, LV_DPI_DEF / 10);
}

lv_obj_t * lv_slider_create(lv_obj_t * parent)
{
    lv_obj_t * obj = lv_obj_class_create_obj(MY_CLASS, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

static int32_t clamp(const lv_slider_t * s, int32_t v)
{
    if(v < s->min_value) v = s->min_value;
    if(v > s->max_value) v = s->max_value;
    return v;
}

void lv_slider_set_value(lv_obj_t * obj, int32_t value, lv_anim_enable_t anim)
{
    LV_UNUSED(anim);
    lv_slider_t * s = (lv_slider_t *)obj;
    value = clamp(s, value);
    if(s->mode == LV_SLIDER_MODE_RANGE && value < s->left_value) value = s->left_value;
    if(value == s->cur_value) return;
    s->cur_value = value;
    lv_obj_invalidate(obj);
}

void lv_slider_set_left_value(lv_obj_t * obj, int32_t value, lv_anim_enable_t anim)
{
    LV_UNUSED(anim);
    lv_slider_t * s = (lv_slider_t *)obj;
    if(s->mode != LV_SLIDER_MODE_RANGE) return;
    value = clamp(s, value);
    if(value > s->cur_value) value = s->cur_value;
    s->left_value = value;
    lv_obj_invalidate(obj);
}

void lv_slider_set_range(lv_obj_t * obj, int32_t min, int32_t max)
{
    lv_slider_t * s = (lv_slider_t *)obj;
    if(min > max) {
        int32_t t = min;
        min = max;
        max = t;
    }
    s->min_value = min;
    s->max_value = max;
    s->cur_value = clamp(s, s->cur_value);
    s->left_value = clamp(s, s->left_value);
    lv_obj_invalidate(obj);
}

void lv_slider_set_mode(lv_obj_t * obj, lv_slider_mode_t mode)
{
    lv_slider_t * s = (lv_slider_t *)obj;
    s->mode = mode;
    if(mode != LV_SLIDER_MODE_RANGE) s->left_value = s->min_value;
    lv_obj_invalidate(obj);
}

int32_t lv_slider_get_value(const lv_obj_t * obj)
{
    return ((const lv_slider_t *)obj)->cur_value;
}

int32_t lv_slider_get_left_value(const lv_obj_t * obj)
{
    const lv_slider_t * s = (const lv_slider_t *)obj;
    return s->mode == LV_SLIDER_MODE_RANGE ? s->left_value : s->min_value;
}

int32_t lv_slider_get_min_value(const lv_obj_t * obj)
{
    return ((const lv_slider_t *)obj)->min_value;
}

int32_t lv_slider_get_max_value(const lv_obj_t * obj)
{
    return ((const lv_slider_t *)obj)->max_value;
}

lv_slider_mode_t lv_slider_get_mode(lv_obj_t * obj)
{
    return ((lv_slider_t *)obj)->mode;
}

bool lv_slider_is_dragged(const lv_obj_t * obj)
{
    return ((const lv_slider_t *)obj)->dragging;
}

/* The value under a point of the track (the content area). */
static int32_t value_at(lv_obj_t * obj, const lv_point_t * p)
{
    lv_slider_t * s = (lv_slider_t *)obj;
    lv_area_t a;
    lv_obj_get_coords(obj, &a);
    int32_t range = s->max_value - s->min_value;
    int64_t v;
    if(is_vertical(obj)) {
        int32_t h = lv_area_get_height(&a) - 1;
        int32_t y = LV_CLAMP(0, a.y2 - p->y, h);
        v = h > 0 ? ((int64_t)y * range + h / 2) / h : 0;
    }
    else {
        int32_t w = lv_area_get_width(&a) - 1;
        int32_t x = LV_CLAMP(0, p->x - a.x1, w);
        v = w > 0 ? ((int64_t)x * range + w / 2) / w : 0;
    }
    return s->min_value + (int32_t)v;
}

static void drag_to_point(lv_obj_t * obj)
{
    lv_indev_t * indev = lv_indev_active();
    if(indev == NULL) return;
    lv_point_t p;
    lv_indev_get_point(indev, &p);
    lv_slider_t * s = (lv_slider_t *)obj;
    int32_t v = value_at(obj, &p);
    int32_t old = s->cur_value;
    lv_slider_set_value(obj, v, LV_ANIM_OFF);
    if(s->cur_value != old) lv_obj_send_event(obj, LV_EVENT_VALUE_CHANGED, NULL);
}

/* Area of the indicator and centre of the knob for the current value. */
static void get_indic_area(lv_obj_t * obj, lv_area_t * indic, lv_point_t * knob)
{
    lv_slider_t * s = (lv_slider_t *)obj;
    lv_area_t a;
    lv_obj_get_coords(obj, &a);
    int32_t range = s->max_value - s->min_value;
    int32_t start = lv_slider_get_left_value(obj) - s->min_value;
    int32_t end = s->cur_value - s->min_value;
    if(s->mode == LV_SLIDER_MODE_SYMMETRICAL && s->min_value < 0 && s->max_value > 0) {
        start = -s->min_value;
        if(end < start) {
            int32_t t = end;
            end = start;
            start = t;
        }
    }
    *indic = a;
    if(is_vertical(obj)) {
        int32_t h = lv_area_get_height(&a);
        indic->y2 = a.y2 - (range ? (int32_t)((int64_t)h * start / range) : 0);
        indic->y1 = a.y2 - (range ? (int32_t)((int64_t)h * end / range) : 0) + 1;
        knob->x = (a.x1 + a.x2) / 2;
        knob->y = a.y2 - (range ? (int32_t)((int64_t)(h - 1) * (s->cur_value - s->min_value) / range) : 0);
    }
    else {
        int32_t w = lv_area_get_width(&a);
        indic->x1 = a.x1 + (range ? (int32_t)((int64_t)w * start / range) : 0);
        indic->x2 = a.x1 + (range ? (int32_t)((int64_t)w * end / range) : 0) - 1;
        knob->x = a.x1 + (range ? (int32_t)((int64_t)(w - 1) * (s->cur_value - s->min_value) / range) : 0);
        knob->y = (a.y1 + a.y2) / 2;
    }
}

static void draw(lv_event_t * e)
{
    lv_obj_t * obj = lv_event_get_current_target(e);
    lv_layer_t * layer = lv_event_get_layer(e);
    lv_area_t indic;
    lv_point_t knob_c;
    get_indic_area(obj, &indic, &knob_c);

    if(indic.x2 >= indic.x1 && indic.y2 >= indic.y1) {
        lv_draw_rect_dsc_t d;
        lv_draw_rect_dsc_init(&d);
        lv_obj_init_draw_rect_dsc(obj, LV_PART_INDICATOR, &d);
        lv_draw_rect(layer, &d, &indic);
    }

    /* knob: a square of the track's thickness plus its paddings */
    lv_area_t a;
    lv_obj_get_coords(obj, &a);
    int32_t thick = is_vertical(obj) ? lv_area_get_width(&a) : lv_area_get_height(&a);
    lv_area_t k;
    k.x1 = knob_c.x - thick / 2 - lv_obj_get_style_pad_left(obj, LV_PART_KNOB);
    k.x2 = knob_c.x + (thick - 1) / 2 + lv_obj_get_style_pad_right(obj, LV_PART_KNOB);
    k.y1 = knob_c.y - thick / 2 - lv_obj_get_style_pad_top(obj, LV_PART_KNOB);
    k.y2 = knob_c.y + (thick - 1) / 2 + lv_obj_get_style_pad_bottom(obj, LV_PART_KNOB);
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
        s->dragging = 1;
        drag_to_point(obj);
    }
    else if(code == LV_EVENT_PRESSING) {
        if(s->dragging) drag_to_point(obj);
    }
    else if(code == LV_EVENT_RELEASED || code == LV_EVENT_PRESS_LOST) {
        s->dragging = 0;
        lv_obj_invalidate(obj);
    }
    else if(code == LV_EVENT_REFR_EXT_DRAW_SIZE) {
        /* the knob may stand out of the track */
        int32_t pad = LV_MAX(LV_MAX(lv_obj_get_style_pad_left(obj, LV_PART_KNOB),
                                    lv_obj_get_style_pad_right(obj, LV_PART_KNOB)),
                             LV_MAX(lv_obj_get_style_pad_top(obj, LV_PART_KNOB),
                                    lv_obj_get_style_pad_bottom(obj, LV_PART_KNOB)));
        int32_t thick = LV_MIN(lv_obj_get_width(obj), lv_obj_get_height(obj));
        int32_t * s_ext = lv_event_get_param(e);
        *s_ext = LV_MAX(*s_ext, thick / 2 + pad + 1);
    }
    else if(code == LV_EVENT_DRAW_MAIN) {
        draw(e);
    }
}
