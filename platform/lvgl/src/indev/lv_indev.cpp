/**
 * @file lv_indev.cpp
 * Input devices and the pointer state machine: press, long press, focus,
 * scroll, gesture, release, click and the scroll throw after the release.
 */
#include "../lv_internal.h"
#include "lv_indev_scroll.h"

#include <string.h>

namespace {
constexpr int32_t kElasticSlowness = 4; /* scrolling over an edge is this many times slower */

// Devices form a singly linked list in creation order. The list owns them: lv_indev_delete unlinks
// a device and then frees it.
lv_indev_t * g_head = nullptr;
// The device whose input is being processed. lv_indev_delete sets it to null for that device, and
// lv_indev_read tests this after handlers ran to learn that its own device is gone.
lv_indev_t * g_active = nullptr;
lv_obj_t * g_obj_act = nullptr; /* the object whose events are being sent */

// The object hears the event first, then the device's own listeners, with the object as the
// event's param. The device step is skipped when the object's event returns anything but
// LV_RESULT_OK, since the object may be gone by then. A null object counts as OK and sends
// nothing, so callers can pass a target that may be missing.
lv_result_t send(lv_obj_t * obj, lv_event_code_t code, lv_indev_t * indev)
{
    if(obj == nullptr) return LV_RESULT_OK;
    lv_result_t r = lv_obj_send_event(obj, code, indev);
    if(r == LV_RESULT_OK && indev->event_list.cnt) {
        lv_event_t e;
        memset(&e, 0, sizeof(e));
        e.code = code;
        e.current_target = indev;
        e.original_target = indev;
        e.param = obj;
        // The event lives on this stack frame, so the push must be matched by the pop before
        // returning.
        lv_event_push(&e);
        lv_event_send(&indev->event_list, &e, false);
        lv_event_pop(&e);
    }
    return r;
}

/* A reset asked for while processing: forget the press. */
void reset_query_handler(lv_indev_t * indev)
{
    // Two things outlive a reset: last_pressed, needed to defocus that object on a later click,
    // and wait_until_release, which must hold until the finger lifts. A running throw needs no
    // extra stop here, because its next step finds scroll_obj null and deletes the animation.
    if(!indev->reset_query) return;
    indev->pointer.act_obj = nullptr;
    indev->pointer.last_obj = nullptr;
    indev->pointer.scroll_obj = nullptr;
    indev->long_pr_sent = 0;
    indev->pr_timestamp = 0;
    indev->longpr_rep_timestamp = 0;
    indev->pointer.scroll_sum.x = indev->pointer.scroll_sum.y = 0;
    indev->pointer.scroll_dir = LV_DIR_NONE;
    indev->pointer.scroll_throw_vect.x = indev->pointer.scroll_throw_vect.y = 0;
    indev->pointer.gesture_sum.x = indev->pointer.gesture_sum.y = 0;
    indev->reset_query = 0;
    if(g_active == indev) g_obj_act = nullptr;
}

// Called after events are sent, because a handler may reset the device or delete the pressed
// object. When it returns true the press is already forgotten, and the caller must return without
// using its object pointers again.
bool reset_check(lv_indev_t * indev)
{
    if(!indev->reset_query) return false;
    reset_query_handler(indev);
    return true;
}

// Layers are tried from the topmost down and the first hit wins, so an object on the system layer
// takes the press from whatever lies beneath it on the active screen.
lv_obj_t * search_display(lv_display_t * d, lv_point_t * p)
{
    lv_obj_t * found = nullptr;
    if(d->sys_layer) found = lv_indev_search_obj(d->sys_layer, p);
    if(!found && d->top_layer) found = lv_indev_search_obj(d->top_layer, p);
    if(!found && d->act_scr) found = lv_indev_search_obj(d->act_scr, p);
    if(!found && d->bottom_layer) found = lv_indev_search_obj(d->bottom_layer, p);
    return found;
}

/* ---- scrolling ---- */

/* An object's extent on one axis: x1/x2 across (hor) or y1/y2 down. */
struct Span {
    // Both ends are inclusive, so a length is hi - lo + 1.
    int32_t lo, hi;
};

Span span(const lv_area_t & a, bool hor)
{
    return hor ? Span{a.x1, a.x2} : Span{a.y1, a.y2};
}

/* Distance to the snap point nearest to `ofs` among the snappable children in [min, max], on one axis. */
int32_t find_snap_point(const lv_obj_t * obj, bool hor, int32_t min, int32_t max, int32_t ofs)
{
    lv_scroll_snap_t align = hor ? lv_obj_get_scroll_snap_x(obj) : lv_obj_get_scroll_snap_y(obj);
    if(align == LV_SCROLL_SNAP_NONE) return 0;
    // LV_COORD_MAX marks that no child has qualified yet. It is turned into 0 at the end, so
    // callers can't tell "no snap point" from "already in place".
    int32_t dist = LV_COORD_MAX;
    int32_t pad_start = hor ? lv_obj_get_style_pad_left(obj, 0) : lv_obj_get_style_pad_top(obj, 0);
    int32_t pad_end = hor ? lv_obj_get_style_pad_right(obj, 0) : lv_obj_get_style_pad_bottom(obj, 0);
    Span o = span(obj->coords, hor);
    for(uint32_t i = 0; i < lv_obj_get_child_count(obj); i++) {
        lv_obj_t * c = obj->spec_attr->children[i];
        if(lv_obj_has_flag_any(c, static_cast<lv_obj_flag_t>(LV_OBJ_FLAG_HIDDEN | LV_OBJ_FLAG_FLOATING))) continue;
        if(!lv_obj_has_flag(c, LV_OBJ_FLAG_SNAPPABLE)) continue;
        Span cs = span(c->coords, hor);
        int32_t pc, pp;
        if(align == LV_SCROLL_SNAP_START) {
            pc = cs.lo;
            pp = o.lo + pad_start;
        }
        else if(align == LV_SCROLL_SNAP_END) {
            pc = cs.hi;
            pp = o.hi - pad_end;
        }
        else {
            // The centre is the start plus half the inclusive length: a child at 10..29 is 20
            // long, so its centre is 20.
            pc = cs.lo + (cs.hi - cs.lo + 1) / 2;
            pp = o.lo + pad_start + ((o.hi - o.lo + 1) - pad_start - pad_end) / 2;
        }
        // The child is judged where it would be after scrolling by ofs, and the min and max test
        // applies to that shifted position too. A throw can so pick the snap point nearest to its
        // end rather than to its start.
        pc += ofs;
        // The strict comparison keeps the earlier child when two are equally near.
        if(pc >= min && pc <= max && LV_ABS(pc - pp) < LV_ABS(dist)) dist = pc - pp;
    }
    // The sign flips from an error to a correction: a child 30 pixels past its snap position gives
    // -30, the scroll that moves it back.
    return dist == LV_COORD_MAX ? 0 : -dist;
}

/* How far the content may scroll either way on one axis before the next snap point passes the
 * snap position. As in LVGL, start-snapping looks one pixel past the start edge vertically only. */
void snap_limits(const lv_obj_t * obj, bool hor, int32_t * lo, int32_t * hi)
{
    // Children at or past `from` give the negative limit, children up to `to` the positive one.
    // For centre snapping without padding in a parent at 0..99, mid is 50; a next child centred at
    // 150 gives lo = -100 and a previous one centred at -50 gives hi = 100.
    Span o = span(obj->coords, hor);
    int32_t from, to;
    switch(hor ? lv_obj_get_scroll_snap_x(obj) : lv_obj_get_scroll_snap_y(obj)) {
        case LV_SCROLL_SNAP_START:
            from = hor ? o.lo : o.lo + 1;
            to = hor ? o.lo : o.lo - 1;
            break;
        case LV_SCROLL_SNAP_END:
            from = o.hi;
            to = o.hi;
            break;
        case LV_SCROLL_SNAP_CENTER: {
            int32_t mid = o.lo + (o.hi - o.lo + 1) / 2;
            // One pixel is left out on each side of the middle, so that the child already centred
            // there isn't found again with a distance of 0.
            from = mid + 1;
            to = mid - 1;
            break;
        }
        // An axis without snapping gets the widest range, which later clamping never narrows in
        // practice.
        default:
            *lo = LV_COORD_MIN;
            *hi = LV_COORD_MAX;
            return;
    }
    *lo = find_snap_point(obj, hor, from, LV_COORD_MAX, 0);
    *hi = find_snap_point(obj, hor, LV_COORD_MIN, to, 0);
}

/* Find the object that scrolls with this drag once the press moved past the scroll limit. */
lv_obj_t * find_scroll_obj(lv_indev_t * indev)
{
    lv_obj_t * obj_candidate = nullptr;
    lv_dir_t dir_candidate = LV_DIR_NONE;
    int32_t limit = indev->scroll_limit;
    // Moves add up over successive reads until an object is found, so a slow drag still starts a
    // scroll: with a limit of 10, steps of 4 pixels give 4, 8 and then 12, which passes.
    indev->pointer.scroll_sum.x += indev->pointer.vect.x;
    indev->pointer.scroll_sum.y += indev->pointer.vect.y;
    lv_point_t sum = indev->pointer.scroll_sum;
    bool hor_en = false, ver_en = false;
    lv_obj_t * o = indev->pointer.act_obj;
    while(o) {
        // The larger total picks the axis, and a tie goes to vertical. The sum doesn't change
        // during the walk, so just one of the two flags is ever set for a drag.
        if(LV_ABS(sum.x) > LV_ABS(sum.y)) hor_en = true;
        else ver_en = true;
        // An object that can't scroll hands the drag to its parent only when its chain flag for
        // this axis is set; otherwise the search ends here.
        if(!lv_obj_has_flag(o, LV_OBJ_FLAG_SCROLLABLE)) {
            if(!lv_obj_has_flag(o, LV_OBJ_FLAG_SCROLL_CHAIN_HOR) && hor_en) break;
            if(!lv_obj_has_flag(o, LV_OBJ_FLAG_SCROLL_CHAIN_VER) && ver_en) break;
            o = lv_obj_get_parent(o);
            continue;
        }
        bool up_en = ver_en, down_en = ver_en, left_en = hor_en, right_en = hor_en;
        lv_dir_t dir = lv_obj_get_scroll_dir(o);
        if(!(dir & LV_DIR_LEFT)) left_en = false;
        if(!(dir & LV_DIR_RIGHT)) right_en = false;
        if(!(dir & LV_DIR_TOP)) up_en = false;
        if(!(dir & LV_DIR_BOTTOM)) down_en = false;
        // These are the pixels of content hidden beyond each edge. A positive sum.y moves the
        // content down and so uses up the part hidden at the top; sum.x and the left side work the
        // same way.
        int32_t st = lv_obj_get_scroll_top(o), sb = lv_obj_get_scroll_bottom(o);
        int32_t sl = lv_obj_get_scroll_left(o), sr = lv_obj_get_scroll_right(o);
        /* scrollable on this axis at all: a candidate, for the elastic effect at least */
        if((st > 0 || sb > 0) && ((up_en && sum.y >= limit) || (down_en && sum.y <= -limit))) {
            // The walk goes on after this, so a candidate further out replaces this one. If no
            // object has room in the drag's direction, the outermost candidate reached gets the
            // elastic effect.
            obj_candidate = o;
            dir_candidate = LV_DIR_VER;
        }
        if((sl > 0 || sr > 0) && ((left_en && sum.x >= limit) || (right_en && sum.x <= -limit))) {
            obj_candidate = o;
            dir_candidate = LV_DIR_HOR;
        }
        // The candidate test above needed room on either side of the axis. From here a direction
        // counts only if content is hidden on that very side.
        if(st <= 0) up_en = false;
        if(sb <= 0) down_en = false;
        if(sl <= 0) left_en = false;
        if(sr <= 0) right_en = false;
        /* really scrollable in the drag's direction: this one */
        if((left_en && sum.x >= limit) || (right_en && sum.x <= -limit) || (up_en && sum.y >= limit) ||
           (down_en && sum.y <= -limit)) {
            indev->pointer.scroll_dir = hor_en ? LV_DIR_HOR : LV_DIR_VER;
            break;
        }
        if(!lv_obj_has_flag(o, LV_OBJ_FLAG_SCROLL_CHAIN_HOR) && hor_en) break;
        if(!lv_obj_has_flag(o, LV_OBJ_FLAG_SCROLL_CHAIN_VER) && ver_en) break;
        o = lv_obj_get_parent(o);
    }
    if(obj_candidate) {
        indev->pointer.scroll_dir = dir_candidate;
        indev->pointer.scroll_obj = obj_candidate;
        // The sum changes its meaning here: up to now it measured the finger's travel, from now on
        // the distance scrolled, which scroll_limit_diff compares with scroll_area.
        indev->pointer.scroll_sum.x = 0;
        indev->pointer.scroll_sum.y = 0;
    }
    return obj_candidate;
}

/* With LV_OBJ_FLAG_SCROLL_ONE the drag may reach only the neighbouring snap points. */
void init_scroll_limits(lv_indev_t * indev)
{
    // scroll_area holds bounds for scroll_sum, not screen coordinates. It must be set after
    // find_scroll_obj has chosen the object and cleared the sum, and before the first move is
    // clamped.
    lv_obj_t * obj = indev->pointer.scroll_obj;
    lv_area_t & a = indev->pointer.scroll_area;
    if(!lv_obj_has_flag(obj, LV_OBJ_FLAG_SCROLL_ONE)) {
        lv_area_set(&a, LV_COORD_MIN, LV_COORD_MIN, LV_COORD_MAX, LV_COORD_MAX);
    }
    else {
        snap_limits(obj, false, &a.y1, &a.y2);
        snap_limits(obj, true, &a.x1, &a.x2);
    }
    /* the edges stay reachable: snapping brings the content back anyway */
    if(a.x1 == 0) a.x1 = LV_COORD_MIN;
    // A limit of 0 means no further snap point was found on that side, so that side is opened
    // instead of blocking the drag.
    if(a.x2 == 0) a.x2 = LV_COORD_MAX;
    if(a.y1 == 0) a.y1 = LV_COORD_MIN;
    if(a.y2 == 0) a.y2 = LV_COORD_MAX;
}

// Trims a move so that scroll_sum plus the move stays within scroll_area. With x1 = -100 and a sum
// of -90, a move of -25 would reach -115 and is cut to -10. A null pointer skips that axis.
void scroll_limit_diff(lv_indev_t * indev, int32_t * diff_x, int32_t * diff_y)
{
    const lv_area_t & a = indev->pointer.scroll_area;
    const lv_point_t & sum = indev->pointer.scroll_sum;
    if(diff_y) {
        if(sum.y + *diff_y < a.y1) *diff_y = a.y1 - sum.y;
        if(sum.y + *diff_y > a.y2) *diff_y = a.y2 - sum.y;
    }
    if(diff_x) {
        if(sum.x + *diff_x < a.x1) *diff_x = a.x1 - sum.x;
        if(sum.x + *diff_x > a.x2) *diff_x = a.x2 - sum.x;
    }
}

/* The part of a move that goes over an edge: slowed down when elastic, else cut at the edge. */
int32_t elastic_diff(lv_obj_t * scroll_obj, int32_t diff, int32_t scroll_start, int32_t scroll_end, lv_dir_t dir)
{
    if(!lv_obj_has_flag(scroll_obj, LV_OBJ_FLAG_SCROLL_ELASTIC)) {
        // Without elasticity the move is cut to what is left: with 5 pixels hidden at the end, a
        // move of -8 becomes -5; with 3 hidden at the start, a move of 10 becomes 3.
        if(scroll_end + diff < 0) diff = -scroll_end;
        if(scroll_start - diff < 0) diff = scroll_start;
        return diff;
    }
    /* with snapping, the first and last items may rest scrolled in */
    lv_scroll_snap_t snap = dir == LV_DIR_HOR ? lv_obj_get_scroll_snap_x(scroll_obj) : lv_obj_get_scroll_snap_y(scroll_obj);
    // This is null when the throw animation runs outside a device read. Both points then stay 0,
    // the comparisons below are false, and a move over an edge is slowed.
    lv_obj_t * act_obj = lv_indev_get_active_obj();
    int32_t snap_point = 0;
    int32_t act_obj_point = 0;
    if(snap != LV_SCROLL_SNAP_NONE && act_obj) {
        bool hor = dir == LV_DIR_HOR;
        Span o = span(scroll_obj->coords, hor);
        Span c = span(act_obj->coords, hor);
        int32_t pad_start = hor ? lv_obj_get_style_pad_left(scroll_obj, 0) : lv_obj_get_style_pad_top(scroll_obj, 0);
        int32_t pad_end = hor ? lv_obj_get_style_pad_right(scroll_obj, 0) : lv_obj_get_style_pad_bottom(scroll_obj, 0);
        if(snap == LV_SCROLL_SNAP_CENTER) {
            snap_point = pad_start + ((o.hi - o.lo + 1) - pad_start - pad_end) / 2 + o.lo;
            act_obj_point = (c.hi - c.lo + 1) / 2 + c.lo;
        }
        else if(snap == LV_SCROLL_SNAP_START) {
            snap_point = o.lo + pad_start;
            act_obj_point = c.lo;
        }
        else {
            snap_point = o.hi - pad_end;
            act_obj_point = c.hi;
        }
    }
    // Adding half the divisor, away from zero, rounds to the nearest step in both directions: 10
    // gives 12 / 4 = 3 and -10 gives -3. A move of 1 gives 3 / 4 = 0, which lets a throw over an
    // edge die out.
    auto slowed = [](int32_t d) {
        if(d < 0) d -= kElasticSlowness / 2;
        if(d > 0) d += kElasticSlowness / 2;
        return d / kElasticSlowness;
    };
    // A negative value means the content is already pulled in past that edge. The position before
    // the move decides, so the step that crosses the edge still runs at full length and slowing
    // starts with the next one.
    if(scroll_end < 0) {
        // While the pressed item hasn't reached its snap position yet, the drag keeps full speed
        // even though the content is past its edge.
        if(snap != LV_SCROLL_SNAP_NONE && act_obj_point > snap_point) return diff;
        return slowed(diff);
    }
    if(scroll_start < 0) {
        if(snap != LV_SCROLL_SNAP_NONE && act_obj_point < snap_point) return diff;
        return slowed(diff);
    }
    return diff;
}

/* ---- the throw after the release, run by an animation ---- */

void throw_anim_reset(lv_anim_t * a)
{
    // Clearing scroll_throw_anim lets proc_release start a new throw, and the zero speed makes a
    // later call of the throw handler finish the scroll at once.
    lv_indev_t * indev = static_cast<lv_indev_t *>(a->var);
    indev->pointer.scroll_throw_vect.x = 0;
    indev->pointer.scroll_throw_vect.y = 0;
    indev->scroll_throw_anim = nullptr;
}

// The animation serves only as a clock: its value is ignored and each call runs one throw step.
void throw_anim_cb(void * var, int32_t v)
{
    (void)v;
    lv_indev_t * indev = static_cast<lv_indev_t *>(var);
    lv_indev_scroll_throw_handler(indev);
    if(indev->pointer.scroll_dir == LV_DIR_NONE || indev->pointer.scroll_obj == nullptr) {
        // The throw handler clears scroll_dir and scroll_obj when the scroll has ended. The
        // animation repeats without end, so it has to be deleted here.
        if(indev->scroll_throw_anim) lv_anim_delete(indev, throw_anim_cb);
    }
}

void throw_anim_start(lv_indev_t * indev)
{
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_var(&a, indev);
    // Neither the duration nor the value range limits the throw, because the animation repeats and
    // its value is unused. The throw ends when its speed reaches zero.
    lv_anim_set_duration(&a, 1024);
    lv_anim_set_values(&a, 0, 1024);
    lv_anim_set_exec_cb(&a, throw_anim_cb);
    lv_anim_set_completed_cb(&a, throw_anim_reset);
    lv_anim_set_deleted_cb(&a, throw_anim_reset);
    lv_anim_set_repeat_count(&a, LV_ANIM_REPEAT_INFINITE);
    indev->scroll_throw_anim = lv_anim_start(&a);
}

/* ---- focus and gesture ---- */

/* A click focuses the pressed object and defocuses the one pressed before. */
void click_focus(lv_indev_t * indev)
{
    // The object is copied first, because a handler can cause g_obj_act to change while the focus
    // events are being sent.
    lv_obj_t * act = g_obj_act;
    // Pressing an object that isn't click focusable leaves both the focus and last_pressed as they
    // are, so the focused object keeps its focus.
    if(!lv_obj_has_flag(act, LV_OBJ_FLAG_CLICK_FOCUSABLE)) return;
    lv_obj_t * last = indev->pointer.last_pressed;
    lv_group_t * g_act = lv_obj_get_group(act);
    lv_group_t * g_prev = last ? lv_obj_get_group(last) : nullptr;
    // Equal here means the same group or no group for both. In a shared group, the group moves its
    // own focus; without one, the events are sent by hand, and not at all when the same object is
    // pressed again.
    if(g_act == g_prev) {
        if(g_act) {
            lv_group_focus_obj(act);
            if(reset_check(indev)) return;
        }
        else if(last != act) {
            if(send(last, LV_EVENT_DEFOCUSED, indev) != LV_RESULT_OK || reset_check(indev)) return;
            if(send(act, LV_EVENT_FOCUSED, indev) != LV_RESULT_OK || reset_check(indev)) return;
        }
    }
    else {
        /* a previous object outside any group is defocused; one in another group only left */
        if(last) {
            if(g_prev == nullptr) {
                if(send(last, LV_EVENT_DEFOCUSED, indev) != LV_RESULT_OK || reset_check(indev)) return;
            }
            else {
                if(send(last, LV_EVENT_LEAVE, indev) != LV_RESULT_OK || reset_check(indev)) return;
            }
        }
        if(g_act) {
            lv_group_focus_obj(act);
            if(reset_check(indev)) return;
        }
        else {
            if(send(act, LV_EVENT_FOCUSED, indev) != LV_RESULT_OK || reset_check(indev)) return;
        }
    }
    // Reached only if no handler above reset the press or ended the sequence, so last_pressed is
    // never set to an object that such a handler deleted.
    indev->pointer.last_pressed = act;
}

void gesture_handler(lv_indev_t * indev)
{
    // A drag that became a scroll is never a gesture too, and each press sends at most one
    // gesture.
    if(indev->pointer.scroll_obj || indev->pointer.gesture_sent) return;
    // Objects with the bubble flag pass the gesture up, so the first one in the parent chain
    // without it receives the event. If all of them bubble, nothing is sent.
    lv_obj_t * g = indev->pointer.act_obj;
    while(g && lv_obj_has_flag(g, LV_OBJ_FLAG_GESTURE_BUBBLE)) g = lv_obj_get_parent(g);
    if(g == nullptr) return;
    lv_point_t v = indev->pointer.vect;
    // A slow read restarts the sum, so only a continuous swipe counts. With the defaults 3 and 50,
    // steps of 20 give 20, 40 and 60, and the third sends the gesture; a step of 2 in between
    // would restart the sum at 2.
    if(LV_ABS(v.x) < indev->gesture_min_velocity && LV_ABS(v.y) < indev->gesture_min_velocity) {
        indev->pointer.gesture_sum.x = 0;
        indev->pointer.gesture_sum.y = 0;
    }
    indev->pointer.gesture_sum.x += v.x;
    indev->pointer.gesture_sum.y += v.y;
    lv_point_t s = indev->pointer.gesture_sum;
    if(LV_ABS(s.x) > indev->gesture_limit || LV_ABS(s.y) > indev->gesture_limit) {
        indev->pointer.gesture_sent = 1;
        // The larger total decides the direction, and equal totals count as vertical.
        if(LV_ABS(s.x) > LV_ABS(s.y)) indev->pointer.gesture_dir = s.x > 0 ? LV_DIR_RIGHT : LV_DIR_LEFT;
        else indev->pointer.gesture_dir = s.y > 0 ? LV_DIR_BOTTOM : LV_DIR_TOP;
        if(send(g, LV_EVENT_GESTURE, indev) != LV_RESULT_OK) return;
        reset_check(indev);
    }
}

/* ---- press and release ---- */

void proc_press(lv_indev_t * indev)
{
    // Runs for each read in the pressed state, so it handles both the first touch and every later
    // move of the same press.
    g_obj_act = indev->pointer.act_obj;
    // Until the release nothing is sent and no new object is searched for. act_obj is kept so that
    // proc_release can send it LV_EVENT_PRESS_LOST.
    if(indev->wait_until_release) return;
    lv_display_t * disp = indev->disp;
    bool new_obj_searched = false;
    /* the object under the point in the last layout; a pressed one keeps the press unless it lets go */
    if(g_obj_act == nullptr) {
        g_obj_act = search_display(disp, &indev->pointer.act_point);
        new_obj_searched = true;
    }
    else if(indev->pointer.scroll_obj == nullptr && !lv_obj_has_flag(g_obj_act, LV_OBJ_FLAG_PRESS_LOCK)) {
        // Without the press lock the search is repeated on each read, so a finger sliding off one
        // object presses the next. During a scroll this is skipped, or the moving content would
        // keep changing the pressed object.
        g_obj_act = search_display(disp, &indev->pointer.act_point);
        new_obj_searched = true;
    }
    /* a new press stops a throw */
    if(new_obj_searched && indev->pointer.scroll_obj) {
        // No pressed object but a scroll object still set means a throw is running: proc_release
        // clears act_obj and leaves scroll_obj for the animation.
        if(indev->scroll_throw_anim) {
            lv_anim_delete(indev, throw_anim_cb);
            indev->scroll_throw_anim = nullptr;
        }
        // Deleting the animation has zeroed the throw speed, so this call goes on to the final
        // part: it brings back content over an edge, sends LV_EVENT_SCROLL_END and clears
        // scroll_obj for the new press.
        lv_indev_scroll_throw_handler(indev);
        if(reset_check(indev)) return;
    }
    if(g_obj_act != indev->pointer.act_obj) {
        // Moving last_point to the current point makes the first move of the new press zero;
        // otherwise the distance from an earlier touch would count as a drag.
        indev->pointer.last_point = indev->pointer.act_point;
        /* the object left under the pointer loses the press */
        if(indev->pointer.act_obj) {
            lv_obj_t * old = indev->pointer.act_obj;
            // The new target is kept in a local and put back after the event, since handlers can
            // run code that changes g_obj_act.
            lv_obj_t * now = g_obj_act;
            send(old, LV_EVENT_PRESS_LOST, indev);
            if(reset_check(indev)) return;
            g_obj_act = now;
        }
        indev->pointer.act_obj = g_obj_act;
        indev->pointer.last_obj = g_obj_act;
        if(g_obj_act) {
            // All press state starts afresh before LV_EVENT_PRESSED is sent, so its handlers see
            // no long press, scroll or gesture of the previous press.
            indev->pr_timestamp = lv_tick_get();
            indev->long_pr_sent = 0;
            indev->pointer.scroll_sum.x = indev->pointer.scroll_sum.y = 0;
            indev->pointer.scroll_dir = LV_DIR_NONE;
            indev->pointer.gesture_dir = LV_DIR_NONE;
            indev->pointer.gesture_sent = 0;
            indev->pointer.gesture_sum.x = indev->pointer.gesture_sum.y = 0;
            indev->pointer.press_moved = 0;
            indev->pointer.vect.x = indev->pointer.vect.y = 0;
            send(g_obj_act, LV_EVENT_PRESSED, indev);
            if(reset_check(indev)) return;
            // The handler may have called lv_indev_wait_release; the press then must not move the
            // focus either.
            if(indev->wait_until_release) return;
            click_focus(indev);
            if(reset_check(indev)) return;
        }
    }
    /* the move since the last read, and the throw speed as a running average */
    indev->pointer.vect.x = indev->pointer.act_point.x - indev->pointer.last_point.x;
    indev->pointer.vect.y = indev->pointer.act_point.y - indev->pointer.last_point.y;
    // Each read counts for half, so the latest moves dominate: from 0, three moves of 8 give 4, 6
    // and 7. A finger that rests before lifting lets the speed fall to 0, and no throw follows.
    indev->pointer.scroll_throw_vect.x = (indev->pointer.scroll_throw_vect.x + indev->pointer.vect.x) / 2;
    indev->pointer.scroll_throw_vect.y = (indev->pointer.scroll_throw_vect.y + indev->pointer.vect.y) / 2;
    // The throw handler changes scroll_throw_vect as it goes. This copy keeps the speed of the
    // last pressed read for lv_indev_scroll_throw_predict.
    indev->pointer.scroll_throw_vect_ori = indev->pointer.scroll_throw_vect;
    // This compares the move of a single read, not the total, so a slow drag in small steps
    // doesn't set press_moved.
    if(LV_ABS(indev->pointer.vect.x) > indev->scroll_limit || LV_ABS(indev->pointer.vect.y) > indev->scroll_limit) {
        indev->pointer.press_moved = 1;
    }
    if(g_obj_act == nullptr) return;
    send(g_obj_act, LV_EVENT_PRESSING, indev);
    if(reset_check(indev) || indev->wait_until_release) return;
    // Scrolling must come before the gesture and long press checks, as both are skipped once
    // scroll_obj is set.
    lv_indev_scroll_handler(indev);
    if(reset_check(indev)) return;
    gesture_handler(indev);
    if(reset_check(indev)) return;
    if(indev->pointer.scroll_obj == nullptr && indev->long_pr_sent == 0) {
        if(lv_tick_elaps(indev->pr_timestamp) > indev->long_press_time) {
            send(g_obj_act, LV_EVENT_LONG_PRESSED, indev);
            if(reset_check(indev)) return;
            // Set after the event, together with the time from which the repeats are counted, so
            // the first repeat comes a full repeat interval later.
            indev->long_pr_sent = 1;
            indev->longpr_rep_timestamp = lv_tick_get();
        }
    }
    if(indev->pointer.scroll_obj == nullptr && indev->long_pr_sent == 1) {
        if(lv_tick_elaps(indev->longpr_rep_timestamp) > indev->long_press_repeat_time) {
            send(g_obj_act, LV_EVENT_LONG_PRESSED_REPEAT, indev);
            if(reset_check(indev)) return;
            indev->longpr_rep_timestamp = lv_tick_get();
        }
    }
}

void proc_release(lv_indev_t * indev)
{
    if(indev->wait_until_release) {
        // A press that was waited out ends with LV_EVENT_PRESS_LOST instead of released and
        // clicked. act_obj is cleared below, so the rest of the method sends nothing more.
        send(indev->pointer.act_obj, LV_EVENT_PRESS_LOST, indev);
        if(reset_check(indev)) {
            indev->wait_until_release = 0;
            return;
        }
        indev->pointer.act_obj = nullptr;
        indev->pointer.last_obj = nullptr;
        indev->pr_timestamp = 0;
        indev->longpr_rep_timestamp = 0;
        indev->wait_until_release = 0;
    }
    g_obj_act = indev->pointer.act_obj;
    // Taken before the events, to tell a click from the end of a scroll.
    lv_obj_t * scroll_obj = indev->pointer.scroll_obj;
    if(g_obj_act) {
        send(g_obj_act, LV_EVENT_RELEASED, indev);
        if(reset_check(indev)) return;
        if(scroll_obj == nullptr) {
            // A long press suppresses only LV_EVENT_SHORT_CLICKED; LV_EVENT_CLICKED follows any
            // release without a scroll.
            if(indev->long_pr_sent == 0) {
                send(g_obj_act, LV_EVENT_SHORT_CLICKED, indev);
                if(reset_check(indev)) return;
            }
            send(g_obj_act, LV_EVENT_CLICKED, indev);
            if(reset_check(indev)) return;
        }
        else {
            send(scroll_obj, LV_EVENT_SCROLL_THROW_BEGIN, indev);
            if(reset_check(indev)) return;
        }
        indev->pointer.act_obj = nullptr;
        indev->pr_timestamp = 0;
        indev->longpr_rep_timestamp = 0;
    }
    // This method runs on every released read, also while a throw is in progress, so a second
    // animation must not be started. scroll_obj becomes null when the throw ends.
    if(scroll_obj && indev->scroll_throw_anim == nullptr) throw_anim_start(indev);
}

void read_one(lv_indev_t * indev, lv_indev_data_t * data)
{
    memset(data, 0, sizeof(*data));
    // The previous state and point are filled in first, so a callback that writes nothing reports
    // an unchanged device.
    data->state = indev->state;
    data->point = indev->pointer.last_raw_point;
    if(indev->read_cb) indev->read_cb(indev, data);
}

void process_pointer(lv_indev_t * indev, lv_indev_data_t * data)
{
    indev->pointer.last_raw_point = data->point;
    indev->pointer.act_point = data->point;
    if(indev->state == LV_INDEV_STATE_PRESSED) proc_press(indev);
    else proc_release(indev);
    // Updated after the handlers ran, so that the next read measures its move from this one.
    indev->pointer.last_point = indev->pointer.act_point;
}
} // namespace

