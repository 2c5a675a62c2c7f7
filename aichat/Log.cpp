/*
 * Formats each log message into a fixed stack buffer and writes it with a local time stamp.
 */
#include "Log.h"

#include <cstdarg>
#include <ctime>
#include <cstring>

void get_timestamp(char* buf, unsigned size) {
  if (buf == nullptr || size == 0) return;
  buf[0] = '\0';
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) == nullptr) return;
  if (strftime(buf, size, "%H:%M:%S", &local) == 0) buf[0] = '\0';
}

void aichat_log(const char* level, const char* func, const char* fmt, ...) {
  // "HH:MM:SS" takes 8 characters plus the terminating zero.
  char ts[9];
  get_timestamp(ts, sizeof ts);

  char message[kLogMessageMax + 4];
  va_list ap;
  va_start(ap, fmt);
  const int n = vsnprintf(message, kLogMessageMax + 1, fmt, ap);
  va_end(ap);
  const char* text = message;
  if (n < 0) {
    // When formatting fails, the bare format string is printed instead.
    text = fmt;
  } else if (static_cast<size_t>(n) > kLogMessageMax) {
    // The four bytes include the terminating zero: a 2000-byte message keeps its first 1024 bytes
    // and prints as 1027.
    std::memcpy(message + kLogMessageMax, "...", 4);
  }
  // One call per line so that lines of different threads do not interleave.
  fprintf(stderr, "[%s] (%s) %s: %s\n", level, ts, func, text);
}
