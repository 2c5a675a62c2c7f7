/**
 * @file lv_log.h
 * Log macros. A line reads
 * "[Level]\t(sec.ms, +elapsed)\t function: message file:line".
 */
#ifndef LV_LOG_H
#define LV_LOG_H

#include "lv_types.h"
#include "../../lv_conf.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LV_LOG_LEVEL_TRACE 0
#define LV_LOG_LEVEL_INFO 1
#define LV_LOG_LEVEL_WARN 2
#define LV_LOG_LEVEL_ERROR 3
#define LV_LOG_LEVEL_USER 4
#define LV_LOG_LEVEL_NONE 5
#define LV_LOG_LEVEL_NUM 6

typedef int8_t lv_log_level_t;

/** Receives each formatted log line (in addition to standard output). */
typedef void (*lv_log_print_g_cb_t)(lv_log_level_t level, const char * buf);

void lv_log_register_print_cb(lv_log_print_g_cb_t print_cb);
/** Print a raw text through the log output. */
void lv_log(const char * format, ...) LV_FORMAT_ATTRIBUTE(1, 2);
/** Add a log line; prefer the LV_LOG_... macros. */
void lv_log_add(lv_log_level_t level, const char * file, int line, const char * func, const char * format, ...)
LV_FORMAT_ATTRIBUTE(5, 6);

#define LV_LOG_FILE __FILE__
#define LV_LOG_LINE __LINE__

#if LV_LOG_LEVEL <= LV_LOG_LEVEL_TRACE
#define LV_LOG_TRACE(...) lv_log_add(LV_LOG_LEVEL_TRACE, LV_LOG_FILE, LV_LOG_LINE, __func__, __VA_ARGS__)
#else
#define LV_LOG_TRACE(...) do {} while(0)
#endif
#if LV_LOG_LEVEL <= LV_LOG_LEVEL_INFO
#define LV_LOG_INFO(...) lv_log_add(LV_LOG_LEVEL_INFO, LV_LOG_FILE, LV_LOG_LINE, __func__, __VA_ARGS__)
#else
#define LV_LOG_INFO(...) do {} while(0)
#endif
#define LV_LOG_WARN(...) lv_log_add(LV_LOG_LEVEL_WARN, LV_LOG_FILE, LV_LOG_LINE, __func__, __VA_ARGS__)
#define LV_LOG_ERROR(...) lv_log_add(LV_LOG_LEVEL_ERROR, LV_LOG_FILE, LV_LOG_LINE, __func__, __VA_ARGS__)
#define LV_LOG_USER(...) lv_log_add(LV_LOG_LEVEL_USER, LV_LOG_FILE, LV_LOG_LINE, __func__, __VA_ARGS__)
#define LV_LOG(...) lv_log(__VA_ARGS__)

#ifdef __cplusplus
}
#endif

#endif /* LV_LOG_H */
