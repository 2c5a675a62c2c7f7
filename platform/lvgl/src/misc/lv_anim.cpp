/**
 * @file lv_anim.cpp
 * Animations driven by one timer with the display refresh period.
 */
#include "lv_anim.h"
#include "lv_mem.h"
#include "lv_math.h"
#include "lv_assert.h"
#include "../../lv_conf.h"

#include <string.h>

// Runs the animations from one linked list, stepped by a single timer that is paused while the
// list is empty. lv_anim_start() copies a template into a node; each timer call then adds the
// elapsed time to act_time, asks the path callback for a value and hands it to the exec callbacks.
// Removal happens in two stages: a node is first marked deleted, and unlink_deleted() frees it
// later, so user callbacks may start or delete animations while the timer walks the list. Paths
// work in steps of 1/1024 of the way from start to end.
#define LV_ANIM_RESOLUTION 1024
#define LV_ANIM_RES_SHIFT 10

namespace {
constexpr uint32_t kSpeedMask = 0x80000000u; /* a duration holding a speed (lv_anim_speed_clamped) */

lv_anim_t * g_head = nullptr;
lv_timer_t * g_timer = nullptr;
// While set, the delete functions only mark nodes; anim_timer_cb() frees them after its walk.
bool g_in_timer = false;
bool g_list_changed = false;
// Flips between 0 and 1 on each timer call; a node whose run_round equals it has had its step in
// this call.
uint8_t g_run_round = 0;

void unlink_deleted()
{
    lv_anim_t ** pp = &g_head;
    while(*pp) {
        lv_anim_t * a = *pp;
        if(a->deleted) {
            *pp = a->next;
            lv_free(a);
        }
        else {
            pp = &a->next;
        }
    }
}

// Only marks the node, which stays linked and readable until unlink_deleted(). A node already
// marked is skipped, so its deleted_cb does not run twice.
void remove_anim(lv_anim_t * a, bool call_deleted_cb)
{
    if(a->deleted) return;
    a->deleted = 1;
    g_list_changed = true;
    if(call_deleted_cb && a->deleted_cb) a->deleted_cb(a);
}

void exec_value(lv_anim_t * a, int32_t v)
{
    if(v == a->current_value) return;
    a->current_value = v;
    if(a->exec_cb) a->exec_cb(a->var, v);
    // exec_cb may have deleted this animation, hence the second look at the flag.
    if(!a->deleted && a->custom_exec_cb) a->custom_exec_cb(a, v);
}

/* Another animation of the same variable and callback that already runs (or
 * applied its start value early) gives way to a that starts now; one still
 * waiting for its delay stays. */
void remove_concurrent(lv_anim_t * a)
{
    if(a->exec_cb == nullptr && a->custom_exec_cb == nullptr) return;
    for(lv_anim_t * o = g_head; o; o = o->next) {
        if(o == a || o->deleted) continue;
        if(o->act_time < 0 && !o->early_apply) continue;
        if(o->var != a->var) continue;
        if(a->exec_cb && o->exec_cb != a->exec_cb) continue;
        if(!a->exec_cb && o->custom_exec_cb != a->custom_exec_cb) continue;
        remove_anim(o, true);
    }
}

// Ends the animation or sets up its next leg. The count drops at the end of a forward leg only:
// with repeat_cnt 2 and playback it goes 2, 1 after the first forward leg, 0 after the second, and
// the playback that follows ends it. A repeat_cnt of 0 gives a single run.
void completed(lv_anim_t * a)
{
    if(a->playback_now == 0 && a->repeat_cnt > 0 && a->repeat_cnt != LV_ANIM_REPEAT_INFINITE) a->repeat_cnt--;
    if(a->repeat_cnt == 0 && (a->playback_duration == 0 || a->playback_now == 1)) {
        // Marked before the callbacks, so a delete or a new start made from them passes over this
        // node and completed_cb comes before deleted_cb.
        a->deleted = 1;
        g_list_changed = true;
        if(a->completed_cb) a->completed_cb(a);
        if(a->deleted_cb) a->deleted_cb(a);
        return;
    }
    a->act_time = -static_cast<int32_t>(a->repeat_delay);
    if(a->playback_duration != 0) {
        if(a->playback_now == 0) a->act_time = -static_cast<int32_t>(a->playback_delay);
        a->playback_now = a->playback_now == 0 ? 1 : 0;
        int32_t tmp = a->start_value;
        a->start_value = a->end_value;
        a->end_value = tmp;
        // The durations swap along with the values, so step() treats both legs alike; the next
        // swap restores them.
        uint32_t d = static_cast<uint32_t>(a->duration);
        a->duration = static_cast<int32_t>(a->playback_duration);
        a->playback_duration = d;
    }
}

/* A speed given as duration becomes the time the distance takes, within its bounds. */
uint32_t speed_to_time(uint32_t speed_or_time, int32_t start, int32_t end)
{
    if((speed_or_time & kSpeedMask) == 0) return speed_or_time;
    uint32_t d = static_cast<uint32_t>(LV_ABS(start - end));
    uint32_t speed = speed_or_time & 0x3FF;
    // The speed is stored in tens of units per second: 100 units at a stored 20 (200 units/s) take
    // 100 * 100 / 20 = 500 ms. Speed 0 gives 0, which the clamp raises to the minimum time.
    uint32_t time = speed ? (d * 100) / speed : 0;
    uint32_t max_time = (speed_or_time >> 20) & 0x3FF;
    uint32_t min_time = (speed_or_time >> 10) & 0x3FF;
    return LV_CLAMP(min_time * 10, time, max_time * 10);
}

void resolve_time(lv_anim_t * a)
{
    a->duration = static_cast<int32_t>(speed_to_time(static_cast<uint32_t>(a->duration), a->start_value, a->end_value));
    a->playback_duration = speed_to_time(a->playback_duration, a->start_value, a->end_value);
    a->playback_delay = speed_to_time(a->playback_delay, a->start_value, a->end_value);
    a->repeat_delay = speed_to_time(a->repeat_delay, a->start_value, a->end_value);
}

void step(lv_anim_t * a)
{
    uint32_t elaps = lv_tick_elaps(a->last_timer_run);
    a->last_timer_run = lv_tick_get();
    a->act_time += static_cast<int32_t>(elaps);
    if(!a->start_cb_called && a->act_time >= 0) {
        if(!a->replaced_others) remove_concurrent(a);
        a->replaced_others = 1;
        a->start_cb_called = 1;
        if(a->get_value_cb) {
            // Moves the range to begin at the present value and keeps its length: 0 to 100 with a
            // present value of 40 becomes 40 to 140. After an early shift in lv_anim_start() only
            // the difference since then is added.
            int32_t shift = a->get_value_cb(a) - a->start_value;
            a->start_value += shift;
            a->end_value += shift;
        }
        // Must precede the comparisons with duration below: an encoded speed has the top bit set
        // and would read as a negative duration.
        resolve_time(a);
        if(a->start_cb) a->start_cb(a);
        if(a->deleted) return;
    }
    if(a->act_time < 0) return;
    // A late timer call must not carry the path past its end.
    if(a->act_time > a->duration) a->act_time = a->duration;
    int32_t v = a->path_cb ? a->path_cb(a) : a->end_value;
    exec_value(a, v);
    if(a->deleted) return;
    if(a->act_time >= a->duration) completed(a);
}

void anim_timer_cb(lv_timer_t *)
{
    g_in_timer = true;
    g_run_round ^= 1;
    bool restart;
    do {
        restart = false;
        g_list_changed = false;
        // After a callback changed the list, the walk starts again at the head; run_round keeps
        // the nodes already stepped from moving twice.
        for(lv_anim_t * a = g_head; a; a = a->next) {
            if(a->deleted || a->run_round == g_run_round) continue;
            a->run_round = g_run_round;
            step(a);
            if(g_list_changed) {
                restart = true;
                break;
            }
        }
    } while(restart);
    g_in_timer = false;
    unlink_deleted();
    if(g_head == nullptr) lv_timer_pause(g_timer);
}
} // namespace

