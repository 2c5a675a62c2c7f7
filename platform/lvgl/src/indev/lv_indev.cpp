/**
 * @file lv_indev.cpp
 * Input devices and the pointer state machine: press, long press, scroll,
 * gesture, release and click.
 */
#include "../lv_internal.h"

#include <string.h>

namespace {
lv_indev_t * g_head = nullptr;
lv_indev_t * g_active = nullptr;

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
        lv_event_push(&e);
        lv_event_send(&indev->event_list, &e, false);
        lv_event_pop(&e);
    }
    return r;
}

bool reset_check(lv_indev_t * indev)
{
    if(indev->reset_query) {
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
        return true;
    }
    return false;
}

lv_obj_t * search_display(lv_display_t * d, lv_point_t * p)
{
    lv_obj_t * found = nullptr;
    if(d->sys_layer) found = lv_indev_search_obj(d->sys_layer, p);
    if(!found && d->top_layer) found = lv_indev_search_obj(d->top_layer, p);
    if(!found && d->act_scr) found = lv_indev_search_obj(d->act_scr, p);
    if(!found && d->bottom_layer) found = lv_indev_search_obj(d->bottom_layer, p);
    return found;
}

/* Find the object that scrolls with this drag, as the press moves past the scroll limit. */
lv_obj_t * find_scroll_obj(lv_indev_t * indev)
{
    lv_obj_t * obj_candidate = nullptr;
    lv_dir_t dir_candidate = LV_DIR_NONE;
    int32_t limit = indev->scroll_limit;
    lv_point_t sum = indev->pointer.scroll_sum;
    bool hor_en = LV_ABS(sum.x) > LV_ABS(sum.y);
    bool ver_en = !hor_en;
    lv_obj_t * o = indev->pointer.act_obj;
    while(o) {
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
        int32_t st = lv_obj_get_scroll_top(o), sb = lv_obj_get_scroll_bottom(o);
        int32_t sl = lv_obj_get_scroll_left(o), sr = lv_obj_get_scroll_right(o);
        if((st > 0 || sb > 0) && ((up_en && sum.y >= limit) || (down_en && sum.y <= -limit))) {
            obj_candidate = o;
            dir_candidate = LV_DIR_VER;
        }
        if((sl > 0 || sr > 0) && ((left_en && sum.x >= limit) || (right_en && sum.x <= -limit))) {
            obj_candidate = o;
            dir_candidate = LV_DIR_HOR;
        }
        if(st <= 0) up_en = false;
        if(sb <= 0) down_en = false;
        if(sl <= 0) left_en = false;
        if(sr <= 0) right_en = false;
        if((left_en && sum.x >= limit) || (right_en && sum.x <= -limit) || (up_en && sum.y >= limit) ||
           (down_en && sum.y <= -limit)) {
            indev->pointer.scroll_dir = hor_en ? LV_DIR_HOR : LV_DIR_VER;
            return o;
        }
        if(!lv_obj_has_flag(o, LV_OBJ_FLAG_SCROLL_CHAIN_HOR) && hor_en) break;
        if(!lv_obj_has_flag(o, LV_OBJ_FLAG_SCROLL_CHAIN_VER) && ver_en) break;
        o = lv_obj_get_parent(o);
    }
    if(obj_candidate) indev->pointer.scroll_dir = dir_candidate;
    return obj_candidate;
}

