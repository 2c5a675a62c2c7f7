/*
 * Runs the chat client against a scripted loopback server and checks the states it passes through,
 * the messages it sends, the sound it plays and its log. The server's script is a hook that reacts
 * to the client's own frames and state messages, so the steps follow the client's progress rather
 * than a clock. In the state lists 1 is start-up, 3 idle, 6 speaking, 4 listening, 5 thinking, 0
 * fault and 2 stopping. Hooks are set before the client starts, and the lists and logs are
 * compared after Finish, when the client's threads are joined. The last test builds an Application
 * itself to destroy it in the middle of traffic.
 */
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>

#include "Application.h"
#include "ChatHarness.h"

namespace chat_e2e {
namespace {

using wstest::Event;
using wstest::WsTestServer;

// A missing file reads as an empty string, so callers that search for the content have to rule
// that out first.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Silence, the hotword marker at 1.5 s, then a 500 Hz tone as the user's speech.
std::vector<int16_t> SpeechWithHotword() {
    std::vector<int16_t> pcm;
    AppendSilence(pcm, 1.5);
    AppendMarker(pcm, 0.1);
    // 5 s are 125 blocks of 40 ms, about twice the 60 frames the full conversation waits for.
    AppendTone(pcm, 500, 5.0, 8000);
    return pcm;
}

// Holds no marker, so the client stays idle unless the server or the test moves it.
std::vector<int16_t> Silence() {
    std::vector<int16_t> pcm;
    AppendSilence(pcm, 8.0);
    return pcm;
}

// Compared byte for byte, indentation included. The key, rate, channel count and frame duration
// are those that Start passes to the client.
const char kExpectedHello[] =
    "{\n"
    "            \"type\": \"hello\",\n"
    "            \"api_key\": \"key-b81d04e6\",\n"
    "            \"audio_params\": {\n"
    "                \"format\": \"opus\",\n"
    "                \"sample_rate\": 16000,\n"
    "                \"channels\": 1,\n"
    "                \"frame_duration\": 40\n"
    "            }\n"
    "        }";

using Conversation = ChatRun;

// One full round: the marker wakes the client, it prompts and listens, the server recognises
// speech, calls a function and replies, and the client goes back to idle.
TEST_F(Conversation, WakeListenThinkSpeakAndStop) {
    WriteCapture(SpeechWithHotword());
    const std::vector<std::string> reply = ReplyFrames(1200, 25);
    // Declared before the server, like the reply, so that both outlive the hook that refers to
    // them.
    std::atomic<int> listening_frames{0};
    WsTestServer server;
    server.SetHook([&](WsTestServer& s, const Event& e) {
        if (e.kind != Event::kMessage) return;
        if (e.opcode == 2) {
            // Equality, not a minimum, so the text is sent once. 60 frames are 2.4 s of audio.
            if (++listening_frames == 60) s.SendText(R"({"type":"asr","text":"turn left"})");
            return;
        }
        if (e.payload == StateMsg("thinking")) {
            s.SendText(R"({"type":"chat","function_call":{"name":"robot_move",)"
                       R"("arguments":{"direction":"left","speed":2,"duration":1.5}}})");
            s.SendText(R"({"type":"tts","state":"start"})");
            for (const std::string& frame : reply) s.SendBinary(frame);
            s.SendText(R"({"type":"tts","state":"end"})");
            // This is what sends the client to idle after the reply; without it the end of the
            // speech leads back to listening, as in MalformedBinaryFramesInThinkingAreDropped.
            s.SendText(R"({"type":"chat","dialogue":"end"})");
        }
    });
    Start(server.port());
    // The first idle follows the start-up, so the second one marks the end of the round.
    ASSERT_TRUE(WaitForState(3, 2, 60));
    stop_aichat_app(app_);
    const std::string log = Finish();

    EXPECT_EQ(States(), (std::vector<int>{1, 3, 6, 4, 5, 6, 3, 2}));

    // Opening handshake headers, in order.
    std::string request;
    for (const Event& e : server.Events())
        if (e.kind == Event::kHandshake) request = e.payload;
    // The line breaks on both sides make each search match a whole header line, not a part of a
    // longer one.
    const size_t auth = request.find("\r\nAuthorization: Bearer tok-7f3a9c1e\r\n");
    const size_t device = request.find("\r\nDevice-Id: dev-42\r\n");
    const size_t version = request.find("\r\nProtocol-Version: 1\r\n");
    ASSERT_NE(auth, std::string::npos) << request;
    ASSERT_NE(device, std::string::npos) << request;
    ASSERT_NE(version, std::string::npos) << request;
    EXPECT_LT(auth, device);
    EXPECT_LT(device, version);
    // rfind from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(request.rfind("GET / HTTP/1.1\r\n", 0), 0u) << request;

    const std::vector<std::string> texts = TextMessages(server);
    // Hello, function registration and six state messages. Fewer would make the indexing below run
    // past the end.
    ASSERT_GE(texts.size(), 8u);
    EXPECT_EQ(texts[0], kExpectedHello);
    EXPECT_EQ(texts[1], ReadFile(AICHAT_FIXTURES "/functions_register.txt"));
    const std::vector<std::string> states(texts.begin() + 2, texts.end());
    // These match 3, 6, 4, 5, 6, 3 in the list above; start-up and stopping are not announced to
    // the server.
    EXPECT_EQ(states, (std::vector<std::string>{StateMsg("idle"), StateMsg("speaking"),
                                                StateMsg("listening"), StateMsg("thinking"),
                                                StateMsg("speaking"), StateMsg("idle")}));

    // Speech went out as Opus frames of 40 ms that carry the captured tone.
    const std::vector<std::string> frames = BinaryMessages(server);
    // The server answers at the 60th frame, and the client may send more before it reacts.
    ASSERT_GE(frames.size(), 60u);
    int err = 0;
    // One decoder takes all frames in order, because Opus carries state from packet to packet.
    OpusDecoder* dec = opus_decoder_create(kRate, 1, &err);
    ASSERT_EQ(err, OPUS_OK);
    std::vector<int16_t> heard;
    for (const std::string& f : frames) {
        ASSERT_GE(f.size(), 8u);
        const auto* b = reinterpret_cast<const uint8_t*>(f.data());
        EXPECT_EQ((b[0] << 8) | b[1], 1);
        EXPECT_EQ((b[2] << 8) | b[3], 0);
        // The top byte is widened to unsigned first, so that shifting it by 24 cannot run into a
        // sign bit.
        const uint32_t n = (uint32_t(b[4]) << 24) | (b[5] << 16) | (b[6] << 8) | b[7];
        ASSERT_EQ(n, f.size() - 8);
        int16_t pcm[960];
        const int got = opus_decode(dec, b + 8, static_cast<opus_int32>(n), pcm, 960, 0);
        // The buffer has room for 60 ms, so a longer block than 640 samples would show up here as
        // a wrong count.
        ASSERT_EQ(got, kFrame);
        heard.insert(heard.end(), pcm, pcm + got);
    }
    opus_decoder_destroy(dec);
    // A third of the smallest frame count is enough, which leaves room for windows where the tone
    // is only starting or the lossy codec bends it.
    EXPECT_GE(ToneWindows(heard, 500), 20);

    // The intent reached the GUI side.
    const std::vector<aichat_intent_t> intents = Intents();
    ASSERT_EQ(intents.size(), 1u);
    EXPECT_STREQ(intents[0].function_name, "robot_move");
    ASSERT_EQ(intents[0].arg_count, 3);
    EXPECT_STREQ(intents[0].arg_names[0], "direction");
    EXPECT_STREQ(intents[0].arg_values[0], "left");
    // The call was also carried out in the client, not only handed to the GUI.
    EXPECT_TRUE(log.find("RobotMove::Move direction: left\n") != std::string::npos) << log;

    // The wake prompt played sample for sample, then the reply.
    const std::string played = ReadFile(playback_);
    const std::string prompt = ReadFile("third_party/audio/waked.pcm");
    // find reports an empty string at position 0, so without this check a missing prompt file
    // would pass. The path is relative: the test has to run from the directory that holds
    // third_party.
    ASSERT_FALSE(prompt.empty());
    const size_t prompt_at = played.find(prompt);
    EXPECT_NE(prompt_at, std::string::npos);
    const std::vector<int16_t> played_pcm = ReadSamples(playback_);
    // 25 frames were sent, but the windows are counted from the start of the file and need not
    // line up with the reply, so 15 suffice.
    EXPECT_GE(ToneWindows(played_pcm, 1200), 15);

    // 1001 is WebSocket's "going away": the client closed the connection in an orderly way when it
    // was stopped.
    EXPECT_EQ(CloseCode(server), 1001);
    // The client was given both credentials, and neither may turn up in its log.
    EXPECT_EQ(log.find(kToken), std::string::npos);
    EXPECT_EQ(log.find(kApiKey), std::string::npos);
    EXPECT_NE(log.find("[INFO] ("), std::string::npos);
    EXPECT_NE(log.find(") Enter: Startup done.\n"), std::string::npos) << log;
    EXPECT_NE(log.find(") Run: Wake detected.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ai chat app run end\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Try to connect to server."), std::string::npos) << log;
    // A missing line gives npos, the largest value, so this fails if the connection was never
    // logged.
    EXPECT_LT(log.find("Already connected."), log.find("Startup done."));
}

// A client that reached idle on silence, for the fault cases.
class Faults : public ChatRun {
protected:
    void StartIdle(WsTestServer& server) {
        WriteCapture(Silence());
        Start(server.port());
        ASSERT_TRUE(WaitForState(3));
    }
};

// An error report, cut-off JSON and 5000 nested arrays each lead to the fault state and, as the
// connection still stands, back to idle.
TEST_F(Faults, ServerErrorPeerGarbageAndDeepNestingReturnToIdle) {
    WsTestServer server;
    StartIdle(server);
    const std::string messages[] = {R"({"type":"error","message":"overloaded"})", "{",
                                    std::string(5000, '[')};
    int idle = 1;
    for (const std::string& m : messages) {
        server.SendText(m);
        // Waiting for idle number 2, 3 and 4 keeps the faults apart, so each shows as its own 0, 3
        // in the list.
        ASSERT_TRUE(WaitForState(3, ++idle));
    }
    stop_aichat_app(app_);
    const std::string log = Finish();
    EXPECT_EQ(States(), (std::vector<int>{1, 3, 0, 3, 0, 3, 0, 3, 2}));
    EXPECT_NE(log.find("server erro msg: {\"type\":\"error\",\"message\":\"overloaded\"}"),
              std::string::npos);
    EXPECT_NE(log.find(") ws_msg_handle: Error parsing message: "), std::string::npos);
    EXPECT_NE(log.find("Exceeded stackLimit"), std::string::npos) << log;
    EXPECT_NE(log.find(") Enter: Into fault state.\n"), std::string::npos);
    EXPECT_EQ(CloseCode(server), 1001);
}

// Nobody calls stop here. With the connection gone the fault state does not lead back to idle but
// to the end, and Finish waits for just that.
TEST_F(Faults, ServerCloseEndsTheClientByItself) {
    WsTestServer server;
    StartIdle(server);
    server.Close(1000, "bye");
    const std::string log = Finish();
    EXPECT_EQ(States(), (std::vector<int>{1, 3, 0, 2}));
    EXPECT_NE(log.find("fault: not connect to server"), std::string::npos) << log;
}

TEST_F(Faults, RefusedPortFailsTheStartup) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero, so the system picks a free one, which getsockname then reads back.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);  // nobody listens there now
    WriteCapture(Silence());
    Start(ntohs(addr.sin_port));
    const std::string log = Finish();
    // Idle is never entered, so the test goes straight to Finish instead of waiting for a state.
    EXPECT_EQ(States(), (std::vector<int>{1, 2}));
    EXPECT_NE(log.find("[ERRO] ("), std::string::npos);
    EXPECT_NE(log.find(") Enter: Startup failed.\n"), std::string::npos) << log;
}

