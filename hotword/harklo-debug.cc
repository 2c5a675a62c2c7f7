/*
 * A log line is composed in a temporary object and printed when that object dies at the end of the
 * statement; for an error the destructor then throws, so control leaves the enclosing function
 * there. Failed assertions take a path of their own, which prints and throws without looking at
 * exceptions already in flight.
 */
#include "harklo-debug.h"

#include <iostream>
#include <exception>
#include <stdexcept>

#include "harklo-utils.h"

namespace harklo {

int global_harklo_verbose_level = 0;

// The number of exceptions in flight is kept for the destructor: if composing the text itself
// throws, the count has risen by then and a second throw is held back.
HarkloLogMsg::HarkloLogMsg(int line, const std::string& file,
                           const std::string& func, const HarkloLogType& type,
                           int verbose)
    : type_(type), uncaught_at_start_(std::uncaught_exceptions()) {
  switch (type_) {
    case kHarkloError:
      stream_ << "ERROR (";
      break;
    case kHarkloWarning:
      stream_ << "WARNING (";
      break;
    case kHarkloLog:
      stream_ << "LOG (";
      break;
    case kHarkloVlog:
      stream_ << "VLOG[" << verbose << "] (";
      break;
  }
  stream_ << func << "():" << Basename(file) << ":" << line << ") ";
}

// Destructors are noexcept by default, and a throw from one would end the process; hence
// noexcept(false).
HarkloLogMsg::~HarkloLogMsg() noexcept(false) {
  const std::string line = stream_.str();
  std::cerr << line << "\n";
  std::cerr.flush();
  // An error raised while another exception unwinds only prints: throwing
  // from here then would end the process.
  if (type_ == kHarkloError &&
      std::uncaught_exceptions() <= uncaught_at_start_) {
    throw std::runtime_error(line + "\n" + GetStackTrace());
  }
}

void HarkloAssertFailure(int line, const std::string& file,
                         const std::string& func, const std::string& cond) {
  std::ostringstream os;
  os << "ASSERT_FAILURE (" << func << "():" << Basename(file) << ":" << line
     << "): " << cond;
  std::cerr << os.str() << "\n";
  std::cerr.flush();
  throw std::runtime_error(os.str() + "\n" + GetStackTrace());
}

std::string GetStackTrace() {
  return "\n[stack trace: ]\nBacktrace has not been implemented yet.\n";
}

}  // namespace harklo
