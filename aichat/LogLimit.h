// Keeps a peer from growing the log without limit. Lines of one kind (one
// call site's format, say) are written in bursts of at most kLogBurst and
// then at kLogPerSecond a second; the others are left out and counted, and
// the next line of the kind that is written is preceded by one line that
// says how many were left out. Lines at an ordinary pace all pass unchanged.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

constexpr unsigned kLogBurst = 30;
constexpr unsigned kLogPerSecond = 3;
// Kinds told apart; lines of further kinds share one count.
constexpr size_t kLogMaxKinds = 256;

class LogLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = Clock::time_point (*)();

  explicit LogLimiter(Now now = &Clock::now, unsigned burst = kLogBurst,
                      unsigned per_second = kLogPerSecond);

  struct Verdict {
    bool write = false;  // the line may be written now
    // Lines of its kind left out since the last one written, to be told
    // (with LeftOutText) before it.
    unsigned long long left_out = 0;
    bool shared = false;  // the count is that of the kinds past kLogMaxKinds
  };

  // Decides on one line of this kind. Safe to call from any thread.
  Verdict Admit(const std::string& kind);

  // Takes the count of lines of this kind left out since the last one
  // written, for a writer that stops before its next line could tell it.
  // The verdict's `write` is false; the count starts again from zero.
  Verdict TakeLeftOut(const std::string& kind);

  // Forgets every kind's lines so far.
  void Reset();

  // "N lines like "label" were left out" for a verdict that has some.
  static std::string LeftOutText(const Verdict& verdict, const std::string& label);

 private:
  struct Kind {
    Clock::duration credit;
    Clock::time_point last;
    unsigned long long left_out;
  };

  Now now_;
  Clock::duration cost_;  // credit one line takes
  Clock::duration cap_;   // credit of a full burst
  std::mutex mutex_;
  std::unordered_map<std::string, Kind> kinds_;
};

// The one limiter of the chat client's log writers (others, like the camera
// service, keep their own).
LogLimiter& SharedLogLimiter();
