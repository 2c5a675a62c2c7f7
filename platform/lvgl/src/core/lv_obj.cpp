/**
 * @file lv_obj.cpp
 * Object classes, creation, deletion, the tree, flags, states, styles and events.
 */
#include "../lv_internal.h"

#include <string.h>

// Implements the object tree that widgets are built on, together with object lifetime, event
// dispatch and style lookup. An object is made in two steps: lv_obj_class_create_obj allocates and
// links it, then lv_obj_class_init_obj applies the theme, runs the constructors and sends the
// first events. Events pass through early callbacks, the class handlers and the remaining
// callbacks, and may then climb to the parent. A change of state or style leads to
// lv_obj_refresh_style, which redraws, marks the layout dirty and informs the children. Resolved
// style values are kept in a table shared by all objects, and changes that could alter them must
// call lv_style_resolved_forget. Deletion runs the other way round from creation and marks running
// events so that dispatch stops touching the freed object.
#define MY_CLASS (&lv_obj_class)

static bool obj_alive(const lv_obj_t * obj);

static void lv_obj_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_obj_destructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_obj_event(const lv_obj_class_t * class_p, lv_event_t * e);

// Root of the class chain: its null base_class is what ends the walks up the hierarchy. The
// editable and group settings are explicit FALSE values rather than INHERIT, so those lookups find
// an answer here at the latest.
const lv_obj_class_t lv_obj_class = {
    nullptr,            /* base_class */
    lv_obj_constructor, /* constructor_cb */
    lv_obj_destructor,  /* destructor_cb */
    lv_obj_event,       /* event_cb */
    nullptr,            /* user_data */
    "obj",              /* name */
    LV_DPI_DEF,         /* width_def */
    LV_DPI_DEF,         /* height_def */
    LV_OBJ_CLASS_EDITABLE_FALSE,
    LV_OBJ_CLASS_GROUP_DEF_FALSE,
    sizeof(lv_obj_t),
    LV_OBJ_CLASS_THEME_INHERITABLE_TRUE,
};

namespace {
// While false, lv_obj_refresh_style and lv_obj_report_style_change return at once. It applies to
// all objects, not only to the one being built.
bool g_style_refresh = true;

// A class with instance_size 0 takes the size of its nearest base that states one, so a class that
// adds no fields can leave it out.
uint32_t instance_size(const lv_obj_class_t * c)
{
    while(c && c->instance_size == 0) c = c->base_class;
    return c ? c->instance_size : sizeof(lv_obj_t);
}

// Recursion runs the root constructor first, so a derived constructor finds the base fields set
// and may override them. lv_obj_destruct goes in the opposite order.
void construct(const lv_obj_class_t * c, lv_obj_t * obj)
{
    if(c->base_class) construct(c->base_class, obj);
    if(c->constructor_cb) c->constructor_cb(c, obj);
}

// Appends, so a new child gets the highest index. The array grows by one slot each time and may
// move, so a pointer to the children array must not be kept across this call.
void children_add(lv_obj_t * parent, lv_obj_t * obj)
{
    lv_obj_allocate_spec_attr(parent);
    lv_obj_spec_attr_t * s = parent->spec_attr;
    void * n = lv_realloc(s->children, (s->child_cnt + 1u) * sizeof(lv_obj_t *));
    LV_ASSERT_MALLOC(n);
    s->children = static_cast<lv_obj_t **>(n);
    s->children[s->child_cnt++] = obj;
}

// Closes the gap so that the order of the others is kept: removing B from A B C D moves two
// pointers and leaves A C D. An object that is not in the list changes nothing.
void children_remove(lv_obj_t * parent, lv_obj_t * obj)
{
    lv_obj_spec_attr_t * s = parent->spec_attr;
    if(s == nullptr) return;
    for(uint32_t i = 0; i < s->child_cnt; i++) {
        if(s->children[i] == obj) {
            memmove(&s->children[i], &s->children[i + 1], (s->child_cnt - i - 1) * sizeof(lv_obj_t *));
            s->child_cnt--;
            break;
        }
    }
    // With no child left the array is freed and the pointer cleared, so that the next children_add
    // starts again from a null pointer.
    if(s->child_cnt == 0) {
        lv_free(s->children);
        s->children = nullptr;
    }
}

// Drawing, geometry and lifecycle events concern one object only, and their parameters describe
// that object, so they stop here whatever the flags say. Other codes climb if the current target
// has the bubble flag and a parent.
bool event_is_bubbled(lv_event_t * e)
{
    switch(e->code) {
        case LV_EVENT_HIT_TEST:
        case LV_EVENT_COVER_CHECK:
        case LV_EVENT_REFR_EXT_DRAW_SIZE:
        case LV_EVENT_DRAW_MAIN_BEGIN:
        case LV_EVENT_DRAW_MAIN:
        case LV_EVENT_DRAW_MAIN_END:
        case LV_EVENT_DRAW_POST_BEGIN:
        case LV_EVENT_DRAW_POST:
        case LV_EVENT_DRAW_POST_END:
        case LV_EVENT_DRAW_TASK_ADDED:
        case LV_EVENT_REFRESH:
        case LV_EVENT_DELETE:
        case LV_EVENT_CHILD_CREATED:
        case LV_EVENT_CHILD_DELETED:
        case LV_EVENT_CHILD_CHANGED:
        case LV_EVENT_SIZE_CHANGED:
        case LV_EVENT_STYLE_CHANGED:
        case LV_EVENT_GET_SELF_SIZE:
        case LV_EVENT_CREATE:
            return false;
        default:
            break;
    }
    lv_obj_t * target = static_cast<lv_obj_t *>(e->current_target);
    return lv_obj_has_flag(target, LV_OBJ_FLAG_EVENT_BUBBLE) && target->parent != nullptr;
}

// Sends to one object in three stages: callbacks registered for preprocessing, then the class
// handlers, then the other callbacks. After each stage e->deleted is tested before the target is
// touched again, because a handler may have deleted it. LV_RESULT_INVALID tells the caller that
// the object must not be used any more.
lv_result_t event_send_core(lv_event_t * e)
{
    lv_obj_t * target = static_cast<lv_obj_t *>(e->current_target);
    lv_event_list_t * list = lv_obj_get_event_list(target);
    lv_result_t res = lv_event_send(list, e, true);
    if(res != LV_RESULT_OK || e->deleted) return LV_RESULT_INVALID;
    // Stopping the processing skips the class handlers as well as the bubbling, yet the result is
    // OK because the object still exists.
    if(e->stop_processing) return LV_RESULT_OK;
    res = lv_obj_event_base(nullptr, e);
    if(res != LV_RESULT_OK || e->deleted) return LV_RESULT_INVALID;
    // The list is fetched again because a handler may have added the object's first callback,
    // which allocates spec_attr; the pointer taken earlier would then still be null.
    list = lv_obj_get_event_list(target);
    res = lv_event_send(list, e, false);
    if(res != LV_RESULT_OK || e->deleted) return LV_RESULT_INVALID;
    if(e->stop_processing) return LV_RESULT_OK;
    if(!e->stop_bubbling && event_is_bubbled(e)) {
        // Only current_target moves up; original_target keeps naming the object the event was sent
        // to. The parent's own class handler runs too, so a bubbled LV_EVENT_PRESSED also puts the
        // parent into the pressed state.
        e->current_target = target->parent;
        res = event_send_core(e);
    }
    return res;
}

void delete_async_cb(void * obj)
{
    lv_obj_delete(static_cast<lv_obj_t *>(obj));
}

// Deletes a subtree without telling the parent; lv_obj_delete does that once for the topmost
// object. Setting is_deleting first makes a second delete from within an LV_EVENT_DELETE handler
// return at once.
void delete_core(lv_obj_t * obj)
{
    if(obj->is_deleting) return;
    obj->is_deleting = 1;
    // Sent while the object, its children and its parent link are still whole, so handlers can
    // read them. A parent therefore gets this event before its children do.
    lv_obj_send_event(obj, LV_EVENT_DELETE, nullptr);
    // Flags the events still being dispatched to this object, which is how event_send_core learns
    // further up the call stack that its target is gone.
    lv_event_mark_deleted(obj);

    // The recursive call shortens this list through children_remove. Taking the last child means
    // that no pointers have to be shifted.
    while(obj->spec_attr && obj->spec_attr->child_cnt > 0) {
        lv_obj_t * child = obj->spec_attr->children[obj->spec_attr->child_cnt - 1];
        delete_core(child);
    }

    // Animations, pending asynchronous deletes, input devices and the focus group may all hold
    // this address. They must let go before the memory is freed, or they would later act on a dead
    // object.
    lv_anim_delete(obj, nullptr);
    lv_async_call_cancel(delete_async_cb, obj);
    lv_indev_forget_obj(obj, true);
    lv_group_remove_obj(obj);

    if(obj->parent) children_remove(obj->parent, obj);
    else if(lv_display_t * d = lv_display_of_screen(obj)) lv_display_remove_screen(d, obj);

    // Destructors run after the object has left the tree, so a walk started from one of them no
    // longer meets it.
    lv_obj_destruct(obj);
    obj->magic = 0;
    lv_free(obj);
}
} // namespace

