// Small helpers shared by the transport tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace testutil {

template <typename Pred>
bool Eventually(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Runs fn on a thread of its own and returns how long it took. A call that
// is still running after `hang` ends the test process with a message, so
// that a hang shows as a failure instead of a stuck test.
inline std::chrono::steady_clock::duration TimeOrDie(std::function<void()> fn,
                                                     std::chrono::seconds hang) {
  struct Shared {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
  };
  auto shared = std::make_shared<Shared>();
  const auto start = std::chrono::steady_clock::now();
  std::thread worker([shared, fn] {
    fn();
    std::lock_guard<std::mutex> lock(shared->m);
    shared->done = true;
    shared->cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(shared->m);
  if (!shared->cv.wait_for(lock, hang, [&] { return shared->done; })) {
    fprintf(stderr, "call still blocked after %lld s\n", static_cast<long long>(hang.count()));
    fflush(stderr);
    std::_Exit(1);
  }
  lock.unlock();
  worker.join();
  return std::chrono::steady_clock::now() - start;
}

// A fresh directory under the build's temporary area.
inline std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/aichat-test-XXXXXX";
  char* made = mkdtemp(&pattern[0]);
  return made ? std::string(made) : std::string();
}

}  // namespace testutil