// Drops the old list without freeing it, because lv_init() has just reset the memory pool.
extern "C" void lv_anim_core_init(void)
{
    g_head = nullptr;
    g_timer = lv_timer_create(anim_timer_cb, LV_DEF_REFR_PERIOD, nullptr);
    lv_timer_pause(g_timer);
}

// Frees the nodes without calling deleted_cb. The timer is only forgotten here; lv_deinit() goes
// on to lv_timer_core_deinit().
extern "C" void lv_anim_core_deinit(void)
{
    lv_anim_t * a = g_head;
    while(a) {
        lv_anim_t * n = a->next;
        lv_free(a);
        a = n;
    }
    g_head = nullptr;
    g_timer = nullptr;
}

void lv_anim_init(lv_anim_t * a)
{
    memset(a, 0, sizeof(*a));
    a->duration = 500;
    a->start_value = 0;
    a->end_value = 100;
    a->repeat_cnt = 1;
    a->path_cb = lv_anim_path_linear;
    a->early_apply = 1;
}

lv_anim_t * lv_anim_start(const lv_anim_t * a)
{
    lv_anim_t * n = static_cast<lv_anim_t *>(lv_malloc(sizeof(lv_anim_t)));
    LV_ASSERT_MALLOC(n);
    if(n == nullptr) return nullptr;
    *n = *a;
    n->deleted = 0;
    n->playback_now = 0;
    n->start_cb_called = 0;
    // Counts as stepped in the present round, so an animation started from a callback waits for
    // the next timer call.
    n->run_round = g_run_round;
    n->last_timer_run = lv_tick_get();
    // Differs from ordinary values, so that exec_value() does not skip the first one.
    n->current_value = INT32_MIN;
    n->next = g_head;
    g_head = n;
    g_list_changed = true;
    n->replaced_others = 0;
    // With a delay act_time is negative, and step() does the replacing once the delay has passed.
    if(n->act_time >= 0) {
        remove_concurrent(n);
        n->replaced_others = 1;
    }
    if(n->early_apply) {
        if(n->get_value_cb) {
            int32_t shift = n->get_value_cb(n) - n->start_value;
            n->start_value += shift;
            n->end_value += shift;
        }
        /* applied without becoming the current value: the first step applies its value again */
        if(n->exec_cb) n->exec_cb(n->var, n->start_value);
        if(!n->deleted && n->custom_exec_cb) n->custom_exec_cb(n, n->start_value);
    }
    /* A timer that waited paused runs at the next handler call; a running one keeps its pace. */
    if(g_timer) lv_timer_resume(g_timer);
    return n;
}