void lv_indev_scroll_handler(lv_indev_t * indev)
{
    if(indev->pointer.vect.x == 0 && indev->pointer.vect.y == 0) return;
    lv_obj_t * scroll_obj = indev->pointer.scroll_obj;
    if(scroll_obj == nullptr) {
        scroll_obj = find_scroll_obj(indev);
        if(scroll_obj == nullptr) return;
        init_scroll_limits(indev);
        // The limits are set before this event, and scroll_obj is already known to the handlers.
        lv_obj_send_event(scroll_obj, LV_EVENT_SCROLL_BEGIN, nullptr);
        // The request stays pending here; the caller's reset_check clears the press.
        if(indev->reset_query) return;
    }
    // A scroll stays on the axis chosen at its start, so one of the two moves always remains 0.
    int32_t diff_x = 0, diff_y = 0;
    if(indev->pointer.scroll_dir == LV_DIR_HOR) {
        int32_t sr = lv_obj_get_scroll_right(scroll_obj), sl = lv_obj_get_scroll_left(scroll_obj);
        diff_x = elastic_diff(scroll_obj, indev->pointer.vect.x, sl, sr, LV_DIR_HOR);
    }
    else {
        int32_t st = lv_obj_get_scroll_top(scroll_obj), sb = lv_obj_get_scroll_bottom(scroll_obj);
        diff_y = elastic_diff(scroll_obj, indev->pointer.vect.y, st, sb, LV_DIR_VER);
    }
    lv_dir_t dir = lv_obj_get_scroll_dir(scroll_obj);
    // A positive move uncovers content on the left or top, a negative one on the right or bottom.
    // A direction the object doesn't allow is dropped even if elasticity would permit it.
    if((dir & LV_DIR_LEFT) == 0 && diff_x > 0) diff_x = 0;
    if((dir & LV_DIR_RIGHT) == 0 && diff_x < 0) diff_x = 0;
    if((dir & LV_DIR_TOP) == 0 && diff_y > 0) diff_y = 0;
    if((dir & LV_DIR_BOTTOM) == 0 && diff_y < 0) diff_y = 0;
    // The limits come after slowing and direction checks, because scroll_sum counts the distance
    // passed to the object, not the finger's.
    scroll_limit_diff(indev, &diff_x, &diff_y);
    lv_obj_scroll_by_raw(scroll_obj, diff_x, diff_y);
    if(indev->reset_query) return;
    indev->pointer.scroll_sum.x += diff_x;
    indev->pointer.scroll_sum.y += diff_y;
}

