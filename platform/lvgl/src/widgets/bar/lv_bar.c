/**
 * @file lv_bar.c
 */
#include "lv_bar_private.h"
#include "../../../lvgl.h"
#include "../../misc/lv_area_private.h"
#include "../../draw/lv_draw_private.h"

/* Shows a value as an indicator inside a padded track, optionally moving to new values by
   animation. The setters clamp and store a value, then set_value_with_anim either jumps or starts
   an animation that runs on one of two end records, for the current and the start value. The
   stored value is the target from the first moment; the record only tells the drawing how far the
   end has visibly come. On a draw event lv_bar_get_indic_area turns both ends into pixels through
   value_pos, and draw_indic paints the result over the base object's background. */
#define MY_CLASS (&lv_bar_class)

static void lv_bar_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_bar_destructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_bar_event(const lv_obj_class_t * class_p, lv_event_t * e);

/* instance_size makes room for a whole lv_bar_t, whose first member is the lv_obj_t; the casts
   between the two types in this widget rely on that. */
const lv_obj_class_t lv_bar_class = {
    .constructor_cb = lv_bar_constructor,
    .destructor_cb = lv_bar_destructor,
    .event_cb = lv_bar_event,
    .width_def = LV_DPI_DEF * 2,
    .height_def = LV_DPI_DEF / 10,
    .instance_size = sizeof(lv_bar_t),
    .base_class = &lv_obj_class,
    .name = "bar",
};

static void lv_bar_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_bar_t * b = (lv_bar_t *)obj;
    b->min_value = 0;
    b->max_value = 100;
    b->cur_value = 0;
    b->start_value = 0;
    b->mode = LV_BAR_MODE_NORMAL;
    b->orientation = LV_BAR_ORIENTATION_AUTO;
    /* The animation callbacks receive just the end record, so each record needs a way back to the
       object it must redraw. */
    b->cur_value_anim.bar = obj;
    /* Not moving has to be set explicitly: zero is LV_BAR_ANIM_STATE_START, which would make
       value_pos read anim_start and anim_end instead of the stored value. */
    b->cur_value_anim.anim_state = LV_BAR_ANIM_STATE_INV;
    b->start_value_anim.bar = obj;
    b->start_value_anim.anim_state = LV_BAR_ANIM_STATE_INV;
    lv_obj_remove_flag(obj, LV_OBJ_FLAG_CHECKABLE);
    lv_obj_remove_flag(obj, LV_OBJ_FLAG_SCROLL_CHAIN_HOR);
    lv_obj_remove_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
}

static void lv_bar_destructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_bar_t * b = (lv_bar_t *)obj;
    /* Both animations use memory inside this instance as their variable, so they must be gone
       before the object is freed. */
    lv_anim_delete(&b->cur_value_anim, NULL);
    lv_anim_delete(&b->start_value_anim, NULL);
}

