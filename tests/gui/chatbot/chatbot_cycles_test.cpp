// The chat page with the real chat client, the robot's hotword files, the
// loopback chat server and the file-backed sound device, opened and left
// again and again: every visit connects and goes idle, every leaving ends
// the client, and nothing is left behind, neither memory nor a thread.
#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "FilePcmTestEnv.h"
#include "WsTestServer.h"
#include "page_fixture.h"
#include "ui_ChatBotPage/app_ChatBotPage.h"
#include "ui_ChatBotPage/ui_ChatBotPage.h"

namespace {

using page_test::PageFixture;
using wstest::Event;
using wstest::WsTestServer;

int thread_count() {
  int n = 0;
  if (DIR *d = opendir("/proc/self/task")) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

class ChatCycles : public PageFixture {
 protected:
  void SetUp() override {
    if (filepcm::HasSoundCard()) GTEST_SKIP() << "a real sound card is present";
    PageFixture::SetUp();
    // The working directory holds what the robot's holds: the hotword
    // resource and model, and the wake prompt.
    std::filesystem::create_directory_symlink(ROBOT_TEST_RUNTIME "/third_party", dir.file("third_party"));
    robot_test::write_file(dir.file("capture.raw"), std::string(16000 * 2, '\0'));
    ASSERT_TRUE(filepcm::WriteAsoundrc(dir.path(), dir.file("capture.raw"), dir.file("playback.raw")));
    filepcm::UseHome(dir.path());
  }

  // Lets real time pass until pred holds, at most `ms`.
  bool run_real_until(const std::function<bool()> &pred, uint32_t ms) {
    for (uint32_t t = 0; t < ms && !pred(); t += 20) run_real(20);
    return pred();
  }
};

TEST_F(ChatCycles, TwentyVisitsLeaveNothingBehind) {
  WsTestServer server;
  parameters["AIChat_server_url"] = "127.0.0.1";
  parameters["AIChat_server_port"] = std::to_string(server.port());
  start();
  const int threads = thread_count();
  for (int i = 1; i <= 20; ++i) {
    SCOPED_TRACE("visit " + std::to_string(i));
    open_page("ChatBotPage");
    ASSERT_TRUE(run_real_until([] { return ui_chat_para.last_state == 3; }, 20000)) << "not idle";
    // A little time in idle: capture runs and the hotword engine listens.
    run_real(300);
    swipe(LV_DIR_RIGHT);
    ASSERT_EQ("HomePage", current_page());
    ASSERT_TRUE(server.WaitForKind(Event::kClose, i, std::chrono::seconds(10)));
    // The bridge thread destroys the client and ends, and the client's own
    // threads with it.
    ASSERT_TRUE(run_real_until([&] { return thread_count() == threads; }, 10000))
        << thread_count() << " threads, " << threads << " before";
    EXPECT_EQ(-1, get_ai_chat_state());
  }
  // Every visit was one connection: hello, registration, and the close of
  // the right swipe.
  const std::vector<Event> events = server.Events();
  EXPECT_EQ(20u, WsTestServer::Count(events, Event::kOpen));
  for (const Event &e : events) {
    if (e.kind == Event::kClose) {
      EXPECT_EQ(1001, e.close_code);
    }
  }
  for (int line : {32, 33, 35, 36}) EXPECT_EQ("0", gpio_value(line)) << line;
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(0, __lsan_do_recoverable_leak_check()) << "memory leaked (see the report above)";
#endif
}

}  // namespace