void lv_indev_scroll_throw_handler(lv_indev_t * indev)
{
    lv_obj_t * scroll_obj = indev->pointer.scroll_obj;
    if(scroll_obj == nullptr || indev->pointer.scroll_dir == LV_DIR_NONE) return;
    int32_t scroll_throw = indev->scroll_throw;
    lv_point_t & tv = indev->pointer.scroll_throw_vect;
    // Without momentum the speed is zero from the first step, so an object without snapping goes
    // straight to the final part below.
    if(!lv_obj_has_flag(scroll_obj, LV_OBJ_FLAG_SCROLL_MOMENTUM)) tv.x = tv.y = 0;
    lv_scroll_snap_t align_x = lv_obj_get_scroll_snap_x(scroll_obj);
    lv_scroll_snap_t align_y = lv_obj_get_scroll_snap_y(scroll_obj);
    if(indev->pointer.scroll_dir == LV_DIR_VER) {
        tv.x = 0;
        if(align_y == LV_SCROLL_SNAP_NONE) {
            /* slow down, and more so over an edge */
            tv.y = tv.y * (100 - scroll_throw) / 100;
            int32_t sb = lv_obj_get_scroll_bottom(scroll_obj), st = lv_obj_get_scroll_top(scroll_obj);
            tv.y = elastic_diff(scroll_obj, tv.y, st, sb, LV_DIR_VER);
            lv_obj_scroll_by_raw(scroll_obj, 0, tv.y);
            if(indev->reset_query) return;
        }
        else {
            /* to the snap point nearest to where the throw would end */
            int32_t diff_y = lv_indev_scroll_throw_predict(indev, LV_DIR_VER);
            // The prediction works from scroll_throw_vect_ori, so the speed can be zeroed here.
            // That makes this the only throw step: the animated scroll below does the rest.
            tv.y = 0;
            scroll_limit_diff(indev, nullptr, &diff_y);
            int32_t y = find_snap_point(scroll_obj, false, LV_COORD_MIN, LV_COORD_MAX, diff_y);
            // The predicted distance and the snap correction are added: if the throw would cover
            // 80 and the nearest child then lies 20 past its position, the content scrolls 60.
            lv_obj_scroll_by(scroll_obj, 0, diff_y + y, LV_ANIM_ON);
            if(indev->reset_query) return;
        }
    }
    else if(indev->pointer.scroll_dir == LV_DIR_HOR) {
        tv.y = 0;
        if(align_x == LV_SCROLL_SNAP_NONE) {
            // Integer division rounds toward zero, which makes the speed run out: with
            // scroll_throw at 10, a speed of 20 becomes 18, 16, 14 and so on, and 1 becomes 0.
            tv.x = tv.x * (100 - scroll_throw) / 100;
            int32_t sl = lv_obj_get_scroll_left(scroll_obj), sr = lv_obj_get_scroll_right(scroll_obj);
            tv.x = elastic_diff(scroll_obj, tv.x, sl, sr, LV_DIR_HOR);
            lv_obj_scroll_by_raw(scroll_obj, tv.x, 0);
            if(indev->reset_query) return;
        }
        else {
            int32_t diff_x = lv_indev_scroll_throw_predict(indev, LV_DIR_HOR);
            tv.x = 0;
            scroll_limit_diff(indev, &diff_x, nullptr);
            int32_t x = find_snap_point(scroll_obj, true, LV_COORD_MIN, LV_COORD_MAX, diff_x);
            lv_obj_scroll_by(scroll_obj, x + diff_x, 0, LV_ANIM_ON);
            if(indev->reset_query) return;
        }
    }
    // Speed is left, so scroll_obj stays set and the animation calls this again for the next step.
    if(tv.x != 0 || tv.y != 0) return;
    /* the throw is over: bring back content scrolled over an edge */
    if(align_y == LV_SCROLL_SNAP_NONE) {
        int32_t st = lv_obj_get_scroll_top(scroll_obj), sb = lv_obj_get_scroll_bottom(scroll_obj);
        // An axis with nothing hidden on either side has no room to scroll and is left alone.
        if(st > 0 || sb > 0) {
            // A negative value is how far the content was pulled in past that edge: st = -15
            // scrolls by -15, back up, and sb = -15 scrolls by 15, back down.
            if(st < 0) lv_obj_scroll_by(scroll_obj, 0, st, LV_ANIM_ON);
            else if(sb < 0) lv_obj_scroll_by(scroll_obj, 0, -sb, LV_ANIM_ON);
            if(indev->reset_query) return;
        }
    }
    if(align_x == LV_SCROLL_SNAP_NONE) {
        int32_t sl = lv_obj_get_scroll_left(scroll_obj), sr = lv_obj_get_scroll_right(scroll_obj);
        if(sl > 0 || sr > 0) {
            if(sl < 0) lv_obj_scroll_by(scroll_obj, sl, 0, LV_ANIM_ON);
            else if(sr < 0) lv_obj_scroll_by(scroll_obj, -sr, 0, LV_ANIM_ON);
            if(indev->reset_query) return;
        }
    }
    lv_obj_send_event(scroll_obj, LV_EVENT_SCROLL_END, indev);
    if(indev->reset_query) return;
    // Cleared after the event, so its handlers can still ask for the scroll object. These two
    // fields also tell throw_anim_cb to delete the animation.
    indev->pointer.scroll_dir = LV_DIR_NONE;
    indev->pointer.scroll_obj = nullptr;
}

