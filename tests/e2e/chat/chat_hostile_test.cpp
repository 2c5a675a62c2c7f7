// The chat client against a hostile server: floods of events, audio,
// function calls and pings, a peer that never reads, and huge texts. What
// the server can make the client hold, and how long a stop may take, stay
// within bounds that a regression would cross by far.
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "../../common/HeapUsage.h"
#include "Application.h"
#include "ChatHarness.h"
#include "../../common/count_of.h"
#include "Log.h"
#include "LogLimit.h"

namespace chat_e2e {
namespace {

using wstest::Event;
using wstest::WsTestServer;
using Clock = std::chrono::steady_clock;

constexpr const char* kAsr = "{\"type\": \"asr\", \"text\": \"x\"}";

class Hostile : public ChatRun {
protected:
    // The client connected and idle; its capture is silence, so it never
    // wakes up.
    void StartIdle(WsTestServer& server) {
        WriteCapture(std::vector<int16_t>(kRate * 60, 0));
        Start(server.port());
        ASSERT_TRUE(WaitForState(STATE_IDLE, 1, 20));
    }
    // Waits until the client has handled everything the server sent so far:
    // it answers a ping only after the frames before it.
    static void WaitUntilHandled(WsTestServer& server, int seconds = 60) {
        ASSERT_TRUE(server.WaitForKind(Event::kFloodDone, 1, std::chrono::seconds(seconds)));
        const size_t pongs = WsTestServer::Count(server.Events(), Event::kPong);
        server.Ping("handled?");
        ASSERT_TRUE(server.WaitForKind(Event::kPong, pongs + 1, std::chrono::seconds(seconds)));
    }
    // Waits for run_aichat_app to return; a client that does not end gives
    // up the whole test process, which a hung join would otherwise keep.
    Clock::duration WaitForEnd(Clock::time_point since, int seconds) {
        if (!Eventually([&] { return finished_.load(); }, seconds)) {
            fprintf(stderr, "the chat client did not end within %d s\n", seconds);
            fflush(stderr);
            std::_Exit(1);
        }
        return Clock::now() - since;
    }
};

TEST_F(Hostile, StopIsHandledWithinTwoSecondsDuringAnEventFlood) {
    WsTestServer server;
    StartIdle(server);
    server.Flood(1, kAsr, 50000);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    fprintf(stderr, "-- stop requested\n");
    const Clock::time_point stop = Clock::now();
    stop_aichat_app(app_);
    EXPECT_LT(WaitForEnd(stop, 20), std::chrono::seconds(2));
    const std::string log = Finish();
    EXPECT_NE(log.find("Too many events queued"), std::string::npos);
    // The stop went before the events still queued: hardly one of them was
    // handled between the request and the stop state.
    const size_t requested = log.find("-- stop requested\n");
    const size_t stopping = log.find("Into stopping state.", requested);
    ASSERT_NE(stopping, std::string::npos) << log.substr(0, 4000);
    const std::string between = log.substr(requested, stopping - requested);
    size_t handled = 0;
    for (size_t at = 0; (at = between.find("is not handled in current state.", at)) != std::string::npos; ++at)
        ++handled;
    EXPECT_LE(handled, 1u) << between;
}

TEST_F(Hostile, AFloodBeforeTheHelloDoesNotStarveTheStartUp) {
    WsTestServer server;
    server.SetHook([](WsTestServer& s, const Event& e) {
        if (e.kind == Event::kOpen) s.Flood(1, kAsr, 50000);
    });
    WriteCapture(std::vector<int16_t>(kRate * 60, 0));
    Start(server.port());
    // The start-up waits 5 s for its connection, then its event queues
    // behind at most the bound of server events.
    EXPECT_TRUE(WaitForState(STATE_IDLE, 1, 12));
    stop_aichat_app(app_);
    WaitForEnd(Clock::now(), 20);
    Finish();
}

TEST_F(Hostile, EmptyAudioFramesFillNoMemory) {
    WsTestServer server;
    StartIdle(server);
    const size_t before = LiveHeapBytes();
    server.Flood(2, Frame(1, 0, "", 0), 100000);
    WaitUntilHandled(server);
    EXPECT_LT(HeapGrowthSince(before), kFloodHeapBound);
    stop_aichat_app(app_);
    WaitForEnd(Clock::now(), 20);
    Finish();
}

TEST_F(Hostile, UnpolledFunctionCallsFillNoMemory) {
    WsTestServer server;
    poll_intents_ = false;  // a chat page that takes none
    StartIdle(server);
    const std::string call = "{\"function_call\": {\"name\": \"robot_move\", \"arguments\": "
                             "{\"direction\": \"" + std::string(1 << 20, 'f') + "\"}}}";
    const size_t before = LiveHeapBytes();
    server.Flood(1, call, 80);
    WaitUntilHandled(server);
    EXPECT_LT(HeapGrowthSince(before), kFloodHeapBound);
    poll_intents_ = true;
    EXPECT_TRUE(Eventually([&] { return Intents().size() >= Application::kMaxIntents; }, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Intents().size(), Application::kMaxIntents);
    stop_aichat_app(app_);
    WaitForEnd(Clock::now(), 20);
    Finish();
}

TEST_F(Hostile, HugeTextsAreLoggedAsShortLines) {
    WsTestServer server;
    StartIdle(server);
    server.Flood(1, "{\"type\": \"tts\", \"pad\": \"" + std::string(4 << 20, 'p') + "\"}", 3);
    WaitUntilHandled(server);
    stop_aichat_app(app_);
    WaitForEnd(Clock::now(), 20);
    const std::string log = Finish();
    EXPECT_LT(log.size(), size_t{1} << 20);
    std::istringstream lines(log);
    std::string line;
    size_t cut = 0;
    while (std::getline(lines, line)) {
        EXPECT_LT(line.size(), kLogMessageMax + 64);
        cut += line.find("Received JSON message: {\"type\": \"tts\", \"pad\": \"ppp") != std::string::npos;
    }
    EXPECT_EQ(cut, 3u);
}

// A flood of function calls writes a few lines a second of each kind,
// and a count of those left out, whatever the server sends.
TEST_F(Hostile, AFloodOfFunctionCallsWritesABoundedLog) {
    WsTestServer server;
    StartIdle(server);
    const std::string call =
        "{\"function_call\": {\"name\": \"robot_move\", \"arguments\": {\"direction\": \"left\"}}}";
    const Clock::time_point start = Clock::now();
    server.Flood(1, call, 20000);
    WaitUntilHandled(server);
    // Calls at a slow pace after the flood: the first one logged tells how
    // many were left out.
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.SendText(call);
    }
    WaitUntilHandled(server);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    stop_aichat_app(app_);
    WaitForEnd(Clock::now(), 20);
    const std::string log = Finish();
    const size_t bound = kLogBurst + static_cast<size_t>(seconds * kLogPerSecond) + 1;
    for (const std::string kind : {") ws_msg_handle: Received JSON message: {\"function_call\"",
                                   ") Move: RobotMove::Move direction: left\n"}) {
        const size_t lines = CountOf(log, kind);
        EXPECT_GT(lines, 0u) << kind;
        EXPECT_LE(lines, bound) << kind;
    }
    EXPECT_NE(log.find(" lines like \"RobotMove::Move direction: %s\" were left out\n"), std::string::npos);
    EXPECT_NE(log.find(" lines like \"Received JSON message: %s\" were left out\n"), std::string::npos);
}

// A server that pings without ever reading would have the client pile up
// its pongs: past the send backlog's bound the client drops the
// connection, and so ends by itself.
TEST_F(Hostile, PingFloodFromAPeerThatNeverReadsDropsTheConnection) {
    WsTestServer server;
    StartIdle(server);
    const size_t before = LiveHeapBytes();
    server.PauseReading(true);
    server.Flood(9, std::string(125, 'p'), 300000);
    long long peak = 0;
    const Clock::time_point start = Clock::now();
    while (!finished_ && Clock::now() - start < std::chrono::seconds(60)) {
        peak = std::max(peak, HeapGrowthSince(before));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_LT(peak, kFloodHeapBound);
    EXPECT_TRUE(finished_.load()) << "the client kept the connection";
    const std::string log = Finish();
    EXPECT_NE(log.find("the server reads none: dropping the connection."), std::string::npos);
    EXPECT_NE(log.find("fault: not connect to server"), std::string::npos);
}

}  // namespace
}  // namespace chat_e2e
