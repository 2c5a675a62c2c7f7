/*
 * Tests the NTP query and the check for a reachable internet against small local servers, each
 * started in a mode that fixes how it behaves. A test passes the server's loopback address to
 * sys_get_time_from_ntp, or puts it in ROBOT_PROBE_ADDR for the probe, and then checks the return
 * value, the outputs and the message on standard error. The NTP servers are given a fixed time in
 * seconds since 1970, so the expected local date does not depend on the clock of the machine.
 */
#include <cstdlib>
#include <string>

#include "sys_manager.h"
#include "test_support.h"

using robot_test::ServerProcess;
using robot_test::server_script;
using robot_test::TempDir;

namespace {

// Each case runs in the robot's time zone, as the robot's main sets it.
class Network : public testing::Test {
 protected:
  // The zone is set after the environment has been prepared and before any query, because the
  // queries convert to local time in it.
  void SetUp() override {
    robot_test::set_safe_environment(dir.path());
    sys_set_time_zone();
  }
  TempDir dir;
};

// The servers listen on the loopback address at a port known only once they run, so the address is
// put together per test.
std::string at(int port) { return "127.0.0.1:" + std::to_string(port); }

// A message of the table with the address it names in place of its "%s".
std::string named(const char *message, const std::string &address) {
  std::string m = message;
  const size_t at = m.find("%s");
  return at == std::string::npos ? m : m.replace(at, 2, address);
}

}  // namespace

TEST_F(Network, NtpTimeIsGivenInUtcPlusEight) {
  // 2025-01-01 00:00:00 UTC
  ServerProcess ntp(server_script("sntp/sntp_server.py"), {"--mode", "answer", "--time", "1735689600"});
  // Midnight UTC is 08:00 at UTC+8 on the same day, hence the hour 8 with the date unchanged.
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  ASSERT_EQ(0, sys_get_time_from_ntp(at(ntp.port()).c_str(), &y, &mo, &d, &h, &mi, &s));
  EXPECT_EQ(2025, y);
  EXPECT_EQ(1, mo);
  EXPECT_EQ(1, d);
  EXPECT_EQ(8, h);
  EXPECT_EQ(0, mi);
  EXPECT_EQ(0, s);
  // Null outputs are allowed.
  EXPECT_EQ(0, sys_get_time_from_ntp(at(ntp.port()).c_str(), nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr));
}

// Other threads read the environment: a query converts in the zone that
// start-up set and never sets TZ itself.
TEST_F(Network, NtpQueryLeavesTheEnvironmentAlone) {
  ServerProcess ntp(server_script("sntp/sntp_server.py"), {"--mode", "answer", "--time", "1735689600"});
  // Replaces the zone from SetUp, and tzset makes the C library take it over. The same server time
  // must now give hour 0 instead of 8.
  setenv("TZ", "UTC0", 1);
  tzset();
  const char *before = getenv("TZ");
  int h = -1;
  ASSERT_EQ(0, sys_get_time_from_ntp(at(ntp.port()).c_str(), nullptr, nullptr, nullptr, &h, nullptr, nullptr));
  EXPECT_EQ(0, h);
  // The pointers are compared as well as the text, so setting TZ to another value and back would
  // be noticed too.
  EXPECT_EQ(before, getenv("TZ"));
  EXPECT_STREQ("UTC0", getenv("TZ"));
}

// Transmit seconds wrap on 2036-02-07 06:28:16 UTC: a small count is the
// next era, never 1900.
struct EraCase {
  // The first two rows lie one second before and one after the wrap at 2085978496: 06:28:15 and
  // 06:28:17 UTC, which are 14:28:15 and 14:28:17 local time. The third is 23:06:40 UTC on 18
  // September 2039 and so falls on the next local day at 07:06:40. It is written 70640, because a
  // leading zero would make the number octal.
  const char *time;  // seconds since 1970
  int date;          // local (UTC+8) yyyymmdd
  int clock;         // local hhmmss
};

class NtpEras : public Network, public testing::WithParamInterface<EraCase> {};

TEST_P(NtpEras, TimeIsReadInItsEra) {
  ServerProcess ntp(server_script("sntp/sntp_server.py"), {"--mode", "answer", "--time", GetParam().time});
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  ASSERT_EQ(0, sys_get_time_from_ntp(at(ntp.port()).c_str(), &y, &mo, &d, &h, &mi, &s));
  // Date and time are packed into one number each, so that a single comparison covers all their
  // parts.
  EXPECT_EQ(GetParam().date, y * 10000 + mo * 100 + d);
  EXPECT_EQ(GetParam().clock, h * 10000 + mi * 100 + s);
}

INSTANTIATE_TEST_SUITE_P(Times, NtpEras,
                         testing::Values(EraCase{"2085978495", 20360207, 142815},
                                         EraCase{"2085978497", 20360207, 142817},
                                         EraCase{"2200000000", 20390919, 70640}));