int32_t lv_indev_scroll_throw_predict(lv_indev_t * indev, lv_dir_t dir)
{
    if(indev == nullptr) return 0;
    int32_t v;
    if(dir == LV_DIR_VER) v = indev->pointer.scroll_throw_vect_ori.y;
    else if(dir == LV_DIR_HOR) v = indev->pointer.scroll_throw_vect_ori.x;
    else return 0;
    // Adds up the steps a throw would make, without edges or slowing over them. With scroll_throw
    // at 10, a speed of 5 gives 5 + 4 + 3 + 2 + 1 = 15.
    int32_t sum = 0;
    while(v) {
        sum += v;
        v = v * (100 - indev->scroll_throw) / 100;
    }
    return sum;
}

void lv_indev_scroll_get_snap_dist(lv_obj_t * obj, lv_point_t * p)
{
    // Only children whose snap point lies within the object's own area count. An axis without
    // snapping, or without such a child, gives 0.
    p->x = find_snap_point(obj, true, obj->coords.x1, obj->coords.x2, 0);
    p->y = find_snap_point(obj, false, obj->coords.y1, obj->coords.y2, 0);
}

void lv_indev_core_deinit(void)
{
    while(g_head) lv_indev_delete(g_head);
    g_active = nullptr;
}

void lv_indev_forget_obj(lv_obj_t * obj, bool deleted)
{
    // True for the object itself and for anything inside it, so losing a parent also ends a press
    // on its child. A null pointer is never within.
    auto within = [obj](lv_obj_t * o) {
        for(; o; o = o->parent)
            if(o == obj) return true;
        return false;
    };
    for(lv_indev_t * i = g_head; i; i = i->next) {
        // Checked apart from the press, because the object focused by an earlier click can go away
        // without disturbing a press elsewhere.
        if(within(i->pointer.last_pressed)) i->pointer.last_pressed = nullptr;
        if(within(i->pointer.act_obj) || within(i->pointer.last_obj) || within(i->pointer.scroll_obj)) {
            /* The press goes with the object: forget it now, or when the
             * device's own processing returns. A finger still down on a
             * deleted object presses nothing more until it is lifted, so
             * that what comes under it is not pressed by accident. */
            if(deleted && i->state != LV_INDEV_STATE_RELEASED &&
               (i->type == LV_INDEV_TYPE_POINTER || i->type == LV_INDEV_TYPE_BUTTON))
                i->wait_until_release = 1;
            // The pointers are dropped at once, even in the middle of a read, so that no later
            // step reaches the object. The remaining press state is cleared by the reset.
            i->pointer.act_obj = nullptr;
            i->pointer.last_obj = nullptr;
            i->pointer.scroll_obj = nullptr;
            i->reset_query = 1;
            // For the device being processed, the request is left pending so that its next
            // reset_check returns true and unwinds the processing. Other devices have no such call
            // running and are reset right here.
            if(g_active == i) g_obj_act = nullptr;
            else reset_query_handler(i);
        }
    }
}

