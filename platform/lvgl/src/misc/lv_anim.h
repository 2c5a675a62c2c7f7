/**
 * @file lv_anim.h
 * Animations. Each animation changes one value of a variable over time
 * through its exec callback.
 *
 * Timeline: after `delay` ms the value runs from start to end in `duration`
 * ms along the path; with a playback duration it then waits `playback_delay`
 * and runs back (start and end swapped) in `playback_duration`. One run (with
 * its playback) is repeated `repeat_cnt` times in all (0 and 1 both mean a
 * single run; LV_ANIM_REPEAT_INFINITE forever), with `repeat_delay` ms between
 * runs. When an animation starts (at lv_anim_start() without delay, or when its
 * delay has passed) it replaces any other animation of the same variable and
 * exec callback.
 */
#ifndef LV_ANIM_H
#define LV_ANIM_H

#include "lv_types.h"
#include "lv_timer.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LV_ANIM_REPEAT_INFINITE 0xFFFFFFFF
#define LV_ANIM_PLAYTIME_INFINITE 0xFFFFFFFF

typedef enum {
    LV_ANIM_OFF,
    LV_ANIM_ON,
} lv_anim_enable_t;

typedef int32_t (*lv_anim_path_cb_t)(const lv_anim_t *);
typedef void (*lv_anim_exec_xcb_t)(void *, int32_t);
typedef void (*lv_anim_custom_exec_cb_t)(lv_anim_t *, int32_t);
typedef void (*lv_anim_completed_cb_t)(lv_anim_t *);
typedef void (*lv_anim_start_cb_t)(lv_anim_t *);
typedef int32_t (*lv_anim_get_value_cb_t)(lv_anim_t *);
typedef void (*lv_anim_deleted_cb_t)(lv_anim_t *);

typedef struct {
    int16_t x1;
    int16_t y1;
    int16_t x2;
    int16_t y2;
} lv_anim_bezier3_para_t;

struct _lv_anim_t {
    void * var;
    lv_anim_exec_xcb_t exec_cb;
    lv_anim_custom_exec_cb_t custom_exec_cb;
    lv_anim_start_cb_t start_cb;
    lv_anim_completed_cb_t completed_cb;
    lv_anim_deleted_cb_t deleted_cb;
    lv_anim_get_value_cb_t get_value_cb;
    void * user_data;
    lv_anim_path_cb_t path_cb;
    int32_t start_value;
    int32_t current_value;
    int32_t end_value;
    int32_t duration;
    int32_t act_time;     /**< negative while the delay runs */
    uint32_t playback_delay;
    uint32_t playback_duration;
    uint32_t repeat_delay;
    uint32_t repeat_cnt;
    union {
        lv_anim_bezier3_para_t bezier3;
    } parameter;
    uint32_t last_timer_run;
    uint8_t playback_now : 1;
    uint8_t run_round : 1;
    uint8_t start_cb_called : 1;
    uint8_t early_apply : 1;
    /* internal */
    uint8_t deleted : 1;
    uint8_t replaced_others : 1;
    lv_anim_t * next;
};

/** Defaults: duration 500 ms, values 0 to 100, one run, linear path, early apply on. */
void lv_anim_init(lv_anim_t * a);
/** Start a copy of the template; returns the running animation. */
lv_anim_t * lv_anim_start(const lv_anim_t * a);
bool lv_anim_delete(void * var, lv_anim_exec_xcb_t exec_cb);
void lv_anim_delete_all(void);
lv_anim_t * lv_anim_get(void * var, lv_anim_exec_xcb_t exec_cb);
lv_timer_t * lv_anim_get_timer(void);
bool lv_anim_custom_delete(lv_anim_t * a, lv_anim_custom_exec_cb_t exec_cb);
lv_anim_t * lv_anim_custom_get(lv_anim_t * a, lv_anim_custom_exec_cb_t exec_cb);
uint16_t lv_anim_count_running(void);
uint32_t lv_anim_speed(uint32_t speed);
uint32_t lv_anim_speed_clamped(uint32_t speed, uint32_t min_time, uint32_t max_time);
uint32_t lv_anim_speed_to_time(uint32_t speed, int32_t start, int32_t end);
void lv_anim_refr_now(void);
uint32_t lv_anim_get_playtime(const lv_anim_t * a);

