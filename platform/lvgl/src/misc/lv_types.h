/**
 * @file lv_types.h
 * Basic types and forward declarations shared by every module.
 */
#ifndef LV_TYPES_H
#define LV_TYPES_H

#include <stdint.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdarg.h>
#include <inttypes.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Provides version numbers, compiler and platform macros, and struct names that headers can use in
   pointers before the structs are defined. The attribute macros expand to nothing, so code marked
   with them compiles like unmarked code. Code that needs a struct's size or members must include
   the header that defines it. */
#define LVGL_VERSION_MAJOR 9
#define LVGL_VERSION_MINOR 2
#define LVGL_VERSION_PATCH 0
#define LVGL_VERSION_INFO ""
/* Holds for the same major version and a minor and patch no newer than this one. With 9.2.0, (9,
   1, 5) passes because 1 < 2, (9, 2, 1) fails on the patch and (8, 3, 0) on the major. */
#define LV_VERSION_CHECK(x, y, z) \
    (x == LVGL_VERSION_MAJOR && (y < LVGL_VERSION_MINOR || (y == LVGL_VERSION_MINOR && z <= LVGL_VERSION_PATCH)))

#define LV_ATTRIBUTE_LARGE_CONST
#define LV_ATTRIBUTE_LARGE_RAM_ARRAY
#define LV_ATTRIBUTE_FAST_MEM
#define LV_ATTRIBUTE_MEM_ALIGN
#define LV_ATTRIBUTE_MEM_ALIGN_SIZE 1
#define LV_ATTRIBUTE_EXTERN_DATA
#define LV_ATTRIBUTE_TIMER_HANDLER
#define LV_ATTRIBUTE_FLUSH_READY
#define LV_ATTRIBUTE_TICK_INC
#define LV_BIG_ENDIAN_SYSTEM 0
/* Pasting with ## keeps the macro's own spelling in the enumerator's name, while the value after
   the equals sign is expanded. */
#define LV_EXPORT_CONST_INT(int_value) enum { lv_export_##int_value = int_value }
#define LV_UNUSED(x) ((void)(x))
#define LV_FORMAT_ATTRIBUTE(fmtstr, vararg) __attribute__((format(printf, fmtstr, vararg)))
#define LV_PRIX32 PRIX32

#define LV_STDLIB_BUILTIN 0
#define LV_STDLIB_CLIB 1

/** Result of a call that may delete its object. */
typedef enum {
    LV_RESULT_INVALID = 0, /**< The object was deleted while the call ran. */
    LV_RESULT_OK,          /**< The object is still valid. */
} lv_result_t;

typedef uintptr_t lv_uintptr_t;
typedef intptr_t lv_intptr_t;
/* An integer type, so divisions on it drop the fraction. */
typedef int32_t lv_value_precise_t;

typedef struct _lv_obj_t lv_obj_t;
typedef struct _lv_obj_class_t lv_obj_class_t;
typedef struct _lv_display_t lv_display_t;
typedef struct _lv_indev_t lv_indev_t;
typedef struct _lv_event_t lv_event_t;
typedef struct _lv_event_dsc_t lv_event_dsc_t;
typedef struct _lv_timer_t lv_timer_t;
typedef struct _lv_anim_t lv_anim_t;
typedef struct _lv_font_t lv_font_t;
typedef struct _lv_theme_t lv_theme_t;
typedef struct _lv_layer_t lv_layer_t;
typedef struct _lv_draw_task_t lv_draw_task_t;
typedef struct _lv_draw_buf_t lv_draw_buf_t;
typedef struct _lv_group_t lv_group_t;
typedef struct _lv_cache_entry_t lv_cache_entry_t;
typedef struct _lv_style_transition_dsc_t lv_style_transition_dsc_t;
typedef struct _lv_color_filter_dsc_t lv_color_filter_dsc_t;
typedef struct _lv_grad_dsc_t lv_grad_dsc_t;

#ifdef __cplusplus
}
#endif

#endif /* LV_TYPES_H */
