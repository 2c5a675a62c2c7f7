/**
 * @file lv_log.cpp
 */
#include "lv_log.h"
#include "../tick/lv_tick.h"

#include <stdio.h>
#include <string.h>

namespace {
// Holds one receiver at most: registering another replaces it, and null leaves only standard
// output.
lv_log_print_g_cb_t g_print_cb = nullptr;
uint32_t g_last_log_time = 0;
// Indexed by level, so the order must follow LV_LOG_LEVEL_TRACE (0) to LV_LOG_LEVEL_USER (4).
const char * const kLevelNames[] = {"Trace", "Info", "Warn", "Error", "User"};
}

void lv_log_register_print_cb(lv_log_print_g_cb_t print_cb)
{
    g_print_cb = print_cb;
}

void lv_log_add(lv_log_level_t level, const char * file, int line, const char * func, const char * format, ...)
{
    // Besides filtering, this keeps LV_LOG_LEVEL_NONE and above from indexing past the five names.
    if(level < LV_LOG_LEVEL || level >= LV_LOG_LEVEL_NONE) return;
    char msg[512];
    va_list args;
    va_start(args, format);
    vsnprintf(msg, sizeof(msg), format, args);
    va_end(args);

    const char * base = strrchr(file, '/');
    base = base ? base + 1 : file;
    uint32_t t = lv_tick_get();
    char buf[768];
    // With t = 12345 and the last line at 12000 the stamp reads (12.345, +345); text beyond the
    // buffer is cut.
    snprintf(buf, sizeof(buf), "[%s]\t(%" PRIu32 ".%03" PRIu32 ", +%" PRIu32 ")\t %s: %s %s:%d\n", kLevelNames[level],
             t / 1000, t % 1000, t - g_last_log_time, func, msg, base, line);
    g_last_log_time = t;
    fputs(buf, stdout);
    fflush(stdout);
    if(g_print_cb) g_print_cb(level, buf);
}

void lv_log(const char * format, ...)
{
    char msg[512];
    va_list args;
    va_start(args, format);
    vsnprintf(msg, sizeof(msg), format, args);
    va_end(args);
    fputs(msg, stdout);
    fflush(stdout);
    // Raw text skips the level filter and leaves the elapsed-time base unchanged.
    if(g_print_cb) g_print_cb(LV_LOG_LEVEL_USER, msg);
}