/* ---- Classes ---- */

lv_obj_t * lv_obj_class_create_obj(const lv_obj_class_t * class_p, lv_obj_t * parent)
{
    // Zeroed memory gives the fields a defined start: no flags, default state, no styles and a
    // null spec_attr.
    lv_obj_t * obj = static_cast<lv_obj_t *>(lv_malloc_zeroed(instance_size(class_p)));
    LV_ASSERT_MALLOC(obj);
    if(obj == nullptr) return nullptr;
    lv_style_resolved_forget(); /* what a deleted object at this address resolved */
    obj->class_p = class_p;
    obj->parent = parent;
    obj->magic = LV_OBJ_MAGIC;
    if(parent == nullptr) {
        lv_display_t * disp = lv_display_get_default();
        LV_ASSERT_MSG(disp != nullptr, "no display to create a screen on");
        // Area ends are inclusive, hence the minus one: a display 800 wide gives x1 = 0 and x2 =
        // 799.
        lv_area_set(&obj->coords, 0, 0, lv_display_get_horizontal_resolution(disp) - 1,
                    lv_display_get_vertical_resolution(disp) - 1);
        lv_display_add_screen(disp, obj);
    }
    else {
        LV_ASSERT_MSG(obj_alive(parent), "invalid parent");
        // A child starts at the parent's top left corner with zero size. With the parent at x1 =
        // 10, x2 becomes 9 and the width x2 - x1 + 1 is 0; the layout pass gives the real place
        // later.
        obj->coords.x1 = parent->coords.x1;
        obj->coords.y1 = parent->coords.y1;
        obj->coords.x2 = parent->coords.x1 - 1;
        obj->coords.y2 = parent->coords.y1 - 1;
        children_add(parent, obj);
    }
    return obj;
}

// Second step of creation, to be called once on the result of lv_obj_class_create_obj. A null
// object is accepted, so a failed allocation can be passed straight on.
void lv_obj_class_init_obj(lv_obj_t * obj)
{
    if(obj == nullptr) return;
    lv_obj_mark_layout_as_dirty(obj);
    // The theme and the constructors may add many styles; holding back the refresh turns these
    // into the single one below, which runs when the object is complete.
    lv_obj_enable_style_refresh(false);
    lv_theme_apply(obj);
    construct(obj->class_p, obj);
    lv_obj_enable_style_refresh(true);
    lv_obj_refresh_style(obj, LV_PART_ANY, LV_STYLE_PROP_ANY);
    lv_obj_refresh_self_size(obj);
    lv_obj_t * parent = obj->parent;
    if(parent) {
        // The parent hears about the child before the child gets its own LV_EVENT_CREATE. By then
        // the styles and constructors are in place, so handlers see a finished object.
        lv_obj_send_event(parent, LV_EVENT_CHILD_CHANGED, obj);
        lv_obj_send_event(parent, LV_EVENT_CHILD_CREATED, obj);
        lv_obj_invalidate(obj);
    }
    lv_obj_send_event(obj, LV_EVENT_CREATE, nullptr);
}

// Goes from the most derived class to the root, so a widget can still use its base fields,
// spec_attr included, while it releases its own. The object's memory itself is freed by
// delete_core.
void lv_obj_destruct(lv_obj_t * obj)
{
    for(const lv_obj_class_t * c = obj->class_p; c; c = c->base_class) {
        if(c->destructor_cb) c->destructor_cb(c, obj);
    }
}

bool lv_obj_is_editable(lv_obj_t * obj)
{
    // The first class in the chain that does not say INHERIT decides, so a derived class can
    // override its base either way.
    for(const lv_obj_class_t * c = obj->class_p; c; c = c->base_class) {
        if(c->editable != LV_OBJ_CLASS_EDITABLE_INHERIT) return c->editable == LV_OBJ_CLASS_EDITABLE_TRUE;
    }
    return false;
}

bool lv_obj_is_group_def(lv_obj_t * obj)
{
    for(const lv_obj_class_t * c = obj->class_p; c; c = c->base_class) {
        if(c->group_def != LV_OBJ_CLASS_GROUP_DEF_INHERIT) return c->group_def == LV_OBJ_CLASS_GROUP_DEF_TRUE;
    }
    return false;
}

// Runs the next class handler in the chain. Null as class_p starts at the target's own class; a
// widget's handler passes its own class to reach the one below it. Classes without a handler are
// skipped.
lv_result_t lv_obj_event_base(const lv_obj_class_t * class_p, lv_event_t * e)
{
    const lv_obj_class_t * base;
    if(class_p == nullptr) base = static_cast<lv_obj_t *>(e->current_target)->class_p;
    else base = class_p->base_class;
    while(base && base->event_cb == nullptr) base = base->base_class;
    // Reaching the end of the chain is no error: the event goes on to the registered callbacks.
    if(base == nullptr) return LV_RESULT_OK;
    // Class handlers have no registered user data; without this they would see what the last
    // callback left in the event.
    e->user_data = nullptr;
    base->event_cb(base, e);
    return e->deleted ? LV_RESULT_INVALID : LV_RESULT_OK;
}

/* ---- The base object ---- */