// A null var or exec_cb matches everything, so two nulls remove all animations, with their
// deleted_cb called.
bool lv_anim_delete(void * var, lv_anim_exec_xcb_t exec_cb)
{
    bool del = false;
    for(lv_anim_t * a = g_head; a; a = a->next) {
        if(a->deleted) continue;
        if((a->var == var || var == nullptr) && (a->exec_cb == exec_cb || exec_cb == nullptr)) {
            remove_anim(a, true);
            del = true;
        }
    }
    if(!g_in_timer) unlink_deleted();
    return del;
}

// Unlike lv_anim_delete() with two nulls, this calls no deleted_cb.
void lv_anim_delete_all(void)
{
    for(lv_anim_t * a = g_head; a; a = a->next) {
        if(!a->deleted) {
            a->deleted = 1;
            g_list_changed = true;
        }
    }
    if(!g_in_timer) unlink_deleted();
}

// Here a null var is compared like any other value; only a null exec_cb is a wildcard.
lv_anim_t * lv_anim_get(void * var, lv_anim_exec_xcb_t exec_cb)
{
    for(lv_anim_t * a = g_head; a; a = a->next) {
        if(a->deleted) continue;
        if(a->var == var && (a->exec_cb == exec_cb || exec_cb == nullptr)) return a;
    }
    return nullptr;
}