lv_indev_t * lv_indev_create(void)
{
    lv_indev_t * i = static_cast<lv_indev_t *>(lv_malloc_zeroed(sizeof(lv_indev_t)));
    LV_ASSERT_MALLOC(i);
    if(i == nullptr) return nullptr;
    i->type = LV_INDEV_TYPE_NONE;
    i->mode = LV_INDEV_MODE_TIMER;
    i->enabled = 1;
    // May be null when no display exists yet. lv_indev_read then does nothing until
    // lv_indev_set_display is called.
    i->disp = lv_display_get_default();
    i->scroll_limit = 10;
    i->scroll_throw = 10;
    i->gesture_min_velocity = 3;
    i->gesture_limit = 50;
    i->long_press_time = 400;
    i->long_press_repeat_time = 100;
    i->read_timer = lv_timer_create(lv_indev_read_timer_cb, LV_DEF_REFR_PERIOD, i);
    // Walking the links rather than the nodes lets the same code append to an empty list and to a
    // filled one.
    lv_indev_t ** tail = &g_head;
    while(*tail) tail = &(*tail)->next;
    *tail = i;
    return i;
}

void lv_indev_delete(lv_indev_t * indev)
{
    if(indev == nullptr) return;
    // Listeners are told while the device is still complete and in the list; only then are its
    // timer, its event list and its memory released. user_data and driver_data are not freed here.
    lv_event_t e;
    memset(&e, 0, sizeof(e));
    e.code = LV_EVENT_DELETE;
    e.current_target = indev;
    e.original_target = indev;
    lv_event_send(&indev->event_list, &e, false);
    lv_timer_delete(indev->read_timer);
    lv_event_remove_all(&indev->event_list);
    lv_indev_t ** pp = &g_head;
    while(*pp && *pp != indev) pp = &(*pp)->next;
    if(*pp) *pp = indev->next;
    if(g_active == indev) g_active = nullptr;
    lv_free(indev);
}

