/**
 * @file lv_conf_bench.h
 * The desktop's settings (lv_conf.h) for timing the LVGL release tree
 * against our layer on the same scene: without the SDL window and without
 * the library's run-time checks, which our layer does not make either.
 */
#ifndef LV_CONF_BENCH_H
#define LV_CONF_BENCH_H

#define LV_USE_SDL 0
#include "../../platform/lvgl/lv_conf.h"

#undef LV_USE_ASSERT_NULL
#undef LV_USE_ASSERT_MALLOC
#undef LV_USE_ASSERT_STYLE
#undef LV_USE_ASSERT_OBJ
#define LV_USE_ASSERT_NULL 0
#define LV_USE_ASSERT_MALLOC 0
#define LV_USE_ASSERT_STYLE 0
#define LV_USE_ASSERT_OBJ 0

#endif /* LV_CONF_BENCH_H */