TEST_F(Faults, ASecondAttemptThatWouldSucceedComesTooLate) {
    WsTestServer server;
    server.SetRefuse(true);
    server.SetHook([](WsTestServer& s, const Event& e) {
        // Only the first attempt is refused; from then on the server would accept, and the
        // start-up has to fail all the same.
        if (e.kind == Event::kRefused) s.SetRefuse(false);
    });
    WriteCapture(Silence());
    Start(server.port());
    const std::string log = Finish();
    EXPECT_EQ(States(), (std::vector<int>{1, 2}));
    EXPECT_NE(log.find("ws failed handle."), std::string::npos) << log;
    EXPECT_NE(log.find("Try to connect to server."), std::string::npos) << log;
    EXPECT_NE(log.find("Startup failed."), std::string::npos) << log;
}

TEST_F(Faults, StopDuringStartupWinsOverTheStartupEvent) {
    WsTestServer server;
    WriteCapture(Silence());
    Start(server.port());
    stop_aichat_app(app_);
    const std::string log = Finish();
    // The start-up does complete, as the log and the close code show, but the stop is acted on
    // first and idle is not entered.
    EXPECT_EQ(States(), (std::vector<int>{1, 2}));
    EXPECT_NE(log.find("Startup done."), std::string::npos) << log;
    EXPECT_EQ(CloseCode(server), 1001);
}

