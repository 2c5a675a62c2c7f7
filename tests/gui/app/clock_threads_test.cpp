// The chat client's log, the camera worker and the pages read the time on
// threads of their own while the GUI refreshes the clock from NTP. The
// refresh changes the clock, never the environment those threads read.
// (Also run under ThreadSanitizer by scripts/test.d/chat-tsan.)
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "sys_manager.h"
#include "test_support.h"

TEST(ClockThreads, ReadersWhileNtpRefreshes) {
  robot_test::TempDir dir;
  robot_test::set_safe_environment(dir.path());
  robot_test::ServerProcess ntp(robot_test::server_script("sntp/sntp_server.py"),
                                {"--mode", "answer", "--time", "1735689600"});
  const std::string server = "127.0.0.1:" + std::to_string(ntp.port());
  // The zone the process was started in, set before any thread.
  setenv("TZ", "UTC0", 1);
  tzset();
  const char *zone = getenv("TZ");

  std::atomic<bool> stop{false};
  std::atomic<long> reads{0}, changed{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        int year = 0, hour = 0;
        sys_get_time(&year, nullptr, nullptr, &hour, nullptr, nullptr);
        time_t now = time(nullptr);
        struct tm local;
        localtime_r(&now, &local);
        const char *tz = getenv("TZ");
        if (tz != zone || std::strcmp(tz, "UTC0") != 0) ++changed;
        ++reads;
      }
    });
  }
  for (int i = 0; i < 5; ++i) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    robot_test::Captured c = robot_test::capture([&] {
      EXPECT_EQ(0, sys_get_time_from_ntp(server.c_str(), &y, &mo, &d, &h, &mi, nullptr));
      EXPECT_EQ(0, sys_set_time(y, mo, d, h, mi, 0));
    });
  }
  stop = true;
  for (std::thread &t : readers) t.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(0, changed.load());
}
