/**
 * @file lv_tick.cpp
 * Millisecond tick from CLOCK_MONOTONIC (immune to changes of the wall
 * clock), or from a callback, or advanced by lv_tick_inc().
 */
#include "lv_tick.h"

#include <time.h>
#include <unistd.h>

namespace {
lv_tick_get_cb_t g_tick_cb = nullptr;
lv_delay_cb_t g_delay_cb = nullptr;
uint32_t g_inc_ticks = 0;
uint64_t g_base_ms = 0;
bool g_have_base = false;

uint32_t monotonic_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t now = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    if(!g_have_base) {
        g_base_ms = now;
        g_have_base = true;
    }
    /* Milliseconds since the library was initialised. */
    return static_cast<uint32_t>(now - g_base_ms);
}
}

extern "C" void lv_tick_core_init(void)
{
    /* as lv_init starts LVGL afresh: no tick or delay source yet */
    g_tick_cb = nullptr;
    g_delay_cb = nullptr;
    g_have_base = false;
    g_inc_ticks = 0;
    (void)monotonic_ms();
}

void lv_tick_inc(uint32_t tick_period)
{
    g_inc_ticks += tick_period;
}

uint32_t lv_tick_get(void)
{
    if(g_tick_cb) return g_tick_cb();
    return monotonic_ms() + g_inc_ticks;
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
    uint32_t start = lv_tick_get();
    while(lv_tick_elaps(start) < ms) usleep(1000);
}
