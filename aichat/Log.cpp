#include "Log.h"

#include <cstdarg>
#include <ctime>
#include <string>

void get_timestamp(char* buf, unsigned size) {
  if (buf == nullptr || size == 0) return;
  buf[0] = '\0';
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) == nullptr) return;
  if (strftime(buf, size, "%H:%M:%S", &local) == 0) buf[0] = '\0';
}

void aichat_log(const char* level, const char* func, const char* fmt, ...) {
  char ts[9];
  get_timestamp(ts, sizeof ts);

  va_list ap;
  va_start(ap, fmt);
  va_list copy;
  va_copy(copy, ap);
  char small[512];
  int n = vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  std::string message;
  if (n < 0) {
    message = fmt;
  } else if (static_cast<size_t>(n) < sizeof small) {
    message.assign(small, static_cast<size_t>(n));
  } else {
    message.resize(static_cast<size_t>(n) + 1);
    vsnprintf(&message[0], message.size(), fmt, copy);
    message.resize(static_cast<size_t>(n));
  }
  va_end(copy);
  // One call per line so that lines of different threads do not interleave.
  fprintf(stderr, "[%s] (%s) %s: %s\n", level, ts, func, message.c_str());
}