TEST_F(Faults, NoSpeechInListeningReturnsToIdle) {
    WriteCapture(SpeechWithHotword());
    std::atomic<int> frames{0};
    WsTestServer server;
    server.SetHook([&](WsTestServer& s, const Event& e) {
        // The fifth frame proves that the client is listening; the list then goes from 4 to 3
        // without passing through thinking.
        if (e.kind == Event::kMessage && e.opcode == 2 && ++frames == 5)
            s.SendText(R"({"type":"vad","state":"no_speech"})");
    });
    Start(server.port());
    ASSERT_TRUE(WaitForState(3, 2, 60));
    stop_aichat_app(app_);
    Finish();
    EXPECT_EQ(States(), (std::vector<int>{1, 3, 6, 4, 3, 2}));
}

TEST_F(Faults, MalformedBinaryFramesInThinkingAreDropped) {
    WriteCapture(SpeechWithHotword());
    std::atomic<int> frames{0};
    WsTestServer server;
    server.SetHook([&](WsTestServer& s, const Event& e) {
        if (e.kind != Event::kMessage) return;
        if (e.opcode == 2) {
            if (++frames == 5) s.SendText(R"({"type":"asr","text":"hi"})");
        } else if (e.payload == StateMsg("thinking")) {
            // One byte short of the 8-byte header.
            s.SendBinary(std::string(7, '\x01'));
            // Announces 10 bytes but carries 9.
            s.SendBinary(Frame(1, 0, std::string(9, 'x'), 10));
            // The length is right, the version is not.
            s.SendBinary(Frame(2, 0, "abc", 3));
            // The largest length with no payload: adding the 8 header bytes in 32 bits would wrap
            // to 7 and make this frame look long enough.
            s.SendBinary(Frame(1, 0, "", 0xFFFFFFFFu));
            // Ends the turn without ending the dialogue, so the client listens a second time,
            // which is the state awaited below.
            s.SendText(R"({"type":"tts","state":"end"})");
        }
    });
    Start(server.port());
    ASSERT_TRUE(WaitForState(4, 2, 60));
    stop_aichat_app(app_);
    const std::string log = Finish();
    EXPECT_EQ(States(), (std::vector<int>{1, 3, 6, 4, 5, 6, 4, 2}));
    EXPECT_NE(log.find("Failed to unpack binary frame"), std::string::npos) << log;
    EXPECT_NE(log.find("Received frame with unexpected version or type"), std::string::npos);
}

