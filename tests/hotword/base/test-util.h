// Helpers shared by the engine base tests.
#ifndef TESTS_HOTWORD_BASE_TEST_UTIL_H_
#define TESTS_HOTWORD_BASE_TEST_UTIL_H_

#include <stdexcept>
#include <string>

// Runs f and returns the text of the engine error it raises, or
// "<no error>" when it returns normally.
template <class F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "<no error>";
}

// The message part of an engine error: the text after the log prefix's
// ") " up to the first line feed.
inline std::string MessageOf(const std::string& error) {
  const std::string::size_type start = error.find(") ");
  const std::string::size_type end = error.find('\n');
  if (start == std::string::npos) return error;
  return error.substr(start + 2, end == std::string::npos ? std::string::npos
                                                          : end - start - 2);
}

#endif  // TESTS_HOTWORD_BASE_TEST_UTIL_H_
