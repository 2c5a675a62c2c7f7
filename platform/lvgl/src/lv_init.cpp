/**
 * @file lv_init.cpp
 */
#include "lv_internal.h"

// Brings the library up and takes it down, with g_inited making a second lv_init() or an
// lv_deinit() without a prior init return early.
extern "C" void lv_group_core_deinit(void);

static bool g_inited = false;

void lv_init(void)
{
    if(g_inited) {
        LV_LOG_WARN("lv_init: already initialized");
        return;
    }
    lv_mem_reset_pool();
    lv_tick_core_init();
    lv_anim_core_init();
    lv_draw_init();
    g_inited = true;
}

void lv_deinit(void)
{
    if(!g_inited) return;
    lv_indev_core_deinit();
    lv_display_core_deinit();
    lv_theme_default_reset();
    lv_anim_core_deinit();
    lv_timer_core_deinit();
    lv_group_core_deinit();
    // Comes after lv_anim_core_deinit(), which still hands its nodes back with lv_free().
    lv_mem_reset_pool();
    g_inited = false;
}

bool lv_is_initialized(void)
{
    return g_inited;
}