void scroll_handler(lv_indev_t * indev)
{
    lv_obj_t * so = indev->pointer.scroll_obj;
    if(so == nullptr) {
        indev->pointer.scroll_sum.x += indev->pointer.vect.x;
        indev->pointer.scroll_sum.y += indev->pointer.vect.y;
        if(LV_ABS(indev->pointer.scroll_sum.x) < indev->scroll_limit &&
           LV_ABS(indev->pointer.scroll_sum.y) < indev->scroll_limit) return;
        so = find_scroll_obj(indev);
        if(so == nullptr) return;
        indev->pointer.scroll_obj = so;
        /* Scrolling takes the press from the pressed object. */
        if(indev->pointer.act_obj && indev->pointer.act_obj != so) {
            if(send(indev->pointer.act_obj, LV_EVENT_PRESS_LOST, indev) != LV_RESULT_OK) return;
            if(reset_check(indev)) return;
        }
        lv_obj_add_state(so, LV_STATE_SCROLLED);
        if(send(so, LV_EVENT_SCROLL_BEGIN, indev) != LV_RESULT_OK) return;
        if(reset_check(indev)) return;
    }
    int32_t dx = indev->pointer.scroll_dir == LV_DIR_HOR ? indev->pointer.vect.x : 0;
    int32_t dy = indev->pointer.scroll_dir == LV_DIR_VER ? indev->pointer.vect.y : 0;
    if(dx || dy) {
        if(lv_obj_has_flag(so, LV_OBJ_FLAG_SCROLL_ELASTIC)) {
            int32_t st = lv_obj_get_scroll_top(so), sb = lv_obj_get_scroll_bottom(so);
            if((dy > 0 && st <= 0) || (dy < 0 && sb <= 0)) dy /= 2;
            int32_t sl = lv_obj_get_scroll_left(so), sr = lv_obj_get_scroll_right(so);
            if((dx > 0 && sl <= 0) || (dx < 0 && sr <= 0)) dx /= 2;
            lv_obj_scroll_by(so, dx, dy, LV_ANIM_OFF);
        }
        else {
            lv_obj_scroll_by_bounded(so, dx, dy, LV_ANIM_OFF);
        }
        lv_obj_update_layout(so);
    }
}

void scroll_end(lv_indev_t * indev, lv_obj_t * so)
{
    lv_obj_readjust_scroll(so, LV_ANIM_OFF);
    lv_obj_remove_state(so, LV_STATE_SCROLLED);
    send(so, LV_EVENT_SCROLL_END, indev);
}

void gesture_handler(lv_indev_t * indev)
{
    if(indev->pointer.scroll_obj || indev->pointer.gesture_sent) return;
    lv_obj_t * g = indev->pointer.act_obj;
    while(g && lv_obj_has_flag(g, LV_OBJ_FLAG_GESTURE_BUBBLE)) g = lv_obj_get_parent(g);
    if(g == nullptr) return;
    lv_point_t v = indev->pointer.vect;
    if(LV_ABS(v.x) < indev->gesture_min_velocity && LV_ABS(v.y) < indev->gesture_min_velocity) {
        indev->pointer.gesture_sum.x = 0;
        indev->pointer.gesture_sum.y = 0;
    }
    indev->pointer.gesture_sum.x += v.x;
    indev->pointer.gesture_sum.y += v.y;
    lv_point_t s = indev->pointer.gesture_sum;
    if(LV_ABS(s.x) > indev->gesture_limit || LV_ABS(s.y) > indev->gesture_limit) {
        indev->pointer.gesture_sent = 1;
        if(LV_ABS(s.x) > LV_ABS(s.y)) indev->pointer.gesture_dir = s.x > 0 ? LV_DIR_RIGHT : LV_DIR_LEFT;
        else indev->pointer.gesture_dir = s.y > 0 ? LV_DIR_BOTTOM : LV_DIR_TOP;
        if(send(g, LV_EVENT_GESTURE, indev) != LV_RESULT_OK) return;
        reset_check(indev);
    }
}

