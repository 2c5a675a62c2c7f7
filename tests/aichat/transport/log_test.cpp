#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "../../common/count_of.h"
#include "Log.h"
#include "LogLimit.h"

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

// The text with every run of digits replaced by one 'N'.
std::string MaskNumbers(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool digit = s[i] >= '0' && s[i] <= '9';
    if (!digit) out += s[i];
    else if (i == 0 || s[i - 1] < '0' || s[i - 1] > '9') out += 'N';
  }
  return out;
}

// The limiter's clock in these tests: moved by hand.
LogLimiter::Clock::time_point fake_now;
LogLimiter::Clock::time_point FakeNow() { return fake_now; }
void Advance(std::chrono::milliseconds ms) { fake_now += ms; }

// A flood of one kind writes its burst, then a few lines a second, and the
// first line written after lines were left out comes with their number.
TEST(LogLimitTest, AFloodWritesItsBurstThenAFewASecondAndTellsWhatWasLeftOut) {
  LogLimiter limiter(&FakeNow);
  unsigned written = 0;
  for (int i = 0; i < 100000; ++i) written += limiter.Admit("flood").write;
  EXPECT_EQ(written, kLogBurst);
  Advance(std::chrono::seconds(1));
  const LogLimiter::Verdict next = limiter.Admit("flood");
  ASSERT_TRUE(next.write);
  EXPECT_EQ(next.left_out, 100000u - kLogBurst);
  EXPECT_EQ(LogLimiter::LeftOutText(next, "Received JSON message: %s"),
            std::to_string(100000 - kLogBurst) + " lines like \"Received JSON message: %s\" were left out");
  // A minute of flood writes at most the burst and the rate's worth.
  written = 0;
  for (int ms = 0; ms < 60000; ++ms) {
    for (int i = 0; i < 20; ++i) written += limiter.Admit("flood").write;
    Advance(std::chrono::milliseconds(1));
  }
  EXPECT_LE(written, kLogBurst + 60 * kLogPerSecond);
  EXPECT_GE(written, 60 * kLogPerSecond - 1);
}

// Ordinary traffic: a steady two lines a second with a burst of two thirds
// of the burst's size now and then, of several kinds at once, all pass
// uncounted.
TEST(LogLimitTest, LinesAtAnOrdinaryPaceAllPass) {
  LogLimiter limiter(&FakeNow);
  for (int second = 0; second < 600; ++second) {
    const unsigned lines = second % 20 == 0 ? kLogBurst * 2 / 3 : 2;
    for (unsigned i = 0; i < lines; ++i) {
      for (const char* kind : {"a", "b", "c"}) {
        const LogLimiter::Verdict v = limiter.Admit(kind);
        ASSERT_TRUE(v.write) << kind << " at " << second << " s";
        ASSERT_EQ(v.left_out, 0u);
      }
    }
    Advance(std::chrono::seconds(1));
  }
}

// A flood of one kind leaves the others alone; kinds past the table's
// bound share one count, so that no number of kinds grows it.
TEST(LogLimitTest, KindsAreCountedApartUpToTheTablesBound) {
  LogLimiter limiter(&FakeNow);
  for (int i = 0; i < 1000; ++i) limiter.Admit("flood");
  EXPECT_TRUE(limiter.Admit("quiet").write);
  for (size_t k = 2; k < kLogMaxKinds; ++k) EXPECT_TRUE(limiter.Admit("kind " + std::to_string(k)).write);
  unsigned written = 0;
  for (int i = 0; i < 1000; ++i) written += limiter.Admit("new kind " + std::to_string(i)).write;
  EXPECT_EQ(written, kLogBurst);
  Advance(std::chrono::seconds(1));
  const LogLimiter::Verdict v = limiter.Admit("one more new kind");
  ASSERT_TRUE(v.write);
  EXPECT_TRUE(v.shared);
  EXPECT_EQ(LogLimiter::LeftOutText(v, "x"),
            std::to_string(1000 - kLogBurst) + " lines of kinds not told apart were left out");
  EXPECT_TRUE(limiter.Admit("quiet").write);
}

