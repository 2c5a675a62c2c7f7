/**
 * @file lv_tick.h
 * The millisecond tick: lv_tick_set_cb() installs its source (the display
 * drivers install one on CLOCK_MONOTONIC); without one, lv_tick_inc()
 * advances it.
 */
#ifndef LV_TICK_H
#define LV_TICK_H

#include "../misc/lv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t (*lv_tick_get_cb_t)(void);
typedef void (*lv_delay_cb_t)(uint32_t ms);

/** Advance the tick by a number of milliseconds (for an external tick source). */
void lv_tick_inc(uint32_t tick_period);
uint32_t lv_tick_get(void);
/** Milliseconds since prev_tick, correct across the 32-bit wrap. */
uint32_t lv_tick_elaps(uint32_t prev_tick);
void lv_delay_ms(uint32_t ms);
/** Use cb as the tick source; NULL: the tick advances by lv_tick_inc() only. */
void lv_tick_set_cb(lv_tick_get_cb_t cb);
void lv_delay_set_cb(lv_delay_cb_t cb);

#ifdef __cplusplus
}
#endif

#endif /* LV_TICK_H */
