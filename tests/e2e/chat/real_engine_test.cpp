// The conversation once more with the real hotword engine and the robot's
// own hotword files: the test sound device captures a held-out synthetic
// "tovi", and the client wakes, plays the prompt and listens.
#include <cstdlib>
#include <cstring>

#include "ChatHarness.h"

namespace chat_e2e {
namespace {

using wstest::WsTestServer;

// The first held-out "tovi" of the hotword tests' recordings.
std::vector<int16_t> HeldOutHotword(const std::string& dir) {
    const std::string cmd = std::string("/usr/bin/python3 ") + HOTWORD_RECORDINGS + " " + dir;
    if (std::system(cmd.c_str()) != 0) return {};
    return ReadSamples(dir + "/tovi0.raw");
}

using RealEngine = ChatRun;

TEST_F(RealEngine, SpokenHotwordWakesTheClient) {
    std::vector<int16_t> pcm = HeldOutHotword(dir_ + "/recordings");
    ASSERT_GT(pcm.size(), 16000u);
    AppendTone(pcm, 500, 5.0, 8000);
    WriteCapture(pcm);
    WsTestServer server;
    Start(server.port());
    ASSERT_TRUE(WaitForState(4, 1, 60));
    stop_aichat_app(app_);
    const std::string log = Finish();

    const std::vector<int> states = States();
    ASSERT_GE(states.size(), 4u);
    EXPECT_EQ(std::vector<int>(states.begin(), states.begin() + 4),
              (std::vector<int>{1, 3, 6, 4}));
    EXPECT_NE(log.find(") Run: Wake detected.\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Hotword engine error"), std::string::npos) << log;
    const std::string prompt = [] {
        std::ifstream in("third_party/audio/waked.pcm", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    ASSERT_FALSE(prompt.empty());
    std::ifstream played_in(playback_, std::ios::binary);
    const std::string played((std::istreambuf_iterator<char>(played_in)),
                             std::istreambuf_iterator<char>());
    EXPECT_NE(played.find(prompt), std::string::npos);
}

}  // namespace
}  // namespace chat_e2e
