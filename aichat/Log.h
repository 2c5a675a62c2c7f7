// Log lines of the chat client: one line to standard error,
// "[LEVEL] (HH:MM:SS) function: message". Lines of one call site that come
// faster than a few a second are left out and counted (LogLimit.h).
#pragma once

#include <cstddef>
#include <cstdio>

// Writes the local time as "%H:%M:%S" into buf (9 bytes hold it with its
// terminating zero). A buffer that is too small receives an empty string.
void get_timestamp(char* buf, unsigned size);

// Longest message of one log line, in bytes; a longer one (a server's text,
// say) is cut there and ends in "...".
constexpr size_t kLogMessageMax = 1024;

// Writes one prefixed log line; level is "INFO", "WARN" or "ERRO" and func
// the unqualified name of the calling function.
void aichat_log(const char* level, const char* func, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Writes one line without the prefix (the intent dispatcher's own lines):
// the message of fmt, cut like any other, and a line break.
void aichat_print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

#define LOG_INFO(...) aichat_log("INFO", __func__, __VA_ARGS__)
#define LOG_WARN(...) aichat_log("WARN", __func__, __VA_ARGS__)
#define LOG_ERROR(...) aichat_log("ERRO", __func__, __VA_ARGS__)