// Null asks for the first device, and the last one gives null, so a loop can start from null and
// run until it gets null again.
lv_indev_t * lv_indev_get_next(lv_indev_t * indev) { return indev ? indev->next : g_head; }

void lv_indev_read(lv_indev_t * indev)
{
    if(indev == nullptr) return;
    g_active = indev;
    if(indev->disp == nullptr) return;
    // Carries out a reset that was asked for since the last read, before new input is taken.
    reset_query_handler(indev);
    if(!indev->enabled) return;
    /* no input while a screen load animation runs */
    if(indev->disp->prev_scr != nullptr) return;
    lv_indev_data_t data;
    int guard = 0;
    bool again;
    do {
        read_one(indev, &data);
        // A driver with several buffered samples sets continue_reading to be called again at once.
        // In event mode one call takes one sample.
        again = indev->mode != LV_INDEV_MODE_EVENT && data.continue_reading;
        // The read callback may itself have asked for a reset, which must take effect before its
        // sample is processed.
        reset_query_handler(indev);
        g_obj_act = nullptr;
        // Set before the processing, because process_pointer chooses between press and release by
        // this field.
        indev->state = data.state;
        if(indev->state == LV_INDEV_STATE_PRESSED) lv_display_trigger_activity(indev->disp);
        // Other device types only have their state updated here; the press, scroll and click logic
        // is for pointers.
        if(indev->type == LV_INDEV_TYPE_POINTER) process_pointer(indev, &data);
        if(g_active == nullptr) break; /* deleted meanwhile */
        reset_query_handler(indev);
        // Checked after the current sample is done, so a stop drops the further samples of this
        // call but not the one in hand.
        if(indev->stop_processing_query) {
            indev->stop_processing_query = 0;
            break;
        }
    } while(again && ++guard < 64);
    g_active = nullptr;
    g_obj_act = nullptr;
}