TEST_F(Faults, ThrowingEngineLeavesTheClientIdle) {
    setenv(hotword_double::kFailVariable, "detect", 1);
    WriteCapture(SpeechWithHotword());
    WsTestServer server;
    Start(server.port());
    ASSERT_TRUE(WaitForState(3));
    // A wake-up that must not happen cannot be waited for, so this is a fixed time, well past the
    // marker at 1.5 to 1.6 s of the capture.
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the marker passes unheard
    stop_aichat_app(app_);
    const std::string log = Finish();
    // No 6: the failing engine neither wakes the client nor ends it, and the stop still works.
    EXPECT_EQ(States(), (std::vector<int>{1, 3, 2}));
    EXPECT_NE(log.find(") Run: Hotword engine error: detection failed\n"), std::string::npos)
        << log;
    EXPECT_EQ(CloseCode(server), 1001);
}

TEST_F(Faults, StopDuringListening) {
    WriteCapture(SpeechWithHotword());
    WsTestServer server;
    Start(server.port());
    ASSERT_TRUE(WaitForState(4, 1, 60));
    // Frames that reached the server show that audio is flowing when the stop comes.
    ASSERT_TRUE(Eventually([&] { return BinaryMessages(server).size() >= 5; }, 30));
    stop_aichat_app(app_);
    const std::string log = Finish();
    EXPECT_EQ(States(), (std::vector<int>{1, 3, 6, 4, 2}));
    const size_t exit_at = log.find(") Exit: Listening exit.\n");
    ASSERT_NE(exit_at, std::string::npos) << log;
    // Listening has to be left through its own exit step before the stopping state is entered.
    EXPECT_LT(exit_at, log.find("Into stopping state."));
    EXPECT_EQ(CloseCode(server), 1001);
}