void proc_press(lv_indev_t * indev)
{
    if(indev->wait_until_release) return;
    lv_display_t * disp = indev->disp ? indev->disp : lv_display_get_default();
    if(disp == nullptr) return;
    lv_display_update_layout(disp);
    lv_obj_t * act = indev->pointer.act_obj;
    if(act == nullptr ||
       (indev->pointer.scroll_obj == nullptr && !lv_obj_has_flag(act, LV_OBJ_FLAG_PRESS_LOCK))) {
        act = search_display(disp, &indev->pointer.act_point);
    }
    if(act != indev->pointer.act_obj) {
        indev->pointer.last_point = indev->pointer.act_point;
        indev->pointer.vect.x = 0;
        indev->pointer.vect.y = 0;
        if(indev->pointer.act_obj) {
            lv_obj_t * old = indev->pointer.act_obj;
            indev->pointer.act_obj = nullptr;
            if(send(old, LV_EVENT_PRESS_LOST, indev) != LV_RESULT_OK) {
                reset_check(indev);
            }
            if(reset_check(indev)) return;
        }
        indev->pointer.act_obj = act;
        indev->pointer.last_obj = act;
        if(act) {
            indev->pointer.throwing = 0;
            if(indev->pointer.scroll_obj) {
                lv_obj_t * so = indev->pointer.scroll_obj;
                indev->pointer.scroll_obj = nullptr;
                scroll_end(indev, so);
            }
            indev->pr_timestamp = lv_tick_get();
            indev->long_pr_sent = 0;
            indev->pointer.scroll_sum.x = indev->pointer.scroll_sum.y = 0;
            indev->pointer.scroll_dir = LV_DIR_NONE;
            indev->pointer.gesture_dir = LV_DIR_NONE;
            indev->pointer.gesture_sent = 0;
            indev->pointer.gesture_sum.x = indev->pointer.gesture_sum.y = 0;
            indev->pointer.press_moved = 0;
            if(send(act, LV_EVENT_PRESSED, indev) != LV_RESULT_OK) {
                reset_check(indev);
                return;
            }
            if(reset_check(indev)) return;
        }
    }
    act = indev->pointer.act_obj;
    if(act == nullptr) return;
    if(indev->pointer.vect.x || indev->pointer.vect.y) indev->pointer.press_moved = 1;
    if(send(act, LV_EVENT_PRESSING, indev) != LV_RESULT_OK) {
        reset_check(indev);
        return;
    }
    if(reset_check(indev) || indev->wait_until_release) return;
    scroll_handler(indev);
    if(reset_check(indev) || indev->wait_until_release) return;
    gesture_handler(indev);
    if(reset_check(indev) || indev->wait_until_release) return;
    act = indev->pointer.act_obj;
    if(act == nullptr) return;
    if(indev->pointer.scroll_obj == nullptr && indev->long_pr_sent == 0) {
        if(lv_tick_elaps(indev->pr_timestamp) > indev->long_press_time) {
            indev->long_pr_sent = 1;
            indev->longpr_rep_timestamp = lv_tick_get();
            if(send(act, LV_EVENT_LONG_PRESSED, indev) != LV_RESULT_OK) {
                reset_check(indev);
                return;
            }
            if(reset_check(indev)) return;
        }
    }
    else if(indev->pointer.scroll_obj == nullptr && indev->long_pr_sent == 1) {
        if(lv_tick_elaps(indev->longpr_rep_timestamp) > indev->long_press_repeat_time) {
            indev->longpr_rep_timestamp = lv_tick_get();
            if(send(act, LV_EVENT_LONG_PRESSED_REPEAT, indev) != LV_RESULT_OK) {
                reset_check(indev);
                return;
            }
            reset_check(indev);
        }
    }
}

void proc_release(lv_indev_t * indev)
{
    if(indev->wait_until_release) {
        lv_obj_t * act = indev->pointer.act_obj;
        lv_obj_t * so = indev->pointer.scroll_obj;
        indev->pointer.act_obj = nullptr;
        indev->pointer.last_obj = nullptr;
        indev->pointer.scroll_obj = nullptr;
        indev->pr_timestamp = 0;
        indev->longpr_rep_timestamp = 0;
        indev->wait_until_release = 0;
        if(act) lv_obj_remove_state(act, LV_STATE_PRESSED);
        if(so) scroll_end(indev, so);
        return;
    }
    lv_obj_t * act = indev->pointer.act_obj;
    lv_obj_t * so = indev->pointer.scroll_obj;
    if(act) {
        if(send(act, LV_EVENT_RELEASED, indev) != LV_RESULT_OK) {
            reset_check(indev);
            act = nullptr;
        }
        if(reset_check(indev)) return;
        act = indev->pointer.act_obj;
        if(act && so == nullptr) {
            if(indev->long_pr_sent == 0) {
                if(send(act, LV_EVENT_SHORT_CLICKED, indev) != LV_RESULT_OK) {
                    reset_check(indev);
                    act = nullptr;
                }
                if(reset_check(indev)) return;
            }
            act = indev->pointer.act_obj;
            if(act && send(act, LV_EVENT_CLICKED, indev) != LV_RESULT_OK) reset_check(indev);
            if(reset_check(indev)) return;
        }
        indev->pointer.act_obj = nullptr;
        indev->pr_timestamp = 0;
        indev->longpr_rep_timestamp = 0;
    }
    so = indev->pointer.scroll_obj;
    if(so == nullptr) return;
    /* A scroll goes on after the release with the finger's speed, slowing down. */
    lv_point_t & tv = indev->pointer.scroll_throw_vect;
    if(indev->pointer.scroll_dir == LV_DIR_HOR) tv.y = 0;
    else tv.x = 0;
    if(!indev->pointer.throwing) {
        indev->pointer.throwing = 1;
        if(!lv_obj_has_flag(so, LV_OBJ_FLAG_SCROLL_MOMENTUM)) tv.x = tv.y = 0;
        if(tv.x || tv.y) {
            if(send(so, LV_EVENT_SCROLL_THROW_BEGIN, indev) != LV_RESULT_OK || reset_check(indev)) return;
        }
    }
    if(tv.x || tv.y) {
        lv_obj_scroll_by_bounded(so, tv.x, tv.y, LV_ANIM_OFF);
        int32_t keep = 100 - indev->scroll_throw;
        tv.x = tv.x * keep / 100;
        tv.y = tv.y * keep / 100;
    }
    if(tv.x == 0 && tv.y == 0) {
        indev->pointer.scroll_obj = nullptr;
        indev->pointer.throwing = 0;
        scroll_end(indev, so);
    }
}

