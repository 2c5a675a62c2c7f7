// Engine log messages and assertions.
#ifndef HOTWORD_HARKLO_DEBUG_H_
#define HOTWORD_HARKLO_DEBUG_H_

#include <sstream>
#include <string>

namespace harklo {

// Verbosity level of the engine; code that produces verbose output tests it
// before composing the message.
extern int global_harklo_verbose_level;

enum HarkloLogType {
  kHarkloError = 0,
  kHarkloWarning = 1,
  kHarkloLog = 2,
  kHarkloVlog = 3,
};

// One log line. Created as a temporary; the caller streams the text into
// stream(); the destructor prints the line to standard error and, for an
// error, throws std::runtime_error carrying the line.
class HarkloLogMsg {
 public:
  HarkloLogMsg(int line, const std::string& file, const std::string& func,
               const HarkloLogType& type, int verbose);
  ~HarkloLogMsg() noexcept(false);

  HarkloLogMsg(const HarkloLogMsg&) = delete;
  HarkloLogMsg& operator=(const HarkloLogMsg&) = delete;

  std::ostream& stream() { return stream_; }

 private:
  std::ostringstream stream_;
  HarkloLogType type_;
  int uncaught_at_start_;
};

[[noreturn]] void HarkloAssertFailure(int line, const std::string& file,
                                      const std::string& func,
                                      const std::string& cond);

std::string GetStackTrace();

}  // namespace harklo

#define HARKLO_ERR                                                  \
  ::harklo::HarkloLogMsg(__LINE__, __FILE__, __func__,              \
                         ::harklo::kHarkloError, 0)                 \
      .stream()
#define HARKLO_WARN                                                 \
  ::harklo::HarkloLogMsg(__LINE__, __FILE__, __func__,              \
                         ::harklo::kHarkloWarning, 0)               \
      .stream()
#define HARKLO_LOG                                                  \
  ::harklo::HarkloLogMsg(__LINE__, __FILE__, __func__,              \
                         ::harklo::kHarkloLog, 0)                   \
      .stream()
#define HARKLO_VLOG(v)                                              \
  if ((v) <= ::harklo::global_harklo_verbose_level)                 \
  ::harklo::HarkloLogMsg(__LINE__, __FILE__, __func__,              \
                         ::harklo::kHarkloVlog, (v))                \
      .stream()
#define HARKLO_ASSERT(cond)                                         \
  do {                                                              \
    if (!(cond))                                                    \
      ::harklo::HarkloAssertFailure(__LINE__, __FILE__, __func__,   \
                                    #cond);                         \
  } while (0)

#endif  // HOTWORD_HARKLO_DEBUG_H_