lv_obj_t * lv_bar_create(lv_obj_t * parent)
{
    lv_obj_t * obj = lv_obj_class_create_obj(MY_CLASS, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

/* Relies on min_value <= max_value, which lv_bar_set_range ensures by swapping its arguments. */
static int32_t clamp(const lv_bar_t * b, int32_t v)
{
    if(v < b->min_value) v = b->min_value;
    if(v > b->max_value) v = b->max_value;
    return v;
}

/* Runs for each animation step with state going from 0 to 256. It stores progress, not a value;
   the position is worked out when the bar is drawn. */
static void anim_exec(void * var, int32_t state)
{
    lv_bar_anim_t * a = (lv_bar_anim_t *)var;
    a->anim_state = state;
    lv_obj_invalidate(a->bar);
}

static void anim_completed(lv_anim_t * anim)
{
    lv_bar_anim_t * a = (lv_bar_anim_t *)anim->var;
    /* From here value_pos reads the stored value again, which has been the target since the
       animation began. */
    a->anim_state = LV_BAR_ANIM_STATE_INV;
    lv_obj_invalidate(a->bar);
}

/* Set one end's value; animated, the end moves there from where it is
 * heading (over the bar's animation duration). */
static void set_value_with_anim(lv_obj_t * obj, int32_t value, int32_t * value_ptr, lv_bar_anim_t * a,
                                lv_anim_enable_t anim)
{
    /* Stops a running animation of this end first, so that two of them don't write the same
       anim_state. The record keeps its last state, which the choice of anim_start below depends
       on. */
    lv_anim_delete(a, NULL);
    if(anim == LV_ANIM_OFF) {
        a->anim_state = LV_BAR_ANIM_STATE_INV;
        *value_ptr = value;
        lv_obj_invalidate(obj);
        return;
    }
    /* Must be read before the stored value is overwritten. At rest at 20 and sent to 80, the end
       starts from 20; sent on to 50 while still moving, it starts from 80, the previous target. */
    a->anim_start = a->anim_state == LV_BAR_ANIM_STATE_INV ? *value_ptr : a->anim_end;
    a->anim_end = value;
    *value_ptr = value;
    lv_anim_t t;
    lv_anim_init(&t);
    lv_anim_set_var(&t, a);
    lv_anim_set_exec_cb(&t, anim_exec);
    lv_anim_set_values(&t, LV_BAR_ANIM_STATE_START, LV_BAR_ANIM_STATE_END);
    lv_anim_set_completed_cb(&t, anim_completed);
    /* The duration is read from the main part's style now, so a later style change does not affect
       an animation already started. */
    lv_anim_set_duration(&t, lv_obj_get_style_anim_duration(obj, LV_PART_MAIN));
    lv_anim_start(&t);
}

void lv_bar_set_value(lv_obj_t * obj, int32_t value, lv_anim_enable_t anim)
{
    lv_bar_t * b = (lv_bar_t *)obj;
    value = clamp(b, value);
    if(b->mode == LV_BAR_MODE_RANGE && value < b->start_value) value = b->start_value;
    /* The stored value is already the target during an animation, so asking for the same value
       again leaves that animation running, whatever anim says. */
    if(value == b->cur_value) return;
    set_value_with_anim(obj, value, &b->cur_value, &b->cur_value_anim, anim);
}

void lv_bar_set_start_value(lv_obj_t * obj, int32_t value, lv_anim_enable_t anim)
{
    lv_bar_t * b = (lv_bar_t *)obj;
    /* Outside range mode the call has no effect, so the mode must be set first. */
    if(b->mode != LV_BAR_MODE_RANGE) return;
    value = clamp(b, value);
    /* The start can't pass the current value, so the order of calls matters: on a new bar in range
       mode with value 0, a start of 30 becomes 0, while setting the value to 60 first lets 30
       stand. */
    if(value > b->cur_value) value = b->cur_value;
    if(value == b->start_value) return;
    set_value_with_anim(obj, value, &b->start_value, &b->start_value_anim, anim);
}

void lv_bar_set_range(lv_obj_t * obj, int32_t min, int32_t max)
{
    lv_bar_t * b = (lv_bar_t *)obj;
    if(min > max) {
        int32_t t = min;
        min = max;
        max = t;
    }
    /* The new limits are stored before the checks below because clamp reads them from the bar. */
    b->min_value = min;
    b->max_value = max;
    /* a value the new range moves stops where it lands */
    if(clamp(b, b->cur_value) != b->cur_value)
        set_value_with_anim(obj, clamp(b, b->cur_value), &b->cur_value, &b->cur_value_anim, LV_ANIM_OFF);
    if(clamp(b, b->start_value) != b->start_value)
        set_value_with_anim(obj, clamp(b, b->start_value), &b->start_value, &b->start_value_anim, LV_ANIM_OFF);
    lv_obj_invalidate(obj);
}

void lv_bar_set_mode(lv_obj_t * obj, lv_bar_mode_t mode)
{
    lv_bar_t * b = (lv_bar_t *)obj;
    b->mode = mode;
    /* Leaving range mode forgets the start value and ends its animation at once; it has to be set
       again after a return to range mode. */
    if(mode != LV_BAR_MODE_RANGE)
        set_value_with_anim(obj, b->min_value, &b->start_value, &b->start_value_anim, LV_ANIM_OFF);
    lv_obj_invalidate(obj);
}

void lv_bar_set_orientation(lv_obj_t * obj, lv_bar_orientation_t orientation)
{
    ((lv_bar_t *)obj)->orientation = orientation;
    lv_obj_invalidate(obj);
}

int32_t lv_bar_get_value(const lv_obj_t * obj)
{
    return ((const lv_bar_t *)obj)->cur_value;
}

int32_t lv_bar_get_start_value(const lv_obj_t * obj)
{
    const lv_bar_t * b = (const lv_bar_t *)obj;
    /* The stored start value counts in range mode alone; otherwise the indicator is taken to begin
       at the minimum. */
    return b->mode == LV_BAR_MODE_RANGE ? b->start_value : b->min_value;
}

int32_t lv_bar_get_min_value(const lv_obj_t * obj)
{
    return ((const lv_bar_t *)obj)->min_value;
}

int32_t lv_bar_get_max_value(const lv_obj_t * obj)
{
    return ((const lv_bar_t *)obj)->max_value;
}

lv_bar_mode_t lv_bar_get_mode(lv_obj_t * obj)
{
    return ((lv_bar_t *)obj)->mode;
}

lv_bar_orientation_t lv_bar_get_orientation(lv_obj_t * obj)
{
    return ((lv_bar_t *)obj)->orientation;
}

bool lv_bar_is_symmetrical(lv_obj_t * obj)
{
    lv_bar_t * b = (lv_bar_t *)obj;
    /* Zero must lie strictly inside the range. With 0..100 the symmetrical mode is still stored,
       but the bar is drawn from its minimum like a normal one. */
    return b->mode == LV_BAR_MODE_SYMMETRICAL && b->min_value < 0 && b->max_value > 0;
}

bool lv_bar_is_vertical(lv_obj_t * obj)
{
    lv_bar_t * b = (lv_bar_t *)obj;
    /* In automatic orientation a square bar counts as horizontal, and the answer can change
       whenever the object's size does. */
    if(b->orientation == LV_BAR_ORIENTATION_AUTO) return lv_obj_get_height(obj) > lv_obj_get_width(obj);
    return b->orientation == LV_BAR_ORIENTATION_VERTICAL;
}

/* Where on a track of length a value lies; an end on its way to a value
 * lies that share of the way between where it set out and where it heads. */
static int32_t value_pos(const lv_bar_t * b, int32_t length, int32_t value, const lv_bar_anim_t * a)
{
    int32_t range = b->max_value - b->min_value;
    /* A range with equal limits would divide by zero; with 1 the value, clamped to that limit,
       lands at position 0. */
    if(range == 0) range = 1;
    if(a->anim_state == LV_BAR_ANIM_STATE_INV) return (int32_t)(((int64_t)length * (value - b->min_value)) / range);
    int32_t from = (int32_t)(((int64_t)length * (a->anim_start - b->min_value)) / range);
    int32_t to = (int32_t)(((int64_t)length * (a->anim_end - b->min_value)) / range);
    /* With range 0..100, length 200, anim_start 20, anim_end 80 and state 64, from is 40, to is
       160 and the result is 40 + 120 * 64 / 256 = 70. */
    return from + (to - from) * a->anim_state / LV_BAR_ANIM_STATE_END;
}

/* A value's length is its share of the track; a symmetrical bar runs from its zero point. */
void lv_bar_get_indic_area(lv_obj_t * obj, lv_area_t * indic)
{
    lv_bar_t * b = (lv_bar_t *)obj;
    bool hor = !lv_bar_is_vertical(obj);
    int32_t range = b->max_value - b->min_value;
    if(range == 0) range = 1;
    *indic = obj->coords;
    indic->x1 += lv_obj_get_style_pad_left(obj, LV_PART_MAIN);
    indic->x2 -= lv_obj_get_style_pad_right(obj, LV_PART_MAIN);
    indic->y1 += lv_obj_get_style_pad_top(obj, LV_PART_MAIN);
    indic->y2 -= lv_obj_get_style_pad_bottom(obj, LV_PART_MAIN);
    /* Measured after the paddings are taken off, so a full bar fills the padded track and not the
       whole object. */
    int32_t length = hor ? lv_area_get_width(indic) : lv_area_get_height(indic);
    int32_t start_x = b->mode == LV_BAR_MODE_RANGE ? value_pos(b, length, b->start_value, &b->start_value_anim) : 0;
    int32_t cur_x = value_pos(b, length, b->cur_value, &b->cur_value_anim);
    /* across, the indicator ends one pixel past its share (a full bar
     * reaches one pixel beyond the track); upwards it ends on it */
    if(hor) {
        indic->x2 = indic->x1 + cur_x;
        indic->x1 += start_x;
    }
    else {
        /* Values grow upwards from the bottom edge: with y2 = 99 and cur_x = 30, y1 becomes 70,
           which is 30 rows. At the minimum y1 lies one below y2 and the height is 0. */
        indic->y1 = indic->y2 - cur_x + 1;
        indic->y2 -= start_x;
    }
    if(lv_bar_is_symmetrical(obj)) {
        /* Distance of zero from the minimum end. For -50..100 on 150 pixels it is 50: value 70
           ends at 120 and the area spans 50 to 120, while value -20 ends at 30 and the area spans
           30 to 50. */
        int32_t shift = (-b->min_value * length) / range;
        if(hor) {
            int32_t zero = indic->x1 + shift;
            if(indic->x2 > zero) indic->x1 = zero;
            else {
                indic->x1 = indic->x2;
                indic->x2 = zero;
            }
        }
        else {
            /* Same idea with the axis reversed: a y1 below the zero row means a negative value, so
               the area hangs down from zero. */
            int32_t zero = indic->y2 - shift + 1;
            if(indic->y1 > zero) {
                indic->y2 = indic->y1;
                indic->y1 = zero;
            }
            else indic->y2 = zero;
        }
    }
}

static void draw_indic(lv_event_t * e)
{
    lv_obj_t * obj = lv_event_get_current_target(e);
    lv_area_t indic;
    lv_bar_get_indic_area(obj, &indic);
    /* an indicator of length 1 or less is not drawn, but for a symmetrical bar's */
    if(!lv_bar_is_symmetrical(obj) && (lv_bar_is_vertical(obj) ? lv_area_get_height(&indic) : lv_area_get_width(&indic)) <= 1) return;
    lv_draw_rect_dsc_t d;
    lv_draw_rect_dsc_init(&d);
    lv_obj_init_draw_rect_dsc(obj, LV_PART_INDICATOR, &d);
    /* An indicator rounded less than the background would stick out of its
     * rounded ends: then only its background is drawn, clipped to the
     * background's shape (its border, outline and shadow would look cut). */
    const lv_area_t * bar = &obj->coords;
    /* A radius can't exceed half the shorter side, so both radii are limited that way before they
       are compared. A 200 x 20 bar with style radius 100 counts as radius 10. */
    int32_t bg_radius = LV_MIN(lv_obj_get_style_radius(obj, LV_PART_MAIN),
                               LV_MIN(lv_area_get_width(bar), lv_area_get_height(bar)) >> 1);
    int32_t indic_radius = LV_MIN(d.radius, LV_MIN(lv_area_get_width(&indic), lv_area_get_height(&indic)) >> 1);
    bool outside_pads = lv_obj_get_style_pad_left(obj, LV_PART_MAIN) < 0 || lv_obj_get_style_pad_right(obj, LV_PART_MAIN) < 0 ||
                        lv_obj_get_style_pad_top(obj, LV_PART_MAIN) < 0 || lv_obj_get_style_pad_bottom(obj, LV_PART_MAIN) < 0;
    /* Negative paddings ask for an indicator larger than the background, so clipping it to the
       background would defeat them; it is then drawn in full. */
    if(!outside_pads && indic_radius < bg_radius && !lv_area_is_in(&indic, bar, bg_radius))
        lv_draw_rect_bg_in(lv_event_get_layer(e), &d, &indic, bar, bg_radius);
    else lv_draw_rect(lv_event_get_layer(e), &d, &indic);
}

static void lv_bar_event(const lv_obj_class_t * class_p, lv_event_t * e)
{
    LV_UNUSED(class_p);
    /* The base class goes first, so its background lies under the indicator. Any result but OK
       ends the handling, as the object may no longer exist. */
    lv_result_t res = lv_obj_event_base(MY_CLASS, e);
    if(res != LV_RESULT_OK) return;
    lv_event_code_t code = lv_event_get_code(e);
    lv_obj_t * obj = lv_event_get_current_target(e);
    if(code == LV_EVENT_REFR_EXT_DRAW_SIZE) {
        /* an indicator wider than the background (negative paddings) or with a shadow stands out */
        int32_t pad = -LV_MIN(LV_MIN(lv_obj_get_style_pad_left(obj, LV_PART_MAIN), lv_obj_get_style_pad_right(obj, LV_PART_MAIN)),
                              LV_MIN(lv_obj_get_style_pad_top(obj, LV_PART_MAIN), lv_obj_get_style_pad_bottom(obj, LV_PART_MAIN)));
        if(pad < 0) pad = 0;
        /* The parameter collects the largest need so far, so it is raised and not overwritten.
           Paddings of -4, 0, 0 and 0 give a pad of 4. */
        int32_t * s = lv_event_get_param(e);
        *s = LV_MAX(*s, pad + lv_obj_calculate_ext_draw_size(obj, LV_PART_INDICATOR));
    }
    else if(code == LV_EVENT_SIZE_CHANGED) {
        lv_obj_refresh_ext_draw_size(obj);
    }
    else if(code == LV_EVENT_DRAW_MAIN) {
        draw_indic(e);
    }
}
