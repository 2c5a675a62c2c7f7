/*
 * Checks the log helpers by calling get_timestamp directly and by reading the LOG_ macros' output
 * back through gtest's stderr capture. The time in a line differs between runs, so whole lines are
 * compared only after MaskDigits, which also masks digits in the message itself. Long texts are
 * measured against kLogMessageMax.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <ctime>
#include <string>

#include "Log.h"

namespace {

// The text with every digit replaced by 'D'.
std::string MaskDigits(std::string s) {
  for (char& c : s)
    if (c >= '0' && c <= '9') c = 'D';
  return s;
}

TEST(LogTest, TimestampIsTheLocalTime) {
  // POSIX counts offsets west of Greenwich as positive, so this zone is 5 h 30 min ahead of UTC. A
  // stamp made from UTC would differ even in its minutes.
  setenv("TZ", "UTC-05:30", 1);
  tzset();
  char buf[9];
  memset(buf, 'x', sizeof buf);
  const time_t before = time(nullptr);
  get_timestamp(buf, sizeof buf);
  const time_t after = time(nullptr);
  ASSERT_EQ(MaskDigits(buf), "DD:DD:DD");
  bool matches = false;
  // The second may change during the call, so a stamp from before, after or between the two
  // readings counts as a match.
  for (time_t t = before; t <= after; ++t) {
    struct tm local;
    localtime_r(&t, &local);
    char want[9];
    strftime(want, sizeof want, "%H:%M:%S", &local);
    matches = matches || strcmp(want, buf) == 0;
  }
  EXPECT_TRUE(matches) << buf;
}

TEST(LogTest, TimestampNeverOverrunsASmallBuffer) {
  char buf[6] = {'a', 'a', 'a', 'a', 'a', 'z'};
  // Size 5 leaves buf[5] as a guard byte; HH:MM:SS needs nine bytes with its terminator.
  get_timestamp(buf, 5);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(buf[5], 'z');
  get_timestamp(nullptr, 9);  // nothing to write into
}

TEST(LogTest, LinesCarryLevelTimeAndFunction) {
  testing::internal::CaptureStderr();
  LOG_INFO("Received ASR text: %s", "hello");
  LOG_WARN("Unknown type: %d", 7);
  auto lambda = [] { LOG_ERROR("plain"); };
  lambda();
  LOG_INFO("%s", std::string(2000, 'q').c_str());
  const std::string log = testing::internal::GetCapturedStderr();
  const std::string expected = "[INFO] (DD:DD:DD) TestBody: Received ASR text: hello\n"
                               "[WARN] (DD:DD:DD) TestBody: Unknown type: D\n"
                               "[ERRO] (DD:DD:DD) operator(): plain\n"
                               "[INFO] (DD:DD:DD) TestBody: " + std::string(kLogMessageMax, 'q') +
                               "...\n";
  EXPECT_EQ(MaskDigits(log), expected);
}

// A server's text of any size costs one short line.
TEST(LogTest, HugeMessagesAreCutToOneBoundedLine) {
  const std::string text(16 << 20, 'x');
  testing::internal::CaptureStderr();
  for (int i = 0; i < 10; ++i) LOG_INFO("Received JSON message: %s", text.c_str());
  const std::string log = testing::internal::GetCapturedStderr();
  // Prefix, dots and newline take 32 characters here, so 64 leaves slack.
  EXPECT_LT(log.size(), 10 * (kLogMessageMax + 64));
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 10);
}

}  // namespace