void read_one(lv_indev_t * indev, lv_indev_data_t * data)
{
    memset(data, 0, sizeof(*data));
    data->state = indev->state;
    data->point = indev->pointer.last_raw_point;
    if(indev->read_cb) indev->read_cb(indev, data);
}

void process_pointer(lv_indev_t * indev, lv_indev_data_t * data)
{
    lv_display_t * disp = indev->disp ? indev->disp : lv_display_get_default();
    lv_point_t p = data->point;
    if(disp) {
        p.x = LV_CLAMP(0, p.x, disp->hor_res - 1);
        p.y = LV_CLAMP(0, p.y, disp->ver_res - 1);
    }
    indev->pointer.last_raw_point = data->point;
    indev->pointer.act_point = p;
    indev->state = data->state;
    if(data->state == LV_INDEV_STATE_PRESSED) {
        indev->pointer.vect.x = indev->pointer.act_point.x - indev->pointer.last_point.x;
        indev->pointer.vect.y = indev->pointer.act_point.y - indev->pointer.last_point.y;
        indev->pointer.scroll_throw_vect.x = (indev->pointer.scroll_throw_vect.x + indev->pointer.vect.x) / 2;
        indev->pointer.scroll_throw_vect.y = (indev->pointer.scroll_throw_vect.y + indev->pointer.vect.y) / 2;
        proc_press(indev);
        if(disp) lv_display_trigger_activity(disp);
    }
    else {
        proc_release(indev);
    }
    indev->pointer.last_point = indev->pointer.act_point;
}
} // namespace

void lv_indev_core_deinit(void)
{
    while(g_head) lv_indev_delete(g_head);
    g_active = nullptr;
}