lv_timer_t * lv_anim_get_timer(void)
{
    return g_timer;
}

// Uses only the var of a; a null a matches every variable.
bool lv_anim_custom_delete(lv_anim_t * a, lv_anim_custom_exec_cb_t exec_cb)
{
    bool del = false;
    for(lv_anim_t * o = g_head; o; o = o->next) {
        if(o->deleted) continue;
        if((a == nullptr || o->var == a->var) && (exec_cb == nullptr || o->custom_exec_cb == exec_cb)) {
            remove_anim(o, true);
            del = true;
        }
    }
    if(!g_in_timer) unlink_deleted();
    return del;
}

lv_anim_t * lv_anim_custom_get(lv_anim_t * a, lv_anim_custom_exec_cb_t exec_cb)
{
    for(lv_anim_t * o = g_head; o; o = o->next) {
        if(o->deleted) continue;
        if(o->var == a->var && (exec_cb == nullptr || o->custom_exec_cb == exec_cb)) return o;
    }
    return nullptr;
}

uint16_t lv_anim_count_running(void)
{
    uint16_t n = 0;
    for(lv_anim_t * a = g_head; a; a = a->next)
        if(!a->deleted) n++;
    return n;
}

uint32_t lv_anim_speed(uint32_t speed)
{
    return lv_anim_speed_clamped(speed, 0, 10000);
}

uint32_t lv_anim_speed_clamped(uint32_t speed, uint32_t min_time, uint32_t max_time)
{
    /* speed in 10 units/s, the times in 10 ms, each in 10 bits */
    if(speed > 10000) speed = 10230;
    if(min_time > 10000) min_time = 10230;
    if(max_time > 10000) max_time = 10230;
    // Rounds to the nearest ten. The cap of 10230 above becomes 1023, the largest value 10 bits
    // hold, so no field spills into its neighbour.
    speed = (speed + 5) / 10;
    min_time = (min_time + 5) / 10;
    max_time = (max_time + 5) / 10;
    return kSpeedMask + (max_time << 20) + (min_time << 10) + speed;
}

// Gives plain milliseconds at once, at least 1: 50 units at 200 units/s take 250, and speed 0
// gives 1.
uint32_t lv_anim_speed_to_time(uint32_t speed, int32_t start, int32_t end)
{
    uint32_t d = static_cast<uint32_t>(LV_ABS(start - end));
    uint32_t t = speed ? (d * 1000) / speed : 0;
    return t ? t : 1;
}

// Steps at once; the next regular call adds only the time since, as each node keeps its
// last_timer_run.
void lv_anim_refr_now(void)
{
    if(g_timer) anim_timer_cb(g_timer);
}

uint32_t lv_anim_get_playtime(const lv_anim_t * a)
{
    if(a->repeat_cnt == LV_ANIM_REPEAT_INFINITE) return LV_ANIM_PLAYTIME_INFINITE;
    uint32_t one = static_cast<uint32_t>(a->duration) + a->playback_delay + a->playback_duration;
    uint32_t cnt = a->repeat_cnt ? a->repeat_cnt : 1;
    // The repeat delay falls between runs, so it counts once less than they do: two runs of 700 ms
    // with 50 between and a delay of 200 make 1650.
    return one * cnt + a->repeat_delay * (cnt - 1) + lv_anim_get_delay(a);
}