// A writer that stops takes the count of what was left out since its last
// line, once: the next line written comes without it. Kinds past the table's
// bound take the shared count; a kind never seen has none.
TEST(LogLimitTest, AWriterThatStopsTakesWhatWasLeftOut) {
  LogLimiter limiter(&FakeNow);
  EXPECT_EQ(limiter.TakeLeftOut("never seen").left_out, 0u);
  for (int i = 0; i < 100; ++i) limiter.Admit("flood");
  const LogLimiter::Verdict taken = limiter.TakeLeftOut("flood");
  EXPECT_FALSE(taken.write);
  EXPECT_FALSE(taken.shared);
  EXPECT_EQ(taken.left_out, 100u - kLogBurst);
  EXPECT_EQ(limiter.TakeLeftOut("flood").left_out, 0u);
  Advance(std::chrono::seconds(1));
  const LogLimiter::Verdict next = limiter.Admit("flood");
  EXPECT_TRUE(next.write);
  EXPECT_EQ(next.left_out, 0u);

  for (size_t k = 1; k < kLogMaxKinds; ++k) limiter.Admit("kind " + std::to_string(k));
  for (int i = 0; i < 100; ++i) limiter.Admit("new kind " + std::to_string(i));
  const LogLimiter::Verdict shared = limiter.TakeLeftOut("yet another kind");
  EXPECT_TRUE(shared.shared);
  EXPECT_EQ(shared.left_out, 100u - kLogBurst);
  EXPECT_EQ(limiter.TakeLeftOut("new kind 0").left_out, 0u);
}

TEST(LogLimitTest, ThreadsShareTheCountOfAKind) {
  LogLimiter limiter(&FakeNow);
  std::vector<std::thread> threads;
  std::vector<unsigned> written(8, 0);
  for (size_t t = 0; t < written.size(); ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10000; ++i) written[t] += limiter.Admit("shared").write;
    });
  for (std::thread& t : threads) t.join();
  unsigned total = 0;
  for (unsigned w : written) total += w;
  EXPECT_EQ(total, kLogBurst);
}

// The log's own writers: a flood of one call site for a second writes a
// bounded number of lines, the later ones after a line with the count,
// while another call site's line is written unchanged.
TEST(LogTest, AFloodOfOneCallSiteIsCutAndCounted) {
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
    for (int i = 0; i < 100; ++i) LOG_INFO("RobotMove::Move direction: %s", "left");
    for (int i = 0; i < 100; ++i) aichat_print("No callback registered for function: %s", "dance");
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  LOG_WARN("Unknown type: %s", "weather");
  const std::string log = testing::internal::GetCapturedStderr();
  const size_t bound = kLogBurst + static_cast<size_t>(seconds * kLogPerSecond) + 1;
  EXPECT_LE(CountOf(log, ") TestBody: RobotMove::Move direction: left\n"), bound);
  EXPECT_LE(CountOf(log, "\nNo callback registered for function: dance\n"), bound);
  const std::string masked = MaskNumbers(log);
  EXPECT_NE(masked.find("[INFO] (N:N:N) TestBody: N lines like \"RobotMove::Move direction: %s\" were "
                        "left out\n[INFO] (N:N:N) TestBody: RobotMove::Move direction: left\n"),
            std::string::npos)
      << log.substr(0, 4000);
  EXPECT_NE(masked.find("\nN lines like \"No callback registered for function: %s\" were left out\n"
                        "No callback registered for function: dance\n"),
            std::string::npos)
      << log.substr(0, 4000);
  EXPECT_NE(MaskDigits(log).find("[WARN] (DD:DD:DD) TestBody: Unknown type: weather\n"), std::string::npos);
}

}  // namespace
