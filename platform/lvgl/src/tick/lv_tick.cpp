/**
 * @file lv_tick.cpp
 * The millisecond tick: from a callback (the display drivers install one on
 * the monotonic clock), else advanced only by lv_tick_inc(), as in LVGL.
 */
#include "lv_tick.h"

#include <unistd.h>

namespace {
lv_tick_get_cb_t g_tick_cb = nullptr;
lv_delay_cb_t g_delay_cb = nullptr;
uint32_t g_inc_ticks = 0;
}

extern "C" void lv_tick_core_init(void)
{
    /* as lv_init starts LVGL afresh: no tick or delay source yet */
    g_tick_cb = nullptr;
    g_delay_cb = nullptr;
    g_inc_ticks = 0;
}

void lv_tick_inc(uint32_t tick_period)
{
    g_inc_ticks += tick_period;
}

uint32_t lv_tick_get(void)
{
    if(g_tick_cb) return g_tick_cb();
    return g_inc_ticks;
}

uint32_t lv_tick_elaps(uint32_t prev_tick)
{
    return lv_tick_get() - prev_tick;
}

void lv_tick_set_cb(lv_tick_get_cb_t cb)
{
    g_tick_cb = cb;
}

void lv_delay_set_cb(lv_delay_cb_t cb)
{
    g_delay_cb = cb;
}

void lv_delay_ms(uint32_t ms)
{
    if(g_delay_cb) {
        g_delay_cb(ms);
        return;
    }
    /* without a delay source: sleep, since a tick nobody advances would never pass */
    usleep(ms * 1000u);
}
