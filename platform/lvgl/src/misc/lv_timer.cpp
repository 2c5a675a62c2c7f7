/**
 * @file lv_timer.cpp
 * Timers. Deleted timers are unlinked at once when no handler runs, else at
 * the end of the handler's pass, so a callback may delete any timer.
 */
#include "lv_timer.h"
#include "lv_mem.h"
#include "lv_assert.h"

namespace {
// Runs periodic callbacks from a singly linked list that lv_timer_handler scans from the head,
// where new timers are put in. While g_running is set, lv_timer_delete only marks a timer, and
// unlink_deleted frees it after the pass; g_list_changed tells the handler that a callback created
// or deleted a timer. An async call is a one-shot timer that carries its function and argument in
// a heap block. Nothing here locks, so calls from several threads need a lock around them.
lv_timer_t * g_head = nullptr;
bool g_running = false;
bool g_list_changed = false;
bool g_enabled = true;
// Milliseconds the last handler pass took, read by lv_timer_get_idle.
uint32_t g_idle_last = 0;
lv_timer_handler_resume_cb_t g_resume_cb = nullptr;
void * g_resume_data = nullptr;

// Walks by the address of the link, so removing the head needs no special case. It must not run
// while a scan still holds a timer pointer.
void unlink_deleted()
{
    lv_timer_t ** pp = &g_head;
    while(*pp) {
        lv_timer_t * t = *pp;
        if(t->deleted) {
            *pp = t->next;
            lv_free(t);
        }
        else {
            pp = &t->next;
        }
    }
}

uint32_t time_remaining(const lv_timer_t * t, uint32_t now)
{
    // Unsigned subtraction stays right when the tick wraps: last_run 0xFFFFFFF0 and now 0x10 give
    // 32 elapsed, so a period of 50 has 18 left.
    uint32_t elp = now - t->last_run;
    return elp >= t->period ? 0 : t->period - elp;
}

uint32_t time_remaining(const lv_timer_t * t)
{
    return time_remaining(t, lv_tick_get());
}

/* Run t if its period has passed by `now`; true when the timer list changed meanwhile. */
bool exec(lv_timer_t * t, uint32_t now, bool * ran)
{
    if(t->paused || t->deleted) return false;
    if(time_remaining(t, now) != 0) return false;
    *ran = true;
    // The count before the decrement decides whether the callback runs, so the last repeat (1 to
    // 0) still calls it. A negative count is left alone and repeats forever.
    int32_t original = t->repeat_count;
    if(t->repeat_count > 0) t->repeat_count--;
    // Set before the callback, so that a reset or ready call made inside it is kept.
    t->last_run = now;
    g_list_changed = false;
    if(t->timer_cb && original != 0) t->timer_cb(t);
    // Saved before the expiry delete below, which sets the flag too but needs no rescan: the timer
    // is only marked and its next link stays valid.
    bool changed = g_list_changed;
    if(!t->deleted && t->repeat_count == 0) {
        if(t->auto_delete) lv_timer_delete(t);
        else t->paused = 1;
    }
    return changed;
}
} // namespace

// Frees the whole list at once, so it must not be called from a timer callback.
extern "C" void lv_timer_core_deinit(void)
{
    lv_timer_t * t = g_head;
    while(t) {
        lv_timer_t * n = t->next;
        lv_free(t);
        t = n;
    }
    g_head = nullptr;
    g_running = false;
    g_enabled = true;
}

uint32_t lv_timer_handler(void)
{
    // A callback that calls the handler again gets 1 back, as does any call while timers are
    // disabled.
    if(g_running || !g_enabled) return 1;
    g_running = true;
    /* the tick read once, and again after each callback */
    const uint32_t start = lv_tick_get();
    // Has to be refreshed after a callback: a timer created or reset there has a later last_run
    // than the old value, and the unsigned difference would wrap and make it look overdue.
    uint32_t now = start;
    bool restart;
    do {
        restart = false;
        for(lv_timer_t * t = g_head; t; t = t->next) {
            bool ran_this = false;
            bool changed = exec(t, now, &ran_this);
            /* a callback takes time: the timers after it see the tick as it is then */
            if(ran_this) now = lv_tick_get();
            if(changed) {
                // New timers sit at the head, behind the scan, so only a restart reaches them in
                // this pass.
                restart = true;
                break;
            }
        }
    } while(restart);

    // Remains the result when no timer is active.
    uint32_t next = LV_NO_TIMER_READY;
    for(lv_timer_t * t = g_head; t; t = t->next) {
        if(t->deleted || t->paused) continue;
        uint32_t r = time_remaining(t, now);
        if(r < next) next = r;
    }
    g_running = false;
    unlink_deleted();
    g_idle_last = now - start;
    return next;
}

uint32_t lv_timer_handler_run_in_period(uint32_t period)
{
    // One time stamp shared by all callers, whatever period they pass.
    static uint32_t last = 0;
    if(lv_tick_elaps(last) >= period) {
        last = lv_tick_get();
        return lv_timer_handler();
    }
    return 1;
}

void lv_timer_periodic_handler(void)
{
    lv_timer_handler();
}

void lv_timer_handler_set_resume_cb(lv_timer_handler_resume_cb_t cb, void * data)
{
    g_resume_cb = cb;
    g_resume_data = data;
}

lv_timer_t * lv_timer_create_basic(void)
{
    return lv_timer_create(nullptr, 500, nullptr);
}

