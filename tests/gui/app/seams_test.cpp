// Services whose faults show only through the C library beneath them: this
// executable puts its own getaddrinfo (a name server that answers late) and
// sigaction (which counts changes of SIGPIPE's handler) in front of the C
// library's, for every caller in the process, libcurl included.
#include <dlfcn.h>
#include <netdb.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "sys_manager.h"
#include "test_support.h"

namespace {

// Names under this domain take 6 s and then do not resolve.
const char kSlowDomain[] = ".slow.invalid";
std::atomic<int> sigpipe_changes{0};

bool slow_name(const char *node) {
  const size_t n = node ? std::strlen(node) : 0;
  const size_t m = sizeof(kSlowDomain) - 1;
  return n >= m && std::strcmp(node + n - m, kSlowDomain) == 0;
}

}  // namespace

extern "C" int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                           struct addrinfo **res) {
  if (slow_name(node)) {
    std::this_thread::sleep_for(std::chrono::seconds(6));
    return EAI_NONAME;
  }
  using Fn = int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "getaddrinfo"));
  return real(node, service, hints, res);
}

extern "C" int sigaction(int sig, const struct sigaction *act, struct sigaction *old) {
  if (sig == SIGPIPE && act) ++sigpipe_changes;
  using Fn = int (*)(int, const struct sigaction *, struct sigaction *);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "sigaction"));
  return real(sig, act, old);
}

namespace {

class Seams : public testing::Test {
 protected:
  void SetUp() override { robot_test::set_safe_environment(dir.path()); }
  robot_test::TempDir dir;
};

// A name server that answers late holds the GUI no longer than the query's
// own 2 s.
TEST_F(Seams, SlowNameLookupOfTheNtpHostIsGivenUp) {
  const auto start = std::chrono::steady_clock::now();
  robot_test::Captured c = robot_test::capture([] {
    EXPECT_EQ(-1, sys_get_time_from_ntp("ntp.slow.invalid:123", nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr));
  });
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(3500));
  EXPECT_GE(took, std::chrono::milliseconds(1900));
  EXPECT_NE(std::string::npos, c.err.find("getaddrinfo failed")) << c.err;
}

// libcurl runs without signals: it leaves SIGPIPE's handler to the
// process, whose other threads it would otherwise race with.
TEST_F(Seams, MapQueriesTouchNoSignalHandler) {
  robot_test::ServerProcess map(robot_test::server_script("map/map_server.py"),
                                {"--dir", dir.path(), "--mode", "normal"});
  setenv("ROBOT_MAP_BASE_URL", ("https://127.0.0.1:" + std::to_string(map.port())).c_str(), 1);
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
  ASSERT_EQ(0, chdir(dir.path().c_str()));
  sys_location_t loc = {};
  sigpipe_changes = 0;
  robot_test::Captured c = robot_test::capture([&] { EXPECT_EQ(0, sys_get_auto_location_by_ip(&loc, "k")); });
  EXPECT_EQ(0, sigpipe_changes.load());
  ASSERT_EQ(0, chdir(cwd));
}

}  // namespace
