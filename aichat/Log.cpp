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

// Writes one line of this kind unless the limiter leaves it out: the
// prefix "[LEVEL] (HH:MM:SS) function: " when level is not null, then the
// message of fmt, cut to kLogMessageMax and marked "..." when longer. The
// count of lines of the kind left out before it goes first, in the same
// form; each call writes its lines at once, so that lines of different
// threads do not interleave.
void WriteLine(const std::string& kind, const char* level, const char* func, const char* fmt,
               va_list ap) {
  const LogLimiter::Verdict verdict = SharedLogLimiter().Admit(kind);
  if (!verdict.write) return;
  char prefix[64 + 9] = "";
  if (level != nullptr) {
    char ts[9];
    get_timestamp(ts, sizeof ts);
    snprintf(prefix, sizeof prefix, "[%s] (%s) ", level, ts);
  }
  const char* name = level != nullptr ? func : "";
  const char* colon = level != nullptr ? ": " : "";
  char message[kLogMessageMax + 4];
  const int n = vsnprintf(message, kLogMessageMax + 1, fmt, ap);
  const char* text = message;
  if (n < 0) {
    text = fmt;
  } else if (static_cast<size_t>(n) > kLogMessageMax) {
    std::memcpy(message + kLogMessageMax, "...", 4);
  }
  if (verdict.left_out == 0) {
    fprintf(stderr, "%s%s%s%s\n", prefix, name, colon, text);
  } else {
    fprintf(stderr, "%s%s%s%s\n%s%s%s%s\n", prefix, name, colon,
            LogLimiter::LeftOutText(verdict, fmt).c_str(), prefix, name, colon, text);
  }
}

}  // namespace

void aichat_log(const char* level, const char* func, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  // A line's kind is its call site: the function and the format.
  WriteLine(std::string(func) + ": " + fmt, level, func, fmt, ap);
  va_end(ap);
}

void aichat_print(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  WriteLine(fmt, nullptr, nullptr, fmt, ap);
  va_end(ap);
}