lv_obj_t * lv_obj_create(lv_obj_t * parent)
{
    lv_obj_t * obj = lv_obj_class_create_obj(MY_CLASS, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

static void lv_obj_constructor(const lv_obj_class_t *, lv_obj_t * obj)
{
    lv_obj_t * parent = obj->parent;
    // A plain assignment, so flags set before the constructors ran, for instance by the theme, are
    // replaced. Derived constructors run later and adjust this set.
    obj->flags = LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SNAPPABLE | LV_OBJ_FLAG_CLICK_FOCUSABLE | LV_OBJ_FLAG_SCROLLABLE |
                 LV_OBJ_FLAG_SCROLL_ELASTIC | LV_OBJ_FLAG_SCROLL_MOMENTUM | LV_OBJ_FLAG_SCROLL_WITH_ARROW;
    // Scroll chaining and gesture bubbling hand over to a parent, so a screen does not get this
    // group of flags.
    if(parent) obj->flags |= LV_OBJ_FLAG_PRESS_LOCK | LV_OBJ_FLAG_SCROLL_CHAIN | LV_OBJ_FLAG_GESTURE_BUBBLE |
                                 LV_OBJ_FLAG_SCROLL_ON_FOCUS;
}

static void lv_obj_destructor(const lv_obj_class_t *, lv_obj_t * obj)
{
    // Only local styles belong to the object, being allocated in lv_obj_set_local_style_prop.
    // Shared styles belong to whoever added them and are just dropped from the list.
    for(uint32_t i = 0; i < obj->style_cnt; i++) {
        if(obj->styles[i].is_local) {
            lv_style_t * s = const_cast<lv_style_t *>(obj->styles[i].style);
            lv_style_reset(s);
            lv_free(s);
        }
    }
    lv_free(obj->styles);
    obj->styles = nullptr;
    obj->style_cnt = 0;
    if(obj->spec_attr) {
        lv_event_remove_all(&obj->spec_attr->event_list);
        lv_free(obj->spec_attr->children);
        lv_free(obj->spec_attr);
        obj->spec_attr = nullptr;
    }
}

// Last handler in a widget's class chain. It keeps the state bits in step with input events and
// draws the background, border, outline and scroll bars, so a widget that leaves out the call to
// its base loses these.
static void lv_obj_event(const lv_obj_class_t *, lv_event_t * e)
{
    lv_event_code_t code = lv_event_get_code(e);
    lv_obj_t * obj = static_cast<lv_obj_t *>(e->current_target);
    switch(code) {
        case LV_EVENT_PRESSED:
            lv_obj_add_state(obj, LV_STATE_PRESSED);
            break;
        case LV_EVENT_RELEASED: {
            lv_obj_remove_state(obj, LV_STATE_PRESSED);
            lv_indev_t * indev = static_cast<lv_indev_t *>(lv_event_get_param(e));
            // A release that ends a scroll must not toggle the object. A release sent by code
            // without an input device counts as a click.
            if(lv_obj_has_flag(obj, LV_OBJ_FLAG_CHECKABLE) && (indev == nullptr || lv_indev_get_scroll_obj(indev) == nullptr)) {
                if(lv_obj_has_state(obj, LV_STATE_CHECKED)) lv_obj_remove_state(obj, LV_STATE_CHECKED);
                else lv_obj_add_state(obj, LV_STATE_CHECKED);
                // Sent after the state has changed, so a handler that reads LV_STATE_CHECKED gets
                // the new value.
                lv_obj_send_event(obj, LV_EVENT_VALUE_CHANGED, nullptr);
            }
            break;
        }
        case LV_EVENT_PRESS_LOST:
            lv_obj_remove_state(obj, LV_STATE_PRESSED);
            break;
        case LV_EVENT_FOCUSED: {
            if(lv_obj_has_flag(obj, LV_OBJ_FLAG_SCROLL_ON_FOCUS)) lv_obj_scroll_to_view_recursive(obj, LV_ANIM_ON);
            bool editing = lv_group_get_editing(lv_obj_get_group(obj));
            lv_state_t state = LV_STATE_FOCUSED;
            // While an input device is being processed that one counts; otherwise the device given
            // as the event's parameter is used. A keypad or encoder adds LV_STATE_FOCUS_KEY, so
            // styles can mark key focus differently from touch focus.
            lv_indev_t * indev = lv_indev_active();
            if(indev == nullptr) indev = lv_event_get_indev(e);
            lv_indev_type_t t = lv_indev_get_type(indev);
            if(t == LV_INDEV_TYPE_KEYPAD || t == LV_INDEV_TYPE_ENCODER) state |= LV_STATE_FOCUS_KEY;
            if(editing) {
                lv_obj_add_state(obj, state | LV_STATE_EDITED);
            }
            else {
                lv_obj_add_state(obj, state);
                lv_obj_remove_state(obj, LV_STATE_EDITED);
            }
            break;
        }
        case LV_EVENT_DEFOCUSED:
            lv_obj_remove_state(obj, LV_STATE_FOCUSED | LV_STATE_EDITED | LV_STATE_FOCUS_KEY);
            break;
        case LV_EVENT_SCROLL_BEGIN:
            lv_obj_add_state(obj, LV_STATE_SCROLLED);
            break;
        case LV_EVENT_SCROLL_END:
            lv_obj_remove_state(obj, LV_STATE_SCROLLED);
            // In this mode the bars show only during a scroll, so a redraw is needed to wipe them
            // off.
            if(lv_obj_get_scrollbar_mode(obj) == LV_SCROLLBAR_MODE_ACTIVE) lv_obj_invalidate(obj);
            break;
        case LV_EVENT_CHILD_DELETED:
            // With a child gone the content may be shorter than the current scroll position
            // allows. The correction has to wait for the layout, which knows the new extent.
            obj->readjust_scroll_after_layout = 1;
            lv_obj_mark_layout_as_dirty(obj);
            break;
        case LV_EVENT_REFR_EXT_DRAW_SIZE: {
            int32_t d = lv_obj_calculate_ext_draw_size(obj, LV_PART_MAIN);
            lv_event_set_ext_draw_size(e, d);
            break;
        }
        case LV_EVENT_DRAW_MAIN: {
            lv_layer_t * layer = lv_event_get_layer(e);
            lv_draw_rect_dsc_t d;
            lv_draw_rect_dsc_init(&d);
            /* Outline, shadow and a post-drawn border come later or are drawn here separately. */
            lv_obj_init_draw_rect_dsc(obj, LV_PART_MAIN, &d);
            // The outline is drawn in LV_EVENT_DRAW_POST instead, after the children, so they
            // cannot cover it.
            d.outline_width = 0;
            lv_draw_rect(layer, &d, &obj->coords);
            break;
        }
        case LV_EVENT_DRAW_POST: {
            lv_layer_t * layer = lv_event_get_layer(e);
            /* the outline and a border drawn over the children, when there are */
            bool border_post =
                lv_obj_get_style_border_post(obj, LV_PART_MAIN) && lv_obj_get_style_border_width(obj, LV_PART_MAIN) > 0;
            // Tested beforehand so that the common object with neither feature skips building a
            // draw descriptor.
            if(border_post || lv_obj_get_style_outline_width(obj, LV_PART_MAIN) > 0) {
                lv_draw_rect_dsc_t d;
                lv_draw_rect_dsc_init(&d);
                lv_obj_init_draw_rect_dsc(obj, LV_PART_MAIN, &d);
                // The background and shadow were already drawn in the main stage; drawing them
                // again here would cover the children.
                d.bg_opa = LV_OPA_TRANSP;
                d.bg_image_src = nullptr;
                d.shadow_width = 0;
                d.shadow_opa = LV_OPA_TRANSP;
                // Without the post flag the border was drawn in the main stage, so its width is
                // set to 0 to avoid a second one. The flag is then cleared because this is the
                // late pass in which the border is due.
                if(!d.border_post) d.border_width = 0;
                d.border_post = 0;
                if(d.border_width > 0 || d.outline_width > 0) lv_draw_rect(layer, &d, &obj->coords);
            }
            /* Scroll bars while scrolling. */
            lv_area_t hor, ver;
            lv_obj_get_scrollbar_area(obj, &hor, &ver);
            // An area of at most one pixel stands for no bar in that direction.
            if(lv_area_get_size(&hor) > 1 || lv_area_get_size(&ver) > 1) {
                lv_draw_rect_dsc_t sb;
                lv_draw_rect_dsc_init(&sb);
                lv_obj_init_draw_rect_dsc(obj, LV_PART_SCROLLBAR, &sb);
                if(sb.bg_opa > LV_OPA_MIN) {
                    if(lv_area_get_size(&hor) > 1) lv_draw_rect(layer, &sb, &hor);
                    if(lv_area_get_size(&ver) > 1) lv_draw_rect(layer, &sb, &ver);
                }
            }
            break;
        }
        case LV_EVENT_STYLE_CHANGED:
            // Shadow or outline may now reach further outside the object. The extra draw size must
            // follow, or the overhang would be cut off or left behind on redraw.
            lv_obj_refresh_ext_draw_size(obj);
            break;
        default:
            break;
    }
}

// Entry point for deleting an object with its whole subtree. Null and an object already being
// deleted are ignored. After the call the pointer is dead.
void lv_obj_delete(lv_obj_t * obj)
{
    if(obj == nullptr || obj->is_deleting) return;
    LV_ASSERT_MSG(obj_alive(obj), "deleting an invalid object");
    // Must come first: once the object is gone, its area is no longer known.
    lv_obj_invalidate(obj);
    // Parent and display are read now because delete_core frees the object. Below, obj serves only
    // as an address to compare.
    lv_obj_t * parent = obj->parent;
    lv_display_t * disp = lv_obj_get_display(obj);
    delete_core(obj);
    if(disp) {
        // The display may refer to this screen as the active, previous or next one; clearing the
        // pointers keeps it from using freed memory.
        if(disp->act_scr == obj) disp->act_scr = nullptr;
        if(disp->prev_scr == obj) disp->prev_scr = nullptr;
        if(disp->scr_to_load == obj) disp->scr_to_load = nullptr;
        lv_display_mark_layout_dirty(disp);
    }
    // A parent that is itself being deleted needs neither a layout nor events about its children.
    if(parent && !parent->is_deleting) {
        lv_obj_mark_layout_as_dirty(parent);
        lv_obj_send_event(parent, LV_EVENT_CHILD_CHANGED, nullptr);
        lv_obj_send_event(parent, LV_EVENT_CHILD_DELETED, nullptr);
    }
}

// Deletes the children but keeps the object with its styles and callbacks. The scroll offset goes
// back to 0, since the content it referred to is gone.
void lv_obj_clean(lv_obj_t * obj)
{
    if(obj == nullptr) return;
    lv_obj_invalidate(obj);
    while(lv_obj_get_child_count(obj) > 0) lv_obj_delete(lv_obj_get_child(obj, -1));
    if(obj->spec_attr) {
        obj->spec_attr->scroll.x = 0;
        obj->spec_attr->scroll.y = 0;
    }
}

static void delete_timer_cb(lv_timer_t * t)
{
    lv_obj_t * obj = static_cast<lv_obj_t *>(lv_timer_get_user_data(t));
    lv_timer_delete(t);
    lv_obj_delete(obj);
}

void lv_obj_delete_delayed(lv_obj_t * obj, uint32_t delay_ms)
{
    /* Runs as an async call when due so deleting the object cancels it. */
    if(delay_ms == 0) {
        // Zero delay still does not delete at once: the call returns with the object alive, so
        // this form can be used from the object's own event handler.
        lv_obj_delete_async(obj);
        return;
    }
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_var(&a, obj);
    // With no exec callback the animation changes nothing and serves as a timer: it waits
    // delay_ms, runs 1 ms and its completed callback deletes the object. As the object is the
    // animation's variable, lv_anim_delete in delete_core drops it if the object goes sooner.
    lv_anim_set_exec_cb(&a, nullptr);
    lv_anim_set_duration(&a, 1);
    lv_anim_set_delay(&a, delay_ms);
    lv_anim_set_completed_cb(&a, lv_obj_delete_anim_completed_cb);
    lv_anim_start(&a);
    (void)delete_timer_cb;
}

void lv_obj_delete_anim_completed_cb(lv_anim_t * a)
{
    lv_obj_delete(static_cast<lv_obj_t *>(a->var));
}

void lv_obj_delete_async(lv_obj_t * obj)
{
    lv_async_call(delete_async_cb, obj);
}

// Compares addresses before going deeper and follows only pointers stored in the live tree, so obj
// itself is not dereferenced.
static bool tree_has(const lv_obj_t * root, const lv_obj_t * obj)
{
    if(root == obj) return true;
    for(uint32_t i = 0; i < lv_obj_get_child_count(root); i++)
        if(tree_has(root->spec_attr->children[i], obj)) return true;
    return false;
}

bool lv_obj_is_valid(const lv_obj_t * obj)
{
    /* Found by address only: a deleted object's memory is never read. */
    if(obj == nullptr) return false;
    for(lv_display_t * d = lv_display_get_first(); d; d = d->next) {
        // The search visits every screen and layer, so its cost grows with the number of objects.
        // If a newer object has taken over the address, that one is what gets found.
        for(uint32_t i = 0; i < d->screen_cnt; i++)
            if(tree_has(d->screens[i], obj)) return !obj->is_deleting;
        lv_obj_t * layers[] = {d->top_layer, d->sys_layer, d->bottom_layer};
        for(lv_obj_t * l : layers)
            if(l && tree_has(l, obj)) return !obj->is_deleting;
    }
    return false;
}

/* A live object (its memory says so); used by the run-time checks. */
static bool obj_alive(const lv_obj_t * obj)
{
    return obj != nullptr && obj->magic == LV_OBJ_MAGIC && !obj->is_deleting;
}

lv_event_list_t * lv_obj_get_event_list(lv_obj_t * obj)
{
    return obj->spec_attr ? &obj->spec_attr->event_list : nullptr;
}

// Children, callbacks, scroll data and the group live in a separate block that simple objects do
// without. Code that writes to spec_attr calls this first; readers test for null. Repeated calls
// do nothing.
void lv_obj_allocate_spec_attr(lv_obj_t * obj)
{
    if(obj->spec_attr) return;
    obj->spec_attr = static_cast<lv_obj_spec_attr_t *>(lv_malloc_zeroed(sizeof(lv_obj_spec_attr_t)));
    LV_ASSERT_MALLOC(obj->spec_attr);
    // These two defaults differ from the zero fill, so scrolling works in every direction with
    // automatic bars until told otherwise.
    obj->spec_attr->scroll_dir = LV_DIR_ALL;
    obj->spec_attr->scrollbar_mode = LV_SCROLLBAR_MODE_AUTO;
}

/* ---- Tree ---- */

void lv_obj_set_parent(lv_obj_t * obj, lv_obj_t * parent)
{
    // A screen cannot be moved into a parent, and an object cannot be turned into a screen this
    // way; both requests are ignored.
    if(obj->parent == nullptr || parent == nullptr || obj->parent == parent) return;
    // Invalidated here for the old place and again at the end for the new one. The object is
    // appended, so it becomes the new parent's last child.
    lv_obj_invalidate(obj);
    lv_obj_t * old = obj->parent;
    children_remove(old, obj);
    obj->parent = parent;
    children_add(parent, obj);
    lv_style_resolved_forget();
    lv_obj_mark_layout_as_dirty(obj);
    /* what it inherits may differ under the new parent */
    lv_obj_refresh_style(obj, LV_PART_ANY, LV_STYLE_PROP_ANY);
    lv_obj_send_event(old, LV_EVENT_CHILD_CHANGED, obj);
    lv_obj_send_event(parent, LV_EVENT_CHILD_CHANGED, obj);
    lv_obj_invalidate(obj);
}

void lv_obj_move_to_index(lv_obj_t * obj, int32_t index)
{
    lv_obj_t * parent = obj->parent;
    if(parent == nullptr) return;
    int32_t cnt = static_cast<int32_t>(lv_obj_get_child_count(parent));
    // Negative indexes count from the end: with 5 children -1 becomes 4. What is still out of
    // range is clamped, so -7 gives -2 and then 0, and 9 gives 4.
    if(index < 0) index += cnt;
    if(index < 0) index = 0;
    if(index >= cnt) index = cnt - 1;
    int32_t cur = lv_obj_get_index(obj);
    if(cur == index) return;
    lv_obj_t ** ch = parent->spec_attr->children;
    // Shifts only the entries between the two places. Moving B from index 1 to 3 in A B C D E
    // moves C and D down by one and gives A C D B E.
    if(cur < index) memmove(&ch[cur], &ch[cur + 1], static_cast<size_t>(index - cur) * sizeof(lv_obj_t *));
    else memmove(&ch[index + 1], &ch[index], static_cast<size_t>(cur - index) * sizeof(lv_obj_t *));
    ch[index] = obj;
    lv_obj_mark_layout_as_dirty(parent);
    lv_obj_send_event(parent, LV_EVENT_CHILD_CHANGED, nullptr);
    lv_obj_invalidate(parent);
}

void lv_obj_swap(lv_obj_t * obj1, lv_obj_t * obj2)
{
    lv_obj_t * p1 = obj1->parent;
    lv_obj_t * p2 = obj2->parent;
    if(!p1 || !p2) return;
    // Both indexes are read before either slot is written, so the swap also works for two children
    // of the same parent.
    int32_t i1 = lv_obj_get_index(obj1), i2 = lv_obj_get_index(obj2);
    p1->spec_attr->children[i1] = obj2;
    p2->spec_attr->children[i2] = obj1;
    obj1->parent = p2;
    obj2->parent = p1;
    // Inherited values depend on the parent, so values remembered for either subtree may no longer
    // hold.
    lv_style_resolved_forget();
    lv_obj_mark_layout_as_dirty(obj1);
    lv_obj_mark_layout_as_dirty(obj2);
    lv_obj_invalidate(p1);
    lv_obj_invalidate(p2);
}

lv_obj_t * lv_obj_get_screen(const lv_obj_t * obj)
{
    if(obj == nullptr) return nullptr;
    while(obj->parent) obj = obj->parent;
    return const_cast<lv_obj_t *>(obj);
}

lv_display_t * lv_obj_get_display(const lv_obj_t * obj)
{
    // Only screens are registered with a display, so the object's root has to be found first.
    lv_obj_t * scr = lv_obj_get_screen(obj);
    return scr ? lv_display_of_screen(scr) : nullptr;
}

lv_obj_t * lv_obj_get_parent(const lv_obj_t * obj)
{
    return obj ? obj->parent : nullptr;
}

lv_obj_t * lv_obj_get_child(const lv_obj_t * obj, int32_t idx)
{
    if(obj == nullptr || obj->spec_attr == nullptr) return nullptr;
    int32_t cnt = obj->spec_attr->child_cnt;
    // Here an index out of range gives null instead of being clamped: with 3 children -1 is the
    // last one, while -4 and 3 find nothing.
    if(idx < 0) idx += cnt;
    if(idx < 0 || idx >= cnt) return nullptr;
    return obj->spec_attr->children[idx];
}

// Counts only children of exactly this class; those of derived classes are passed over. Null is
// returned when there are too few matches.
lv_obj_t * lv_obj_get_child_by_type(const lv_obj_t * obj, int32_t idx, const lv_obj_class_t * class_p)
{
    uint32_t cnt = lv_obj_get_child_count(obj);
    if(idx >= 0) {
        for(uint32_t i = 0; i < cnt; i++) {
            lv_obj_t * c = obj->spec_attr->children[i];
            if(lv_obj_check_type(c, class_p)) {
                if(idx == 0) return c;
                idx--;
            }
        }
    }
    else {
        // Turns a negative index into a count from the back: -1 becomes 0, the last match, and -2
        // becomes 1, the one before it.
        idx = -idx - 1;
        for(int32_t i = static_cast<int32_t>(cnt) - 1; i >= 0; i--) {
            lv_obj_t * c = obj->spec_attr->children[i];
            if(lv_obj_check_type(c, class_p)) {
                if(idx == 0) return c;
                idx--;
            }
        }
    }
    return nullptr;
}

lv_obj_t * lv_obj_get_sibling(const lv_obj_t * obj, int32_t idx)
{
    lv_obj_t * parent = obj->parent;
    if(parent == nullptr) return nullptr;
    // idx is relative to the object: 1 is the next sibling, -1 the previous one and 0 the object
    // itself.
    int32_t i = lv_obj_get_index(obj) + idx;
    if(i < 0 || i >= static_cast<int32_t>(lv_obj_get_child_count(parent))) return nullptr;
    return parent->spec_attr->children[i];
}

uint32_t lv_obj_get_child_count(const lv_obj_t * obj)
{
    return (obj && obj->spec_attr) ? obj->spec_attr->child_cnt : 0;
}

uint32_t lv_obj_get_child_count_by_type(const lv_obj_t * obj, const lv_obj_class_t * class_p)
{
    uint32_t n = 0;
    for(uint32_t i = 0; i < lv_obj_get_child_count(obj); i++)
        if(lv_obj_check_type(obj->spec_attr->children[i], class_p)) n++;
    return n;
}

// Gives 0 for a screen, which has no parent to be counted in, and -1 if the parent does not list
// the object.
int32_t lv_obj_get_index(const lv_obj_t * obj)
{
    lv_obj_t * parent = obj->parent;
    if(parent == nullptr) return 0;
    for(uint32_t i = 0; i < lv_obj_get_child_count(parent); i++)
        if(parent->spec_attr->children[i] == obj) return static_cast<int32_t>(i);
    return -1;
}

// Visits a parent before its children. SKIP_CHILDREN leaves out only the subtree below this
// object, whereas END is passed up through every level and stops the walk.
static lv_obj_tree_walk_res_t walk_core(lv_obj_t * obj, lv_obj_tree_walk_cb_t cb, void * user_data)
{
    lv_obj_tree_walk_res_t res = cb(obj, user_data);
    if(res == LV_OBJ_TREE_WALK_END) return res;
    if(res != LV_OBJ_TREE_WALK_SKIP_CHILDREN) {
        // The count is read anew each round, so children appended by the callback are visited too.
        for(uint32_t i = 0; i < lv_obj_get_child_count(obj); i++) {
            if(walk_core(obj->spec_attr->children[i], cb, user_data) == LV_OBJ_TREE_WALK_END) return LV_OBJ_TREE_WALK_END;
        }
    }
    return LV_OBJ_TREE_WALK_NEXT;
}

void lv_obj_tree_walk(lv_obj_t * start_obj, lv_obj_tree_walk_cb_t cb, void * user_data)
{
    if(start_obj) {
        walk_core(start_obj, cb, user_data);
        return;
    }
    // Without a start object the screens of all displays are walked, but not the top, system and
    // bottom layers; lv_obj_report_style_change adds those itself.
    for(lv_display_t * d = lv_display_get_first(); d; d = d->next) {
        for(uint32_t i = 0; i < d->screen_cnt; i++)
            if(walk_core(d->screens[i], cb, user_data) == LV_OBJ_TREE_WALK_END) return;
    }
}

/* ---- Flags and states ---- */

void lv_obj_add_flag(lv_obj_t * obj, lv_obj_flag_t f)
{
    LV_ASSERT_NULL(obj);
    bool was_hidden = lv_obj_has_flag(obj, LV_OBJ_FLAG_HIDDEN);
    // The redraw is requested before the flag is set, because a hidden object is no longer visible
    // and its area would not be invalidated afterwards. Removing the flag uses the opposite order
    // for the same reason.
    if(f & LV_OBJ_FLAG_HIDDEN) lv_obj_invalidate(obj);
    obj->flags |= f;
    if((f & LV_OBJ_FLAG_HIDDEN) && !was_hidden) {
        // An input device pressing or scrolling this object must let go, or it would keep sending
        // events to something that cannot be seen.
        lv_indev_forget_obj(obj, false);
        lv_obj_mark_layout_as_dirty(obj);
    }
    // These flags change how the parent's layout places the object, so setting them needs a new
    // layout even if the object stays visible.
    if(f & (LV_OBJ_FLAG_IGNORE_LAYOUT | LV_OBJ_FLAG_FLOATING | LV_OBJ_FLAG_FLEX_IN_NEW_TRACK)) lv_obj_mark_layout_as_dirty(obj);
}

void lv_obj_remove_flag(lv_obj_t * obj, lv_obj_flag_t f)
{
    LV_ASSERT_NULL(obj);
    bool was_hidden = lv_obj_has_flag(obj, LV_OBJ_FLAG_HIDDEN);
    obj->flags &= ~f;
    if((f & LV_OBJ_FLAG_HIDDEN) && was_hidden) {
        lv_obj_mark_layout_as_dirty(obj);
        lv_obj_invalidate(obj);
    }
    if(f & (LV_OBJ_FLAG_IGNORE_LAYOUT | LV_OBJ_FLAG_FLOATING | LV_OBJ_FLAG_FLEX_IN_NEW_TRACK)) lv_obj_mark_layout_as_dirty(obj);
}

void lv_obj_update_flag(lv_obj_t * obj, lv_obj_flag_t f, bool v)
{
    if(v) lv_obj_add_flag(obj, f);
    else lv_obj_remove_flag(obj, f);
}

bool lv_obj_has_flag(const lv_obj_t * obj, lv_obj_flag_t f)
{
    // True only if every bit of f is set; lv_obj_has_flag_any is satisfied by one.
    return (obj->flags & f) == f;
}

bool lv_obj_has_flag_any(const lv_obj_t * obj, lv_obj_flag_t f)
{
    return (obj->flags & f) != 0;
}

static void set_state(lv_obj_t * obj, lv_state_t new_state)
{
    // An unchanged state ends here, which saves a redraw and a style event on repeated calls.
    if(obj->state == new_state) return;
    obj->state = new_state;
    // The state is part of an entry's key, but only the state of the object asked about. Children
    // may remember values inherited from this one under its former state, so the table has to be
    // emptied.
    lv_style_resolved_forget();
    lv_obj_refresh_style(obj, LV_PART_ANY, LV_STYLE_PROP_ANY);
}

void lv_obj_add_state(lv_obj_t * obj, lv_state_t state)
{
    set_state(obj, static_cast<lv_state_t>(obj->state | state));
}

void lv_obj_remove_state(lv_obj_t * obj, lv_state_t state)
{
    set_state(obj, static_cast<lv_state_t>(obj->state & ~state));
}

void lv_obj_set_state(lv_obj_t * obj, lv_state_t state, bool v)
{
    if(v) lv_obj_add_state(obj, state);
    else lv_obj_remove_state(obj, state);
}

lv_state_t lv_obj_get_state(const lv_obj_t * obj) { return obj->state; }
// All the given bits must be set, so an empty mask is met by any object.
bool lv_obj_has_state(const lv_obj_t * obj, lv_state_t state) { return (obj->state & state) == state; }
void lv_obj_set_user_data(lv_obj_t * obj, void * user_data) { obj->user_data = user_data; }
void * lv_obj_get_user_data(lv_obj_t * obj) { return obj->user_data; }
const lv_obj_class_t * lv_obj_get_class(const lv_obj_t * obj) { return obj->class_p; }

// Exact class only; lv_obj_has_class also accepts classes derived from class_p.
bool lv_obj_check_type(const lv_obj_t * obj, const lv_obj_class_t * class_p)
{
    return obj && obj->class_p == class_p;
}

bool lv_obj_has_class(const lv_obj_t * obj, const lv_obj_class_t * class_p)
{
    for(const lv_obj_class_t * c = obj ? obj->class_p : nullptr; c; c = c->base_class)
        if(c == class_p) return true;
    return false;
}

lv_group_t * lv_obj_get_group(const lv_obj_t * obj)
{
    return obj->spec_attr ? obj->spec_attr->group_p : nullptr;
}

/* ---- Events ---- */

lv_result_t lv_obj_send_event(lv_obj_t * obj, lv_event_code_t event_code, void * param)
{
    // Null is ignored and reported as OK. LV_RESULT_INVALID from this function means that the
    // object was deleted while the event was handled.
    if(obj == nullptr) return LV_RESULT_OK;
    // Only the magic is tested, not is_deleting, because delete_core sends LV_EVENT_DELETE with
    // that bit already set.
    LV_ASSERT_MSG(obj->magic == LV_OBJ_MAGIC, "event sent to an invalid object");
    lv_event_t e;
    memset(&e, 0, sizeof(e));
    e.current_target = obj;
    e.original_target = obj;
    e.code = event_code;
    e.param = param;
    // The event lives on the stack and is linked into the list of running events for the length of
    // the dispatch, so that a deletion inside a handler can find and mark it. Each push needs its
    // pop.
    lv_event_push(&e);
    lv_result_t res = event_send_core(&e);
    lv_event_pop(&e);
    return res;
}

lv_event_dsc_t * lv_obj_add_event_cb(lv_obj_t * obj, lv_event_cb_t event_cb, lv_event_code_t filter, void * user_data)
{
    LV_ASSERT_MSG(obj_alive(obj), "invalid object");
    lv_obj_allocate_spec_attr(obj);
    return lv_event_add(&obj->spec_attr->event_list, event_cb, filter, user_data);
}

uint32_t lv_obj_get_event_count(lv_obj_t * obj)
{
    return obj->spec_attr ? lv_event_get_count(&obj->spec_attr->event_list) : 0;
}

lv_event_dsc_t * lv_obj_get_event_dsc(lv_obj_t * obj, uint32_t index)
{
    return obj->spec_attr ? lv_event_get_dsc(&obj->spec_attr->event_list, index) : nullptr;
}

bool lv_obj_remove_event(lv_obj_t * obj, uint32_t index)
{
    return obj->spec_attr ? lv_event_remove(&obj->spec_attr->event_list, index) : false;
}

bool lv_obj_remove_event_dsc(lv_obj_t * obj, lv_event_dsc_t * dsc)
{
    return obj->spec_attr ? lv_event_remove_dsc(&obj->spec_attr->event_list, dsc) : false;
}

// Removes the first registration of this callback only; one that was added twice stays registered
// once.
bool lv_obj_remove_event_cb(lv_obj_t * obj, lv_event_cb_t event_cb)
{
    uint32_t cnt = lv_obj_get_event_count(obj);
    for(uint32_t i = 0; i < cnt; i++) {
        lv_event_dsc_t * d = lv_obj_get_event_dsc(obj, i);
        if(d && d->cb == event_cb) return lv_obj_remove_event_dsc(obj, d);
    }
    return false;
}

uint32_t lv_obj_remove_event_cb_with_user_data(lv_obj_t * obj, lv_event_cb_t event_cb, void * user_data)
{
    uint32_t removed = 0;
    // Runs from the last index down, so removing an entry does not shift those still to be
    // visited. A null event_cb matches any callback with this user data.
    for(int32_t i = static_cast<int32_t>(lv_obj_get_event_count(obj)) - 1; i >= 0; i--) {
        lv_event_dsc_t * d = lv_obj_get_event_dsc(obj, static_cast<uint32_t>(i));
        if(d && (event_cb == nullptr || d->cb == event_cb) && d->user_data == user_data) {
            lv_obj_remove_event_dsc(obj, d);
            removed++;
        }
    }
    return removed;
}

lv_obj_t * lv_event_get_current_target_obj(lv_event_t * e) { return static_cast<lv_obj_t *>(e->current_target); }
lv_obj_t * lv_event_get_target_obj(lv_event_t * e) { return static_cast<lv_obj_t *>(e->original_target); }

// The parameter is an input device only for the codes listed here. For others it may point to
// something else, so null is returned instead of a wrong cast.
lv_indev_t * lv_event_get_indev(lv_event_t * e)
{
    switch(e->code) {
        case LV_EVENT_PRESSED: case LV_EVENT_PRESSING: case LV_EVENT_PRESS_LOST: case LV_EVENT_SHORT_CLICKED:
        case LV_EVENT_LONG_PRESSED: case LV_EVENT_LONG_PRESSED_REPEAT: case LV_EVENT_CLICKED: case LV_EVENT_RELEASED:
        case LV_EVENT_SCROLL_THROW_BEGIN: case LV_EVENT_GESTURE: case LV_EVENT_KEY: case LV_EVENT_FOCUSED:
        case LV_EVENT_DEFOCUSED: case LV_EVENT_LEAVE:
            return static_cast<lv_indev_t *>(e->param);
        default:
            return nullptr;
    }
}

lv_layer_t * lv_event_get_layer(lv_event_t * e)
{
    if(e->code == LV_EVENT_DRAW_MAIN || e->code == LV_EVENT_DRAW_MAIN_BEGIN || e->code == LV_EVENT_DRAW_MAIN_END ||
       e->code == LV_EVENT_DRAW_POST || e->code == LV_EVENT_DRAW_POST_BEGIN || e->code == LV_EVENT_DRAW_POST_END)
        return static_cast<lv_layer_t *>(e->param);
    if(e->code == LV_EVENT_DRAW_TASK_ADDED) {
        lv_draw_task_t * t = static_cast<lv_draw_task_t *>(e->param);
        // The cast relies on draw descriptors starting with the common base part, which holds the
        // layer.
        return static_cast<lv_draw_dsc_base_t *>(t->draw_dsc)->layer;
    }
    return nullptr;
}

const lv_area_t * lv_event_get_old_size(lv_event_t * e)
{
    return e->code == LV_EVENT_SIZE_CHANGED ? static_cast<const lv_area_t *>(e->param) : nullptr;
}

uint32_t lv_event_get_key(lv_event_t * e)
{
    if(e->code == LV_EVENT_KEY && e->param) return *static_cast<uint32_t *>(e->param);
    return 0;
}

int32_t lv_event_get_rotary_diff(lv_event_t * e)
{
    if(e->code == LV_EVENT_ROTARY && e->param) return *static_cast<int32_t *>(e->param);
    return 0;
}

lv_anim_t * lv_event_get_scroll_anim(lv_event_t * e)
{
    return e->code == LV_EVENT_SCROLL_BEGIN ? static_cast<lv_anim_t *>(e->param) : nullptr;
}

// param points to the running maximum, so handlers can only raise it: with 5 stored, 3 is ignored
// and 8 is taken. The order of the handlers thus does not matter.
void lv_event_set_ext_draw_size(lv_event_t * e, int32_t size)
{
    if(e->code != LV_EVENT_REFR_EXT_DRAW_SIZE) return;
    int32_t * cur = static_cast<int32_t *>(e->param);
    if(size > *cur) *cur = size;
}

lv_point_t * lv_event_get_self_size_info(lv_event_t * e)
{
    return e->code == LV_EVENT_GET_SELF_SIZE ? static_cast<lv_point_t *>(e->param) : nullptr;
}

lv_hit_test_info_t * lv_event_get_hit_test_info(lv_event_t * e)
{
    return e->code == LV_EVENT_HIT_TEST ? static_cast<lv_hit_test_info_t *>(e->param) : nullptr;
}

const lv_area_t * lv_event_get_cover_area(lv_event_t * e)
{
    if(e->code != LV_EVENT_COVER_CHECK) return nullptr;
    return static_cast<lv_cover_check_info_t *>(e->param)->area;
}

void lv_event_set_cover_res(lv_event_t * e, lv_cover_res_t res)
{
    if(e->code != LV_EVENT_COVER_CHECK) return;
    lv_cover_check_info_t * p = static_cast<lv_cover_check_info_t *>(e->param);
    // The larger result wins, so a handler cannot undo a stricter answer given before it.
    if(res > p->res) p->res = res;
}

lv_draw_task_t * lv_event_get_draw_task(lv_event_t * e)
{
    return e->code == LV_EVENT_DRAW_TASK_ADDED ? static_cast<lv_draw_task_t *>(e->param) : nullptr;
}

/* ---- Styles ---- */

static uint32_t first_normal_index(const lv_obj_t * obj)
{
    // Local and transition entries stand at the front of the list, ahead of the shared styles. New
    // shared styles go in right behind them.
    uint32_t i = 0;
    while(i < obj->style_cnt && (obj->styles[i].is_local || obj->styles[i].is_trans)) i++;
    return i;
}

// Opens a slot at index at and shifts the rest back by one. The array may move, so pointers into
// obj->styles taken earlier are invalid afterwards. The check before it keeps the count at 63 or
// less.
static void insert_style(lv_obj_t * obj, uint32_t at, const lv_style_t * style, lv_style_selector_t selector, bool local)
{
    LV_ASSERT_MSG(obj->style_cnt < 63, "too many styles on one object");
    void * n = lv_realloc(obj->styles, (obj->style_cnt + 1u) * sizeof(lv_obj_style_t));
    LV_ASSERT_MALLOC(n);
    obj->styles = static_cast<lv_obj_style_t *>(n);
    memmove(&obj->styles[at + 1], &obj->styles[at], (obj->style_cnt - at) * sizeof(lv_obj_style_t));
    obj->styles[at].style = style;
    obj->styles[at].selector = selector;
    obj->styles[at].is_local = local ? 1 : 0;
    obj->styles[at].is_trans = 0;
    obj->style_cnt++;
    lv_style_resolved_forget();
}

// Keeps only the pointer, so the style must live as long as the object uses it.
void lv_obj_add_style(lv_obj_t * obj, const lv_style_t * style, lv_style_selector_t selector)
{
    LV_ASSERT_NULL(style);
    LV_ASSERT_MSG(style->sentinel == LV_STYLE_SENTINEL_VALUE, "Style is not initialized or corrupted");
    // Takes out an existing entry first, so adding the same pair twice leaves one entry, moved to
    // the front of the shared ones. After adding A and then B the order is B, A; adding A again
    // gives A, B. At equal state the front one wins.
    lv_obj_remove_style(obj, style, selector);
    insert_style(obj, first_normal_index(obj), style, selector, false);
    lv_obj_refresh_style(obj, selector, LV_STYLE_PROP_ANY);
}

bool lv_obj_replace_style(lv_obj_t * obj, const lv_style_t * old_style, const lv_style_t * new_style,
                          lv_style_selector_t selector)
{
    bool replaced = false;
    for(uint32_t i = 0; i < obj->style_cnt; i++) {
        // The new style takes over the old one's position and so its precedence. Local styles are
        // left out because they belong to the object.
        if(!obj->styles[i].is_local && obj->styles[i].style == old_style && obj->styles[i].selector == selector) {
            obj->styles[i].style = new_style;
            replaced = true;
        }
    }
    if(replaced) lv_obj_refresh_style(obj, selector, LV_STYLE_PROP_ANY);
    return replaced;
}

// The ANY values and a null style act as wildcards. Transition entries are kept even when they
// match, and matching local styles are freed as well.
void lv_obj_remove_style(lv_obj_t * obj, const lv_style_t * style, lv_style_selector_t selector)
{
    lv_state_t state = lv_obj_style_get_selector_state(selector);
    lv_part_t part = lv_obj_style_get_selector_part(selector);
    bool removed = false;
    uint32_t i = 0;
    while(i < obj->style_cnt) {
        lv_obj_style_t * os = &obj->styles[i];
        lv_state_t s = lv_obj_style_get_selector_state(os->selector);
        lv_part_t p = lv_obj_style_get_selector_part(os->selector);
        bool match = (state == LV_STATE_ANY || s == state) && (part == LV_PART_ANY || p == part) &&
                     (style == nullptr || os->style == style);
        if(!match || os->is_trans) {
            i++;
            continue;
        }
        if(os->is_local) {
            lv_style_t * ls = const_cast<lv_style_t *>(os->style);
            lv_style_reset(ls);
            lv_free(ls);
        }
        // The next entry slides into index i, so i does not advance after a removal.
        memmove(&obj->styles[i], &obj->styles[i + 1], (obj->style_cnt - i - 1) * sizeof(lv_obj_style_t));
        obj->style_cnt--;
        lv_style_resolved_forget();
        removed = true;
    }
    if(obj->style_cnt == 0) {
        lv_free(obj->styles);
        obj->styles = nullptr;
    }
    if(removed) lv_obj_refresh_style(obj, part, LV_STYLE_PROP_ANY);
}

void lv_obj_remove_style_all(lv_obj_t * obj)
{
    lv_obj_remove_style(obj, nullptr, LV_PART_ANY | LV_STATE_ANY);
}

static lv_obj_tree_walk_res_t report_cb(lv_obj_t * obj, void * style)
{
    for(uint32_t i = 0; i < obj->style_cnt; i++) {
        // Null stands for a change in any style: every object with at least one style is
        // refreshed. The break limits it to one refresh per object, however often the style is
        // attached.
        if(style == nullptr || obj->styles[i].style == style) {
            lv_obj_refresh_style(obj, LV_PART_ANY, LV_STYLE_PROP_ANY);
            break;
        }
    }
    return LV_OBJ_TREE_WALK_NEXT;
}

void lv_obj_report_style_change(lv_style_t * style)
{
    if(!g_style_refresh) return;
    lv_obj_tree_walk(nullptr, report_cb, style);
    for(lv_display_t * d = lv_display_get_first(); d; d = d->next) {
        if(d->top_layer) lv_obj_tree_walk(d->top_layer, report_cb, style);
        if(d->sys_layer) lv_obj_tree_walk(d->sys_layer, report_cb, style);
        if(d->bottom_layer) lv_obj_tree_walk(d->bottom_layer, report_cb, style);
    }
}

// Covers the whole subtree, not just the direct children, since an inherited value can pass
// through several levels.
static void notify_children_style(lv_obj_t * obj)
{
    for(uint32_t i = 0; i < lv_obj_get_child_count(obj); i++) {
        lv_obj_t * c = obj->spec_attr->children[i];
        lv_obj_send_event(c, LV_EVENT_STYLE_CHANGED, nullptr);
        notify_children_style(c);
    }
}

void lv_obj_refresh_style(lv_obj_t * obj, lv_part_t part, lv_style_prop_t prop)
{
    if(!g_style_refresh || obj == nullptr) return;
    (void)part;
    // Invalidated before and after: the event below may change the extra draw size, so the old and
    // the new extent both need a redraw.
    lv_obj_invalidate(obj);
    // Only properties that affect layout cost a new layout, and only inheritable ones bother the
    // children. LV_STYLE_PROP_ANY counts as both.
    bool layout = prop == LV_STYLE_PROP_ANY || lv_style_prop_has_flag(prop, LV_STYLE_PROP_FLAG_LAYOUT_UPDATE);
    bool inherit = prop == LV_STYLE_PROP_ANY || lv_style_prop_has_flag(prop, LV_STYLE_PROP_FLAG_INHERITABLE);
    lv_obj_send_event(obj, LV_EVENT_STYLE_CHANGED, nullptr);
    if(layout) lv_obj_mark_layout_as_dirty(obj);
    if(inherit && lv_obj_get_child_count(obj) > 0) notify_children_style(obj);
    lv_obj_invalidate(obj);
}

void lv_obj_enable_style_refresh(bool en)
{
    g_style_refresh = en;
}

// Picks the value for one part from this object's own styles. A style applies if all its state
// bits are set in the object, and the numerically highest state wins. In state 0x21 a style for
// 0x20 beats one for 0x01, while one for 0x40 is skipped.
static bool find_prop(const lv_obj_t * obj, lv_part_t part, lv_style_prop_t prop, lv_style_value_t * v)
{
    lv_state_t state = obj->state;
    lv_state_t state_inv = static_cast<lv_state_t>(~state);
    // Starts below zero so that a style for the default state, which is 0, can still be accepted.
    int32_t weight = -1;
    for(uint32_t i = 0; i < obj->style_cnt; i++) {
        const lv_obj_style_t * os = &obj->styles[i];
        if(lv_obj_style_get_selector_part(os->selector) != part) continue;
        lv_state_t st = lv_obj_style_get_selector_state(os->selector);
        if((st & state_inv) != 0) continue;
        // At equal state the earlier entry stays, which gives local styles and later added shared
        // ones their precedence.
        if(static_cast<int32_t>(st) <= weight) continue;
        lv_style_value_t tmp;
        if(lv_style_find_value(os->style, prop, &tmp)) {
            *v = tmp;
            // An applicable state has no bits beyond the object's own, so none can exceed an exact
            // match and the search may end.
            if(st == state) return true;
            weight = st;
        }
    }
    return weight >= 0;
}

namespace {
/* Properties as resolved through an object's styles and its parents', by
 * object, part, state and property. A new generation (any change that could
 * resolve a property otherwise) empties it at once. The object's own state
 * is part of the key, as widgets draw their parts in passing states. */
struct Resolved {
    const lv_obj_t * obj;
    // Valid only while equal to g_resolved_gen, which makes forgetting the whole table a single
    // increment.
    uint32_t gen;
    uint32_t key;
    lv_style_value_t value;
};
constexpr uint32_t kResolvedBits = 12;
// 4096 slots, one candidate per hash. Two lookups that share a slot overwrite each other, which
// costs a new search but not a wrong value, as obj, key and gen are all compared.
Resolved g_resolved[1u << kResolvedBits];
// Starts at 1 so that the zero-filled slots, with generation 0, do not count as filled.
uint32_t g_resolved_gen = 1;

/* out of line, so that the remembered case stays short */
__attribute__((noinline)) lv_style_value_t resolve(const lv_obj_t * obj, lv_part_t part, lv_style_prop_t prop)
{
    lv_style_value_t v;
    bool inherit = (lv_style_prop_flags_of(prop) & LV_STYLE_PROP_FLAG_INHERITABLE) != 0;
    const lv_obj_t * o = obj;
    lv_part_t p = part;
    while(o) {
        if(find_prop(o, p, prop, &v)) return v;
        // A property that is not inheritable is looked up once, in the requested part only, and
        // otherwise gets the library default.
        if(!inherit) break;
        /* An inherited property of a part comes from the same object's main
         * part first, then from the parent's main part. */
        if(p != LV_PART_MAIN) {
            p = LV_PART_MAIN;
            continue;
        }
        o = o->parent;
    }
    return lv_style_prop_get_default(prop);
}
} // namespace

void lv_style_resolved_forget(void)
{
    // When the counter wraps to 0, entries from long ago could match again, so the table is really
    // cleared and counting restarts at 1.
    if(++g_resolved_gen == 0) {
        memset(g_resolved, 0, sizeof(g_resolved));
        g_resolved_gen = 1;
    }
}

lv_style_value_t lv_obj_get_style_prop(const lv_obj_t * obj, lv_part_t part, lv_style_prop_t prop)
{
    if(obj == nullptr) return lv_style_prop_get_default(prop);
    // Packs the part into the top byte, the state into the middle bits and the property into the
    // low 8: part 0x020000, state 0x20 and property 5 give 0x02002005. Property numbers must stay
    // below 256, or keys would overlap.
    uint32_t key = ((part >> 16) << 24) | (static_cast<uint32_t>(obj->state) << 8) | prop;
    uint32_t h = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(obj) >> 3) * 2654435761u + key * 2246822519u;
    // The top 12 bits of the hash pick the slot, so the index lies between 0 and 4095.
    Resolved & r = g_resolved[h >> (32 - kResolvedBits)];
    if(r.obj == obj && r.key == key && r.gen == g_resolved_gen) return r.value;
    lv_style_value_t v = resolve(obj, part, prop);
    r.obj = obj;
    r.key = key;
    r.gen = g_resolved_gen;
    r.value = v;
    return v;
}

bool lv_obj_has_style_prop(const lv_obj_t * obj, lv_style_selector_t selector, lv_style_prop_t prop)
{
    for(uint32_t i = 0; i < obj->style_cnt; i++) {
        // Needs the exact selector and ignores the current state and inheritance: it tells whether
        // a value is set, not whether it takes effect.
        if(obj->styles[i].selector != selector) continue;
        lv_style_value_t v;
        if(lv_style_get_prop(obj->styles[i].style, prop, &v) == LV_STYLE_RES_FOUND) return true;
    }
    return false;
}

void lv_obj_set_local_style_prop(lv_obj_t * obj, lv_style_prop_t prop, lv_style_value_t value,
                                 lv_style_selector_t selector)
{
    LV_ASSERT_MSG(obj_alive(obj), "invalid object");
    lv_style_t * style = nullptr;
    // There is at most one local style per selector; later properties for the same selector join
    // it.
    for(uint32_t i = 0; i < obj->style_cnt; i++) {
        if(obj->styles[i].is_local && obj->styles[i].selector == selector) {
            style = const_cast<lv_style_t *>(obj->styles[i].style);
            break;
        }
    }
    if(style == nullptr) {
        style = static_cast<lv_style_t *>(lv_malloc(sizeof(lv_style_t)));
        LV_ASSERT_MALLOC(style);
        lv_style_init(style);
        // Index 0 puts it before the other entries, so it wins at equal state. A shared style for
        // a higher matching state still beats it: a local default colour gives way to a shared
        // pressed one while the object is pressed.
        insert_style(obj, 0, style, selector, true);
    }
    lv_style_set_prop(style, prop, value);
    lv_obj_refresh_style(obj, selector, prop);
}

lv_style_res_t lv_obj_get_local_style_prop(lv_obj_t * obj, lv_style_prop_t prop, lv_style_value_t * value,
                                           lv_style_selector_t selector)
{
    for(uint32_t i = 0; i < obj->style_cnt; i++) {
        if(obj->styles[i].is_local && obj->styles[i].selector == selector)
            return lv_style_get_prop(obj->styles[i].style, prop, value);
    }
    return LV_STYLE_RES_NOT_FOUND;
}

// Takes out one property but leaves the local style in the list even if it is now empty. The
// object is refreshed only if the property was there.
bool lv_obj_remove_local_style_prop(lv_obj_t * obj, lv_style_prop_t prop, lv_style_selector_t selector)
{
    for(uint32_t i = 0; i < obj->style_cnt; i++) {
        if(obj->styles[i].is_local && obj->styles[i].selector == selector) {
            bool r = lv_style_remove_prop(const_cast<lv_style_t *>(obj->styles[i].style), prop);
            if(r) lv_obj_refresh_style(obj, selector, prop);
            return r;
        }
    }
    return false;
}

// Each step writes the opacity as a local property for the main part in the default state, so the
// last value remains on the object when the fade ends.
static void fade_anim_cb(void * obj, int32_t v)
{
    lv_obj_set_style_opa(static_cast<lv_obj_t *>(obj), static_cast<lv_opa_t>(v), 0);
}

void lv_obj_fade_in(lv_obj_t * obj, uint32_t time, uint32_t delay)
{
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_var(&a, obj);
    lv_anim_set_values(&a, 0, LV_OPA_COVER);
    lv_anim_set_exec_cb(&a, fade_anim_cb);
    lv_anim_set_duration(&a, time);
    lv_anim_set_delay(&a, delay);
    lv_anim_start(&a);
}

void lv_obj_fade_out(lv_obj_t * obj, uint32_t time, uint32_t delay)
{
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_var(&a, obj);
    // Starts from the opacity in force now, so an object already half transparent does not jump.
    // At the end it is transparent, but neither hidden nor deleted.
    lv_anim_set_values(&a, lv_obj_get_style_opa(obj, 0), LV_OPA_TRANSP);
    lv_anim_set_exec_cb(&a, fade_anim_cb);
    lv_anim_set_duration(&a, time);
    lv_anim_set_delay(&a, delay);
    lv_anim_start(&a);
}

// Multiplies the part's opacity with that of the object's main part and its ancestors, as the
// product over 256: 128 under a parent of 128 gives 64.
lv_opa_t lv_obj_get_style_opa_recursive(const lv_obj_t * obj, lv_part_t part)
{
    uint32_t opa = lv_obj_get_style_opa(obj, part);
    if(part != LV_PART_MAIN) opa = (opa * lv_obj_get_style_opa(obj, LV_PART_MAIN)) >> 8;
    for(const lv_obj_t * p = obj->parent; p && opa > LV_OPA_MIN; p = p->parent) {
        // Nearly opaque parents are left out, since 255 * 255 >> 8 is 254 and each level would
        // otherwise dim the result a little. The loop ends early once nothing visible remains.
        lv_opa_t po = lv_obj_get_style_opa(p, LV_PART_MAIN);
        if(po < LV_OPA_MAX) opa = (opa * po) >> 8;
    }
    if(opa < LV_OPA_MIN) return LV_OPA_TRANSP;
    return static_cast<lv_opa_t>(opa > 255 ? 255 : opa);
}

lv_text_align_t lv_obj_calculate_style_text_align(const lv_obj_t * obj, lv_part_t part, const char * txt)
{
    (void)txt;
    lv_text_align_t a = lv_obj_get_style_text_align(obj, part);
    // Automatic alignment resolves to left whatever the text holds, so callers get a definite
    // alignment.
    return a == LV_TEXT_ALIGN_AUTO ? LV_TEXT_ALIGN_LEFT : a;
}
