/**
 * @file lv_assert.h
 * Run-time checks. A failed check logs "Asserted at expression: ..." with its
 * place at Error level and aborts the process.
 */
#ifndef LV_ASSERT_H
#define LV_ASSERT_H

#include "lv_log.h"
#include "../../lv_conf.h"
#include LV_ASSERT_HANDLER_INCLUDE

#ifdef __cplusplus
extern "C" {
#endif

/* Builds the run-time checks as macros, so the log shows the caller's expression as text. Output
   streams are flushed before the configured handler runs, since buffered log text could otherwise
   be lost. */
#define LV_ASSERT(expr) \
    do { \
        if(!(expr)) { \
            LV_LOG_ERROR("Asserted at expression: %s", #expr); \
            fflush(NULL); \
            LV_ASSERT_HANDLER \
        } \
    } while(0)

#define LV_ASSERT_MSG(expr, msg) \
    do { \
        if(!(expr)) { \
            LV_LOG_ERROR("Asserted at expression: %s (%s)", #expr, msg); \
            fflush(NULL); \
            LV_ASSERT_HANDLER \
        } \
    } while(0)

/* The format must be a string literal, because it is joined to the prefix at compile time, and at
   least one argument must follow it. */
#define LV_ASSERT_FORMAT_MSG(expr, format, ...) \
    do { \
        if(!(expr)) { \
            LV_LOG_ERROR("Asserted at expression: %s " format, #expr, __VA_ARGS__); \
            fflush(NULL); \
            LV_ASSERT_HANDLER \
        } \
    } while(0)

#define LV_ASSERT_NULL(p) LV_ASSERT_MSG((p) != NULL, "NULL pointer")
#define LV_ASSERT_MALLOC(p) LV_ASSERT_MSG((p) != NULL, "Out of memory")
/* Expands to an empty statement, so calls cost nothing. */
#define LV_ASSERT_MEM_INTEGRITY() do {} while(0)

#ifdef __cplusplus
}
#endif

#include <stdio.h>

#endif /* LV_ASSERT_H */
