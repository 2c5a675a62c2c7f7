#include "Log.h"

#include <cstdarg>
#include <ctime>
#include <cstring>
#include <string>

#include "LogLimit.h"

void get_timestamp(char* buf, unsigned size) {
  if (buf == nullptr || size == 0) return;
  buf[0] = '\0';
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) == nullptr) return;
  if (strftime(buf, size, "%H:%M:%S", &local) == 0) buf[0] = '\0';
}

namespace {

// Formats the message into buf (kLogMessageMax + 4 bytes), cut to
// kLogMessageMax and marked "..." when longer; the format itself when it
// cannot be formatted.
const char* FormatMessage(char* buf, const char* fmt, va_list ap) {
  const int n = vsnprintf(buf, kLogMessageMax + 1, fmt, ap);
  if (n < 0) return fmt;
  if (static_cast<size_t>(n) > kLogMessageMax) std::memcpy(buf + kLogMessageMax, "...", 4);
  return buf;
}

}  // namespace

void aichat_log(const char* level, const char* func, const char* fmt, ...) {
  // A line's kind is its call site: the function and the format.
  const LogLimiter::Verdict verdict = SharedLogLimiter().Admit(std::string(func) + ": " + fmt);
  if (!verdict.write) return;
  char ts[9];
  get_timestamp(ts, sizeof ts);

  char message[kLogMessageMax + 4];
  va_list ap;
  va_start(ap, fmt);
  const char* text = FormatMessage(message, fmt, ap);
  va_end(ap);
  // One call per line so that lines of different threads do not interleave.
  if (verdict.left_out == 0) {
    fprintf(stderr, "[%s] (%s) %s: %s\n", level, ts, func, text);
  } else {
    fprintf(stderr, "[%s] (%s) %s: %s\n[%s] (%s) %s: %s\n", level, ts, func,
            LogLimiter::LeftOutText(verdict, fmt).c_str(), level, ts, func, text);
  }
}

void aichat_print(const char* fmt, ...) {
  const LogLimiter::Verdict verdict = SharedLogLimiter().Admit(fmt);
  if (!verdict.write) return;
  char message[kLogMessageMax + 4];
  va_list ap;
  va_start(ap, fmt);
  const char* text = FormatMessage(message, fmt, ap);
  va_end(ap);
  if (verdict.left_out == 0) {
    fprintf(stderr, "%s\n", text);
  } else {
    fprintf(stderr, "%s\n%s\n", LogLimiter::LeftOutText(verdict, fmt).c_str(), text);
  }
}