void lv_indev_read_timer_cb(lv_timer_t * timer)
{
    lv_indev_read(static_cast<lv_indev_t *>(lv_timer_get_user_data(timer)));
}

// A null device means all of them. A disabled device isn't read, so its state stays as it was
// until it is enabled again.
void lv_indev_enable(lv_indev_t * indev, bool enable)
{
    for(lv_indev_t * i = g_head; i; i = i->next)
        if(indev == nullptr || i == indev) i->enabled = enable ? 1 : 0;
}

lv_indev_t * lv_indev_active(void) { return g_active; }
void lv_indev_set_type(lv_indev_t * indev, lv_indev_type_t t) { indev->type = t; }
void lv_indev_set_read_cb(lv_indev_t * indev, lv_indev_read_cb_t read_cb) { indev->read_cb = read_cb; }
void lv_indev_set_user_data(lv_indev_t * indev, void * user_data) { indev->user_data = user_data; }
void lv_indev_set_driver_data(lv_indev_t * indev, void * driver_data) { indev->driver_data = driver_data; }
lv_indev_read_cb_t lv_indev_get_read_cb(lv_indev_t * indev) { return indev->read_cb; }
lv_indev_type_t lv_indev_get_type(const lv_indev_t * indev) { return indev ? indev->type : LV_INDEV_TYPE_NONE; }
lv_indev_state_t lv_indev_get_state(const lv_indev_t * indev) { return indev->state; }
lv_group_t * lv_indev_get_group(const lv_indev_t * indev) { return indev->group; }
void lv_indev_set_group(lv_indev_t * indev, lv_group_t * group) { indev->group = group; }
void lv_indev_set_display(lv_indev_t * indev, lv_display_t * disp) { indev->disp = disp; }
lv_display_t * lv_indev_get_display(const lv_indev_t * indev) { return indev->disp; }
void * lv_indev_get_user_data(const lv_indev_t * indev) { return indev->user_data; }
void * lv_indev_get_driver_data(const lv_indev_t * indev) { return indev->driver_data; }
void lv_indev_set_long_press_time(lv_indev_t * indev, uint16_t t) { indev->long_press_time = t; }
void lv_indev_set_scroll_limit(lv_indev_t * indev, uint8_t v) { indev->scroll_limit = v; }
// The percentage of speed lost with each throw step; a higher value gives a shorter throw.
void lv_indev_set_scroll_throw(lv_indev_t * indev, uint8_t v) { indev->scroll_throw = v; }
void lv_indev_set_mode(lv_indev_t * indev, lv_indev_mode_t mode)
{
    indev->mode = mode;
    // In event mode the timer no longer drives the device, so the application has to call
    // lv_indev_read itself.
    if(mode == LV_INDEV_MODE_EVENT) lv_timer_pause(indev->read_timer);
    else lv_timer_resume(indev->read_timer);
}
lv_indev_mode_t lv_indev_get_mode(lv_indev_t * indev) { return indev->mode; }