// Uses neither Start nor Finish: the client is a local object, so that leaving its scope destroys
// it with the connection still open.
TEST_F(Faults, DestroyWithAnOpenConnectionUnderTraffic) {
    WsTestServer server;
    std::atomic<bool> flooding{true};
    server.SetHook([&](WsTestServer& s, const Event& e) {
        if (e.kind != Event::kOpen) return;
        // Clearing the flag ends the loop early once the client is gone.
        for (int i = 0; i < 200 && flooding; ++i) {
            s.SendText(R"({"type":"chat","dialogue":"end","function_call":{"name":"x","arguments":{}}})");
            s.SendBinary(Frame(1, 0, "abc", 3));
        }
    });
    testing::internal::CaptureStderr();
    {
        Application app("127.0.0.1", server.port(), kToken, kDeviceId, kApiKey, 1, kRate, 1, 40);
        app.ws_client().Run();
        app.ws_client().Connect();
        ASSERT_TRUE(Eventually([&] { return app.ws_client().IsConnected(); }, 30));
        // A queued intent proves that the flood is being handled; nothing here takes intents out,
        // so the queue stays filled.
        ASSERT_TRUE(Eventually([&] { return !app.intent_queue().IsEmpty(); }, 30));
    }  // destroyed while messages still arrive
    flooding = false;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Application destruct."), std::string::npos);
    // The client's network thread has to end as part of the destruction, so its last line must
    // already be in the log.
    EXPECT_NE(log.find("WebSocket client thread ended."), std::string::npos) << log.substr(0, 3000);
}

}  // namespace
}  // namespace chat_e2e
