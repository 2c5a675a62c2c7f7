#include "LogLimit.h"

namespace {

// The key under which kinds past kLogMaxKinds are counted together; no
// kind a writer names is empty.
const std::string kOtherKinds;

}  // namespace

LogLimiter::LogLimiter(Now now, unsigned burst, unsigned per_second)
    : now_(now),
      cost_(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) /
            (per_second ? per_second : 1)),
      cap_(cost_ * (burst ? burst : 1)) {}

LogLimiter::Verdict LogLimiter::Admit(const std::string& kind) {
  const Clock::time_point now = now_();
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = kinds_.find(kind);
  if (it == kinds_.end()) {
    const std::string& key = kinds_.size() < kLogMaxKinds ? kind : kOtherKinds;
    it = kinds_.emplace(key, Kind{cap_, now, 0}).first;
  }
  Kind& k = it->second;
  if (now > k.last) {
    k.credit += now - k.last;
    if (k.credit > cap_) k.credit = cap_;
    k.last = now;
  }
  Verdict verdict;
  verdict.shared = it->first.empty();
  if (k.credit < cost_) {
    ++k.left_out;
    return verdict;
  }
  k.credit -= cost_;
  verdict.write = true;
  verdict.left_out = k.left_out;
  k.left_out = 0;
  return verdict;
}

LogLimiter::Verdict LogLimiter::TakeLeftOut(const std::string& kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = kinds_.find(kind);
  // A kind not in a full table was counted with the others.
  if (it == kinds_.end() && kinds_.size() >= kLogMaxKinds) it = kinds_.find(kOtherKinds);
  Verdict verdict;
  if (it == kinds_.end()) return verdict;
  verdict.shared = it->first.empty();
  verdict.left_out = it->second.left_out;
  it->second.left_out = 0;
  return verdict;
}

void LogLimiter::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  kinds_.clear();
}

std::string LogLimiter::LeftOutText(const Verdict& verdict, const std::string& label) {
  const std::string count = std::to_string(verdict.left_out);
  if (verdict.shared) return count + " lines of kinds not told apart were left out";
  return count + " lines like \"" + label + "\" were left out";
}

LogLimiter& SharedLogLimiter() {
  static LogLimiter limiter;
  return limiter;
}