// A null device resets all of them. With an object given, only pointers to that object are dropped
// at once; the rest of the press goes when the pending reset is carried out.
void lv_indev_reset(lv_indev_t * indev, lv_obj_t * obj)
{
    for(lv_indev_t * i = g_head; i; i = i->next) {
        if(indev && i != indev) continue;
        i->reset_query = 1;
        if(g_active == i) g_obj_act = nullptr;
        // Must be done here, because reset_query_handler doesn't touch last_pressed.
        if(obj == nullptr || i->pointer.last_pressed == obj) i->pointer.last_pressed = nullptr;
        if(obj == nullptr || i->pointer.act_obj == obj) i->pointer.act_obj = nullptr;
        if(obj == nullptr || i->pointer.last_obj == obj) i->pointer.last_obj = nullptr;
    }
    if(indev == nullptr) g_obj_act = nullptr;
}

void lv_indev_stop_processing(lv_indev_t * indev) { indev->stop_processing_query = 1; }

void lv_indev_reset_long_press(lv_indev_t * indev)
{
    // The press itself goes on, timed as if it had just begun: a finger held on gets another long
    // press later, and a release before that counts as a short click again.
    indev->long_pr_sent = 0;
    indev->longpr_rep_timestamp = lv_tick_get();
    indev->pr_timestamp = lv_tick_get();
}

void lv_indev_set_cursor(lv_indev_t * indev, lv_obj_t * cur_obj)
{
    (void)indev;
    (void)cur_obj;
}

void lv_indev_get_point(const lv_indev_t * indev, lv_point_t * point)
{
    if(indev == nullptr) {
        point->x = point->y = -1;
        return;
    }
    *point = indev->pointer.act_point;
}

lv_dir_t lv_indev_get_gesture_dir(const lv_indev_t * indev) { return indev ? indev->pointer.gesture_dir : LV_DIR_NONE; }
uint32_t lv_indev_get_key(const lv_indev_t * indev) { (void)indev; return 0; }
lv_dir_t lv_indev_get_scroll_dir(const lv_indev_t * indev) { return indev ? indev->pointer.scroll_dir : LV_DIR_NONE; }
lv_obj_t * lv_indev_get_scroll_obj(const lv_indev_t * indev) { return indev ? indev->pointer.scroll_obj : nullptr; }

void lv_indev_get_vect(const lv_indev_t * indev, lv_point_t * point)
{
    if(indev == nullptr) {
        point->x = point->y = 0;
        return;
    }
    *point = indev->pointer.vect;
}

// For a handler that wants to swallow the rest of a press: the following reads send nothing, and
// the release gives LV_EVENT_PRESS_LOST instead of a click.
void lv_indev_wait_release(lv_indev_t * indev)
{
    if(indev) indev->wait_until_release = 1;
}

// Set only while a device is being read; lv_indev_read clears it at the end, so timers and
// animations get null.
lv_obj_t * lv_indev_get_active_obj(void) { return g_obj_act; }
lv_timer_t * lv_indev_get_read_timer(lv_indev_t * indev) { return indev->read_timer; }
bool lv_indev_get_press_moved(const lv_indev_t * indev) { return indev->pointer.press_moved; }

lv_obj_t * lv_indev_search_obj(lv_obj_t * obj, lv_point_t * point)
{
    // A hidden object hides its whole subtree from the search.
    if(obj == nullptr || lv_obj_has_flag(obj, LV_OBJ_FLAG_HIDDEN)) return nullptr;
    lv_area_t a;
    lv_obj_get_click_area(obj, &a);
    bool on = lv_area_is_point_on(&a, point, 0);
    // Children may reach outside their parent, but they are searched there only if the parent lets
    // its overflow show.
    if(!on && !lv_obj_has_flag(obj, LV_OBJ_FLAG_OVERFLOW_VISIBLE)) return nullptr;
    // Later children are drawn over earlier ones, so going backwards finds the one on top.
    for(int32_t i = static_cast<int32_t>(lv_obj_get_child_count(obj)) - 1; i >= 0; i--) {
        lv_obj_t * found = lv_indev_search_obj(lv_obj_get_child(obj, i), point);
        if(found) return found;
    }
    // The object itself comes after its children, so the deepest match wins. The hit test can
    // still refuse a point inside the click area.
    if(on && lv_obj_hit_test(obj, point)) return obj;
    return nullptr;
}

void lv_indev_add_event_cb(lv_indev_t * indev, lv_event_cb_t event_cb, lv_event_code_t filter, void * user_data)
{
    // These listeners are called by send() after the object's own handlers, and by lv_indev_delete
    // with LV_EVENT_DELETE.
    lv_event_add(&indev->event_list, event_cb, filter, user_data);
}