TEST_F(Network, NtpLateEveningRollsToTheNextLocalDay) {
  // 2024-02-28 20:15:42 UTC is 2024-02-29 04:15:42 at UTC+8.
  ServerProcess ntp(server_script("sntp/sntp_server.py"), {"--mode", "answer", "--time", "1709151342"});
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  ASSERT_EQ(0, sys_get_time_from_ntp(at(ntp.port()).c_str(), &y, &mo, &d, &h, &mi, &s));
  // 2024 * 10000 + 229 is 20240229, the leap day; a conversion that added the hours but kept the
  // date would give 28 February.
  EXPECT_EQ(2024 * 10000 + 229, y * 10000 + mo * 100 + d);
  EXPECT_EQ(4 * 3600 + 15 * 60 + 42, h * 3600 + mi * 60 + s);
}

// A malformed datagram from the server's address is dropped and the query
// waits on for the reply.
TEST_F(Network, NtpReplyAfterAMalformedDatagramIsTaken) {
  ServerProcess ntp(server_script("sntp/sntp_server.py"), {"--mode", "tiny", "--time", "1735689600"});
  // Both start at values that the expected reply does not have, so the checks cannot pass on
  // untouched outputs.
  int y = 0, h = -1;
  ASSERT_EQ(0, sys_get_time_from_ntp(at(ntp.port()).c_str(), &y, nullptr, nullptr, &h, nullptr, nullptr));
  EXPECT_EQ(2025, y);
  EXPECT_EQ(8, h);
}

// A way for the server to misbehave and the message it must lead to; "%s" in it stands for the
// server's address, which named() fills in.
struct NtpFault {
  const char *mode;
  const char *message;
};

class NtpFaults : public Network, public testing::WithParamInterface<NtpFault> {};

TEST_P(NtpFaults, ReplyIsRefusedAndOutputsStayUntouched) {
  ServerProcess ntp(server_script("sntp/sntp_server.py"), {"--mode", GetParam().mode, "--time", "1735689600"});
  // -7 is no hour that a reply could give, so finding it again shows that a refused reply wrote
  // nothing.
  int y = -7, h = -7;
  robot_test::Captured c = robot_test::capture([&] {
    EXPECT_EQ(-1, sys_get_time_from_ntp(at(ntp.port()).c_str(), &y, nullptr, nullptr, &h, nullptr, nullptr));
  });
  EXPECT_NE(std::string::npos, c.err.find(named(GetParam().message, at(ntp.port())))) << c.err;
  EXPECT_EQ(-7, y);
  EXPECT_EQ(-7, h);
}

// Most modes must be refused for what the reply says, each with its own message. "drop" and
// "other" end in the receive time-out instead, since no reply is accepted before the time is up.
INSTANTIATE_TEST_SUITE_P(Modes, NtpFaults,
                         testing::Values(NtpFault{"short", "NTP reply too short"},
                                         NtpFault{"drop", "Receive from NTP server timed out (%s)\n"},
                                         NtpFault{"zero", "NTP reply carries no transmit time"},
                                         NtpFault{"client", "NTP reply is not from a server"},
                                         NtpFault{"unsynchronised", "NTP server is not synchronised"},
                                         NtpFault{"kod", "NTP reply has stratum 0"},
                                         // A reply that does not give back the request's
                                         // transmit time stamp answers someone else.
                                         NtpFault{"forged", "NTP reply does not answer the request"},
                                         NtpFault{"other", "Receive from NTP server timed out (%s)\n"}),
                         [](const testing::TestParamInfo<NtpFault> &i) { return std::string(i.param.mode); });

// Names under .invalid are reserved and do not resolve. The address gives no port, and the message
// shows 123, the standard NTP port, filled in.
TEST_F(Network, NtpUnknownHostFails) {
  robot_test::Captured c = robot_test::capture([] {
    EXPECT_EQ(-1, sys_get_time_from_ntp("no-such-host.invalid", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  });
  EXPECT_NE(std::string::npos, c.err.find("getaddrinfo failed (no-such-host.invalid:123): ")) << c.err;
}

struct ProbeCase {
  const char *mode;
  int result;
  const char *message;
};

class Probe : public Network, public testing::WithParamInterface<ProbeCase> {};

// Both functions are asked under the same server mode and must agree. An empty message means that
// the output is not checked.
TEST_P(Probe, Reachability) {
  ServerProcess probe(server_script("probe/probe_server.py"), {"--mode", GetParam().mode});
  setenv("ROBOT_PROBE_ADDR", at(probe.port()).c_str(), 1);
  robot_test::Captured c = robot_test::capture([&] {
    EXPECT_EQ(GetParam().result, is_internet_reachable());
    EXPECT_EQ(GetParam().result, sys_get_wifi_status());
  });
  if (*GetParam().message) {
    EXPECT_NE(std::string::npos, c.err.find(named(GetParam().message, at(probe.port())))) << c.err;
  }
}

// Only an accepted connection counts as reachable. A refused one and one that never completes both
// give 0, told apart by their messages.
INSTANTIATE_TEST_SUITE_P(Modes, Probe,
                         testing::Values(ProbeCase{"accept", 1, ""},
                                         ProbeCase{"refuse", 0, "Connect failed (%s): Connection refused\n"},
                                         ProbeCase{"hang", 0, "Connection timed out (%s)\n"}),
                         [](const testing::TestParamInfo<ProbeCase> &i) { return std::string(i.param.mode); });