namespace {
// Step 512 between 20 and 120 gives 512 * 100 / 1024 + 20 = 70. Steps above 1024 go past the end
// value; the 64-bit product leaves room for wide ranges.
int32_t path_value(const lv_anim_t * a, int32_t step)
{
    int64_t v = static_cast<int64_t>(step) * (a->end_value - a->start_value);
    v >>= LV_ANIM_RES_SHIFT;
    return static_cast<int32_t>(v + a->start_value);
}

int32_t bezier_path(const lv_anim_t * a, double x1, double y1, double x2, double y2)
{
    int32_t t = lv_map(a->act_time, 0, a->duration, 0, LV_BEZIER_VAL_MAX);
    int32_t s = lv_cubic_bezier(t, LV_BEZIER_VAL_FLOAT(x1), LV_BEZIER_VAL_FLOAT(y1), LV_BEZIER_VAL_FLOAT(x2),
                                LV_BEZIER_VAL_FLOAT(y2));
    return path_value(a, s);
}
}

int32_t lv_anim_path_linear(const lv_anim_t * a)
{
    int32_t s = lv_map(a->act_time, 0, a->duration, 0, LV_ANIM_RESOLUTION);
    return path_value(a, s);
}

int32_t lv_anim_path_ease_in(const lv_anim_t * a) { return bezier_path(a, 0.42, 0, 1, 1); }
int32_t lv_anim_path_ease_out(const lv_anim_t * a) { return bezier_path(a, 0, 0, 0.58, 1); }
int32_t lv_anim_path_ease_in_out(const lv_anim_t * a) { return bezier_path(a, 0.42, 0, 0.58, 1); }

int32_t lv_anim_path_overshoot(const lv_anim_t * a)
{
    int32_t t = lv_map(a->act_time, 0, a->duration, 0, LV_BEZIER_VAL_MAX);
    // The last control value, 1300, lies above 1024 and carries the curve past the end before it
    // settles.
    return path_value(a, lv_cubic_bezier(t, 341, 0, 683, 1300));
}

// Falls to the end value, then rebounds twice, by 1/20 and 1/40 of the distance: for a distance of
// 200, by 10 and 5. Each piece rescales t to about 0 to 1024, running backwards while the value
// leaves the end and forwards while it returns.
int32_t lv_anim_path_bounce(const lv_anim_t * a)
{
    int32_t t = lv_map(a->act_time, 0, a->duration, 0, LV_ANIM_RESOLUTION);
    int32_t diff = a->end_value - a->start_value;
    if(t < 408) {
        t = (t * 2500) >> 10;
    }
    else if(t < 614) {
        t -= 408; t = t * 5; t = LV_ANIM_RESOLUTION - t; diff = diff / 20;
    }
    else if(t < 819) {
        t -= 614; t = t * 5; diff = diff / 20;
    }
    else if(t < 921) {
        t -= 819; t = t * 10; t = LV_ANIM_RESOLUTION - t; diff = diff / 40;
    }
    else {
        t -= 921; t = t * 10; diff = diff / 40;
    }
    // The scaled pieces can miss the range slightly: t = 1024 gives 103 * 10 = 1030, and t = 613
    // gives 1024 - 1025 = -1.
    if(t > LV_ANIM_RESOLUTION) t = LV_ANIM_RESOLUTION;
    if(t < 0) t = 0;
    int32_t step = lv_bezier3(t, LV_ANIM_RESOLUTION, 800, 500, 0);
    int32_t v = static_cast<int32_t>((static_cast<int64_t>(step) * diff) >> LV_ANIM_RES_SHIFT);
    return a->end_value - v;
}

int32_t lv_anim_path_step(const lv_anim_t * a)
{
    return a->act_time >= a->duration ? a->end_value : a->start_value;
}

int32_t lv_anim_path_custom_bezier3(const lv_anim_t * a)
{
    const lv_anim_bezier3_para_t * p = &a->parameter.bezier3;
    int32_t t = lv_map(a->act_time, 0, a->duration, 0, LV_BEZIER_VAL_MAX);
    return path_value(a, lv_cubic_bezier(t, p->x1, p->y1, p->x2, p->y2));
}
