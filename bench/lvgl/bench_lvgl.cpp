// Graphics layer benchmarks: a full redraw of a 320 x 240 screen with 20
// labels and 8 rounded buttons, an idle lv_timer_handler call, and the pool
// use of that screen. Each runs in many short repetitions and is reported
// by their median (BM_..._median), which a busy machine shifts far less
// than a single long run. Built twice from this file: bench_lvgl on our
// graphics layer and, where the LVGL release tree lies beside the checkout,
// bench_lvgl_9_2_2 on that tree, whose figures bench_lvgl is held to.
#include "lvgl.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
std::vector<uint16_t> g_frame(320 * 240);

void flush(lv_display_t * d, const lv_area_t *, uint8_t *)
{
    lv_display_flush_ready(d);
}

lv_display_t * setup()
{
    lv_init();
    lv_display_t * disp = lv_display_create(320, 240);
    lv_display_set_buffers(disp, g_frame.data(), nullptr, static_cast<uint32_t>(g_frame.size() * 2),
                           LV_DISPLAY_RENDER_MODE_DIRECT);
    lv_display_set_flush_cb(disp, flush);
    lv_theme_t * th = lv_theme_default_init(disp, lv_palette_main(LV_PALETTE_BLUE), lv_palette_main(LV_PALETTE_RED),
                                            true, &lv_font_montserrat_14);
    lv_display_set_theme(disp, th);
    lv_obj_t * scr = lv_obj_create(nullptr);
    lv_obj_remove_flag(scr, LV_OBJ_FLAG_SCROLLABLE);
    for(int i = 0; i < 20; i++) {
        lv_obj_t * l = lv_label_create(scr);
        lv_label_set_text_fmt(l, "Label %02d text", i);
        lv_obj_set_pos(l, (i % 2) * 160 + 4, (i / 2) * 12);
    }
    for(int i = 0; i < 8; i++) {
        lv_obj_t * b = lv_button_create(scr);
        lv_obj_set_size(b, 70, 36);
        lv_obj_set_style_radius(b, 15, 0);
        lv_obj_set_pos(b, (i % 4) * 78 + 6, 124 + (i / 4) * 50);
        lv_obj_t * bl = lv_label_create(b);
        lv_label_set_text_fmt(bl, "B%d", i);
        lv_obj_center(bl);
    }
    lv_screen_load(scr);
    lv_refr_now(disp);
    return disp;
}

void BM_FullRedraw(benchmark::State & state)
{
    lv_display_t * disp = setup();
    for(auto _ : state) {
        lv_obj_invalidate(lv_screen_active());
        lv_refr_now(disp);
    }
    lv_mem_monitor_t mon;
    lv_mem_monitor(&mon);
    state.counters["pool_used_bytes"] = static_cast<double>(mon.total_size - mon.free_size);
    state.counters["pool_bytes"] = static_cast<double>(mon.total_size);
    lv_deinit();
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond)->MinTime(0.1)->Repetitions(25)->ReportAggregatesOnly(true);

void BM_IdleTimerHandler(benchmark::State & state)
{
    setup();
    lv_timer_handler();
    for(auto _ : state) benchmark::DoNotOptimize(lv_timer_handler());
    lv_deinit();
}
BENCHMARK(BM_IdleTimerHandler)->Unit(benchmark::kNanosecond)->MinTime(0.1)->Repetitions(25)->ReportAggregatesOnly(true);
} // namespace

BENCHMARK_MAIN();