int32_t lv_anim_path_linear(const lv_anim_t * a);
int32_t lv_anim_path_ease_in(const lv_anim_t * a);
int32_t lv_anim_path_ease_out(const lv_anim_t * a);
int32_t lv_anim_path_ease_in_out(const lv_anim_t * a);
int32_t lv_anim_path_overshoot(const lv_anim_t * a);
int32_t lv_anim_path_bounce(const lv_anim_t * a);
int32_t lv_anim_path_step(const lv_anim_t * a);
int32_t lv_anim_path_custom_bezier3(const lv_anim_t * a);

static inline void lv_anim_set_var(lv_anim_t * a, void * var) { a->var = var; }
static inline void lv_anim_set_exec_cb(lv_anim_t * a, lv_anim_exec_xcb_t exec_cb) { a->exec_cb = exec_cb; }
static inline void lv_anim_set_duration(lv_anim_t * a, uint32_t duration) { a->duration = (int32_t)duration; }
static inline void lv_anim_set_time(lv_anim_t * a, uint32_t duration) { a->duration = (int32_t)duration; }
static inline void lv_anim_set_delay(lv_anim_t * a, uint32_t delay) { a->act_time = -(int32_t)delay; }
static inline void lv_anim_set_values(lv_anim_t * a, int32_t start, int32_t end)
{
    a->start_value = start;
    a->current_value = INT32_MIN;
    a->end_value = end;
}
static inline void lv_anim_set_custom_exec_cb(lv_anim_t * a, lv_anim_custom_exec_cb_t exec_cb) { a->custom_exec_cb = exec_cb; }
static inline void lv_anim_set_path_cb(lv_anim_t * a, lv_anim_path_cb_t path_cb) { a->path_cb = path_cb; }
static inline void lv_anim_set_start_cb(lv_anim_t * a, lv_anim_start_cb_t start_cb) { a->start_cb = start_cb; }
static inline void lv_anim_set_get_value_cb(lv_anim_t * a, lv_anim_get_value_cb_t get_value_cb) { a->get_value_cb = get_value_cb; }
static inline void lv_anim_set_completed_cb(lv_anim_t * a, lv_anim_completed_cb_t completed_cb) { a->completed_cb = completed_cb; }
#define lv_anim_set_ready_cb lv_anim_set_completed_cb
static inline void lv_anim_set_deleted_cb(lv_anim_t * a, lv_anim_deleted_cb_t deleted_cb) { a->deleted_cb = deleted_cb; }
static inline void lv_anim_set_playback_duration(lv_anim_t * a, uint32_t duration) { a->playback_duration = duration; }
static inline void lv_anim_set_playback_time(lv_anim_t * a, uint32_t duration) { a->playback_duration = duration; }
static inline void lv_anim_set_playback_delay(lv_anim_t * a, uint32_t delay) { a->playback_delay = delay; }
static inline void lv_anim_set_repeat_count(lv_anim_t * a, uint32_t cnt) { a->repeat_cnt = cnt; }
static inline void lv_anim_set_repeat_delay(lv_anim_t * a, uint32_t delay) { a->repeat_delay = delay; }
static inline void lv_anim_set_early_apply(lv_anim_t * a, bool en) { a->early_apply = en ? 1 : 0; }
static inline void lv_anim_set_user_data(lv_anim_t * a, void * user_data) { a->user_data = user_data; }
static inline void lv_anim_set_bezier3_param(lv_anim_t * a, int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    a->parameter.bezier3.x1 = x1;
    a->parameter.bezier3.y1 = y1;
    a->parameter.bezier3.x2 = x2;
    a->parameter.bezier3.y2 = y2;
}
static inline uint32_t lv_anim_get_delay(const lv_anim_t * a) { return (uint32_t)(a->act_time < 0 ? -a->act_time : 0); }
static inline uint32_t lv_anim_get_time(const lv_anim_t * a) { return (uint32_t)a->duration; }
static inline uint32_t lv_anim_get_repeat_count(const lv_anim_t * a) { return a->repeat_cnt; }
static inline void * lv_anim_get_user_data(const lv_anim_t * a) { return a->user_data; }

#ifdef __cplusplus
}
#endif

#endif /* LV_ANIM_H */