void lv_indev_forget_obj(lv_obj_t * obj)
{
    auto within = [obj](lv_obj_t * o) {
        for(; o; o = o->parent)
            if(o == obj) return true;
        return false;
    };
    for(lv_indev_t * i = g_head; i; i = i->next) {
        if(within(i->pointer.last_obj)) i->pointer.last_obj = nullptr;
        if(within(i->pointer.last_pressed)) i->pointer.last_pressed = nullptr;
        if(within(i->pointer.act_obj) || within(i->pointer.scroll_obj)) {
            /* The press goes with the object: forget it now, or when the
             * device's own processing returns. */
            i->pointer.act_obj = nullptr;
            i->pointer.scroll_obj = nullptr;
            i->reset_query = 1;
            if(g_active != i) reset_check(i);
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
    i->disp = lv_display_get_default();
    i->scroll_limit = 10;
    i->scroll_throw = 10;
    i->gesture_min_velocity = 3;
    i->gesture_limit = 50;
    i->long_press_time = 400;
    i->long_press_repeat_time = 100;
    i->read_timer = lv_timer_create(lv_indev_read_timer_cb, LV_DEF_REFR_PERIOD, i);
    lv_indev_t ** tail = &g_head;
    while(*tail) tail = &(*tail)->next;
    *tail = i;
    return i;
}

void lv_indev_delete(lv_indev_t * indev)
{
    if(indev == nullptr) return;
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

lv_indev_t * lv_indev_get_next(lv_indev_t * indev) { return indev ? indev->next : g_head; }

void lv_indev_read(lv_indev_t * indev)
{
    if(indev == nullptr || !indev->enabled) return;
    g_active = indev;
    lv_indev_data_t data;
    int guard = 0;
    do {
        read_one(indev, &data);
        if(indev->type == LV_INDEV_TYPE_POINTER) process_pointer(indev, &data);
        if(g_active == nullptr) break; /* deleted meanwhile */
        if(indev->stop_processing_query) {
            indev->stop_processing_query = 0;
            break;
        }
    } while(data.continue_reading && ++guard < 64);
    g_active = nullptr;
}

void lv_indev_read_timer_cb(lv_timer_t * timer)
{
    lv_indev_read(static_cast<lv_indev_t *>(lv_timer_get_user_data(timer)));
}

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
void lv_indev_set_long_press_repeat_time(lv_indev_t * indev, uint16_t t) { indev->long_press_repeat_time = t; }
void lv_indev_set_scroll_limit(lv_indev_t * indev, uint8_t v) { indev->scroll_limit = v; }
void lv_indev_set_scroll_throw(lv_indev_t * indev, uint8_t v) { indev->scroll_throw = v; }
void lv_indev_set_gesture_limit(lv_indev_t * indev, uint8_t v) { indev->gesture_limit = v; }
void lv_indev_set_gesture_min_velocity(lv_indev_t * indev, uint8_t v) { indev->gesture_min_velocity = v; }
void lv_indev_set_mode(lv_indev_t * indev, lv_indev_mode_t mode)
{
    indev->mode = mode;
    if(mode == LV_INDEV_MODE_EVENT) lv_timer_pause(indev->read_timer);
    else lv_timer_resume(indev->read_timer);
}
lv_indev_mode_t lv_indev_get_mode(lv_indev_t * indev) { return indev->mode; }

void lv_indev_reset(lv_indev_t * indev, lv_obj_t * obj)
{
    for(lv_indev_t * i = g_head; i; i = i->next) {
        if(indev && i != indev) continue;
        if(obj == nullptr || i->pointer.act_obj == obj || i->pointer.last_obj == obj) {
            i->reset_query = 1;
            if(g_active != i) reset_check(i);
        }
    }
}

void lv_indev_stop_processing(lv_indev_t * indev) { indev->stop_processing_query = 1; }

void lv_indev_reset_long_press(lv_indev_t * indev)
{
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

void lv_indev_wait_release(lv_indev_t * indev)
{
    if(indev) indev->wait_until_release = 1;
}

lv_obj_t * lv_indev_get_active_obj(void) { return g_active ? g_active->pointer.act_obj : nullptr; }
lv_timer_t * lv_indev_get_read_timer(lv_indev_t * indev) { return indev->read_timer; }
bool lv_indev_get_press_moved(const lv_indev_t * indev) { return indev->pointer.press_moved; }

lv_obj_t * lv_indev_search_obj(lv_obj_t * obj, lv_point_t * point)
{
    if(obj == nullptr || lv_obj_has_flag(obj, LV_OBJ_FLAG_HIDDEN)) return nullptr;
    lv_area_t a;
    lv_obj_get_click_area(obj, &a);
    bool on = lv_area_is_point_on(&a, point, 0);
    if(!on && !lv_obj_has_flag(obj, LV_OBJ_FLAG_OVERFLOW_VISIBLE)) return nullptr;
    for(int32_t i = static_cast<int32_t>(lv_obj_get_child_count(obj)) - 1; i >= 0; i--) {
        lv_obj_t * found = lv_indev_search_obj(lv_obj_get_child(obj, i), point);
        if(found) return found;
    }
    if(on && lv_obj_hit_test(obj, point)) return obj;
    return nullptr;
}

void lv_indev_add_event_cb(lv_indev_t * indev, lv_event_cb_t event_cb, lv_event_code_t filter, void * user_data)
{
    lv_event_add(&indev->event_list, event_cb, filter, user_data);
}
