// Small helpers shared by the transport tests.
#pragma once

#include <chrono>
#include <cstdlib>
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

// A fresh directory under the build's temporary area.
inline std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/aichat-test-XXXXXX";
  char* made = mkdtemp(&pattern[0]);
  return made ? std::string(made) : std::string();
}

}  // namespace testutil