// The first run comes one full period after creation. Zeroed memory leaves the timer neither
// paused nor deleted.
lv_timer_t * lv_timer_create(lv_timer_cb_t timer_xcb, uint32_t period, void * user_data)
{
    lv_timer_t * t = static_cast<lv_timer_t *>(lv_malloc_zeroed(sizeof(lv_timer_t)));
    LV_ASSERT_MALLOC(t);
    if(t == nullptr) return nullptr;
    t->period = period;
    t->timer_cb = timer_xcb;
    t->repeat_count = -1;
    t->last_run = lv_tick_get();
    t->user_data = user_data;
    t->auto_delete = 1;
    t->next = g_head;
    g_head = t;
    g_list_changed = true;
    if(g_resume_cb) g_resume_cb(g_resume_data);
    return t;
}

// During a handler pass the memory stays valid until the pass ends, which exec relies on after the
// callback; otherwise the timer is freed before this returns.
void lv_timer_delete(lv_timer_t * timer)
{
    if(timer == nullptr || timer->deleted) return;
    timer->deleted = 1;
    g_list_changed = true;
    if(!g_running) unlink_deleted();
}

void lv_timer_pause(lv_timer_t * timer) { timer->paused = 1; }
// last_run is kept, so a timer paused for longer than its period is due at once.
void lv_timer_resume(lv_timer_t * timer)
{
    timer->paused = 0;
    if(g_resume_cb) g_resume_cb(g_resume_data);
}
void lv_timer_set_cb(lv_timer_t * timer, lv_timer_cb_t timer_cb) { timer->timer_cb = timer_cb; }
void lv_timer_set_period(lv_timer_t * timer, uint32_t period) { timer->period = period; }
// At tick 2000 a period of 500 gives last_run 1499, so 501 ms count as elapsed.
void lv_timer_ready(lv_timer_t * timer) { timer->last_run = lv_tick_get() - timer->period - 1; }
void lv_timer_set_repeat_count(lv_timer_t * timer, int32_t repeat_count) { timer->repeat_count = repeat_count; }
void lv_timer_set_auto_delete(lv_timer_t * timer, bool auto_delete) { timer->auto_delete = auto_delete ? 1 : 0; }
void lv_timer_set_user_data(lv_timer_t * timer, void * user_data) { timer->user_data = user_data; }
void lv_timer_reset(lv_timer_t * timer) { timer->last_run = lv_tick_get(); }
void lv_timer_enable(bool en) { g_enabled = en; }
// A pass of 30 ms gives 70; 100 ms or more gives 0.
uint32_t lv_timer_get_idle(void) { return 100 - (g_idle_last > 100 ? 100 : g_idle_last); }
bool lv_timer_get_paused(lv_timer_t * timer) { return timer->paused != 0; }
void * lv_timer_get_user_data(lv_timer_t * timer) { return timer->user_data; }

uint32_t lv_timer_get_time_until_next(void)
{
    uint32_t next = LV_NO_TIMER_READY;
    for(lv_timer_t * t = g_head; t; t = t->next) {
        if(t->deleted || t->paused) continue;
        uint32_t r = time_remaining(t);
        if(r < next) next = r;
    }
    return next;
}

// Null starts at the head. A timer passed in must still be in the list.
lv_timer_t * lv_timer_get_next(lv_timer_t * timer)
{
    lv_timer_t * t = timer ? timer->next : g_head;
    while(t && t->deleted) t = t->next;
    return t;
}

namespace {
// Owned by the timer's user_data until the call runs or is cancelled.
struct AsyncInfo {
    lv_async_cb_t cb;
    void * user_data;
};

void async_timer_cb(lv_timer_t * t)
{
    // Copied, freed and detached before the call, so a cancel made inside the callback finds
    // nothing to free a second time.
    AsyncInfo info = *static_cast<AsyncInfo *>(t->user_data);
    lv_free(t->user_data);
    t->user_data = nullptr;
    lv_timer_delete(t);
    info.cb(info.user_data);
}
}

lv_result_t lv_async_call(lv_async_cb_t async_xcb, void * user_data)
{
    AsyncInfo * info = static_cast<AsyncInfo *>(lv_malloc(sizeof(AsyncInfo)));
    if(info == nullptr) return LV_RESULT_INVALID;
    info->cb = async_xcb;
    info->user_data = user_data;
    // With period 0 it is due at once; queued from a timer callback, it runs in the same handler
    // pass.
    lv_timer_t * t = lv_timer_create(async_timer_cb, 0, info);
    if(t == nullptr) {
        lv_free(info);
        return LV_RESULT_INVALID;
    }
    lv_timer_set_repeat_count(t, 1);
    return LV_RESULT_OK;
}

// Cancels every pending call with this function and argument, and returns LV_RESULT_INVALID if
// there is none.
lv_result_t lv_async_call_cancel(lv_async_cb_t async_xcb, void * user_data)
{
    lv_result_t res = LV_RESULT_INVALID;
    lv_timer_t * next = nullptr;
    for(lv_timer_t * t = g_head; t; t = next) {
        next = t->next; /* t may be freed below */
        // Only timers with async_timer_cb hold an AsyncInfo in user_data, so this test must come
        // before the cast.
        if(t->deleted || t->timer_cb != async_timer_cb || t->user_data == nullptr) continue;
        AsyncInfo * info = static_cast<AsyncInfo *>(t->user_data);
        if(info->cb == async_xcb && info->user_data == user_data) {
            lv_free(info);
            t->user_data = nullptr;
            lv_timer_delete(t);
            res = LV_RESULT_OK;
        }
    }
    return res;
}
