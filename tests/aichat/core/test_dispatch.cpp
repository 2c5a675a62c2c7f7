/*
 * Sends server messages through app_handler.ws_msg_handle and checks what each one leaves behind:
 * queued events, the two completion flags, queued intents, playback audio and the stderr log. Text
 * messages run from a table, while binary frames are built by hand with a small header helper. The
 * cases of a test share one application, so they drain the queues and set the flags again before
 * the next message, or one case's results would show up in another. The later tests flood the
 * event and intent queues to check their bounds, the memory held, and that a shortened queued
 * intent yields the same record as the full message.
 */
#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../common/HeapUsage.h"
#include "IntentHandler.h"
#include "IntentsRegistry.h"
#include "ThinkingState.h"
#include "WS_Handler.h"
#include "aichat_api.h"
#include "test_support.h"

namespace {

// One text message with everything it must leave behind. The two flags are compared in both
// directions, so false also checks that a message did not set the flag by mistake.
struct TextCase {
    const char* name;
    std::string message;
    std::vector<int> events;
    bool tts;
    bool dialogue;
    int intents;
    std::vector<std::string> log;  // parts the log must hold, in this order
};

// Nested(2) gives "[[]]". The brackets balance, so when a case with 5000 levels is expected to
// fail parsing, depth is the only reason.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The table is built on the first call and returned by reference. Its rows show that a message's
// type and its function_call are handled independently: chat_end_with_move sets the dialogue flag
// and also queues an intent. An intent is queued as soon as function_call is an object, even if
// its name or arguments are unusable (name_number expects 1). When function_call is a plain
// string, as in call_not_object, nothing is queued or logged as an error.
const std::vector<TextCase>& TextCases() {
    static const std::vector<TextCase> cases = {
        {"vad_no_speech", R"({"type":"vad","state":"no_speech"})", {EVENT_NO_SPEECH}, false, false, 0,
         {"[INFO] (", ") ws_msg_handle: Received JSON message: {\"type\":\"vad\""}},
        {"vad_other", R"({"type":"vad","state":"speech"})", {}, false, false, 0, {}},
        {"vad_number", R"({"type":"vad","state":5})", {}, false, false, 0, {}},
        {"asr_text", R"({"type":"asr","text":"hello"})", {EVENT_ASR_RECEIVED}, false, false, 0,
         {"Received JSON message", ") handle_asr_message: Received ASR text: hello\n"}},
        {"asr_no_text", R"({"type":"asr"})", {EVENT_ASR_RECEIVED}, false, false, 0,
         {"[WARN] (", ") handle_asr_message: Invalid ASR text value.\n"}},
        {"asr_text_object", R"({"type":"asr","text":{"a":1}})", {EVENT_ASR_RECEIVED}, false, false, 0,
         {"Invalid ASR text value."}},
        {"asr_text_nul", R"({"type":"asr","text":"hi\u0000there"})", {EVENT_ASR_RECEIVED}, false, false, 0,
         {"Invalid ASR text value."}},
        {"tts_end", R"({"type":"tts","state":"end"})", {}, true, false, 0, {"Received TTS end."}},
        {"tts_start", R"({"type":"tts","state":"start"})", {}, false, false, 0, {}},
        {"tts_state_array", R"({"type":"tts","state":["end"]})", {}, false, false, 0, {}},
        {"chat_end", R"({"type":"chat","dialogue":"end"})", {}, false, true, 0, {"Received dialogue end."}},
        {"error", R"({"type":"error","message":"busy"})", {EVENT_FAULT}, false, false, 0,
         {"[ERRO] (", ") ws_msg_handle: server erro msg: {\"type\":\"error\",\"message\":\"busy\"}\n"}},
        {"unknown", R"({"type":"weather"})", {}, false, false, 0, {"[WARN] (", "Unknown type: weather\n"}},
        {"type_number", R"({"type":3})", {}, false, false, 0, {}},
        {"no_type", R"({"state":"end"})", {}, false, false, 0, {}},
        {"array", "[1,2]", {}, false, false, 0, {"Received JSON message: [1,2]\n"}},
        {"lone_brace", "{", {EVENT_FAULT}, false, false, 0,
         {"[WARN] (", ") ws_msg_handle: Error parsing message: ", "Received JSON message: {\n"}},
        {"deep_array", Nested(5000), {EVENT_FAULT}, false, false, 0, {"Error parsing message: "}},
        {"deep_member", R"({"type":"vad","state":)" + Nested(5000) + "}", {EVENT_FAULT}, false, false,
         0, {"Error parsing message: "}},
        {"chat_end_with_move",
         R"({"type":"chat","dialogue":"end","function_call":{"name":"robot_move","arguments":{"direction":"left"}}})",
         {}, false, true, 1,
         {"Received dialogue end.", ") Move: RobotMove::Move direction: left\n"}},
        {"move_without_direction", R"({"function_call":{"name":"robot_move","arguments":{"speed":3}}})",
         {}, false, false, 1, {"Invalid or missing 'direction' argument in RobotMove::Move"}},
        {"arguments_string", R"({"function_call":{"name":"robot_move","arguments":"left"}})", {},
         false, false, 1, {"[ERRO] (", "Invalid function_call structure in JSON: {"}},
        {"name_number", R"({"function_call":{"name":7,"arguments":{}}})", {}, false, false, 1,
         {"Invalid function_call structure in JSON"}},
        // A text with a NUL would pass for the part before it.
        {"name_nul", R"({"function_call":{"name":"robot_move\u0000x","arguments":{"direction":"left"}}})", {},
         false, false, 1, {"Invalid function_call structure in JSON"}},
        {"direction_nul",
         R"({"function_call":{"name":"robot_move","arguments":{"direction":"left\u0000junk"}}})", {}, false,
         false, 1, {"Invalid or missing 'direction' argument in RobotMove::Move"}},
        {"unregistered", R"({"function_call":{"name":"dance","arguments":{}}})", {}, false, false, 1,
         {"No callback registered for function: dance\n"}},
        {"call_not_object", R"({"function_call":"robot_move"})", {}, false, false, 0, {}},
    };
    return cases;
}

class Dispatch : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Keeps the registration messages out of the test output. GoogleTest allows one stderr
        // capture at a time, so this one has to be closed before Handle opens its own.
        testing::internal::CaptureStderr();
        IntentsRegistry::RegisterAllFunctions(app_->intent_handler());
        testing::internal::GetCapturedStderr();
    }
    // Returns just what this one message wrote to stderr. It must not be called while another
    // capture is open, so tests that capture for themselves do so before or after it.
    std::string Handle(const std::string& message, bool binary) {
        testing::internal::CaptureStderr();
        app_handler.ws_msg_handle(message, binary, app_.get());
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(Dispatch, EveryServerMessageKind) {
    for (const TextCase& c : TextCases()) {
        SCOPED_TRACE(c.name);
        // The handler only has to set these flags, so they are cleared per case. Otherwise the
        // true left by tts_end would make tts_start fail.
        app_->set_tts_completed(false);
        app_->set_dialogue_completed(false);
        const std::string log = Handle(c.message, false);
        EXPECT_EQ(DrainEvents(), c.events);
        EXPECT_EQ(app_->get_tts_completed(), c.tts);
        EXPECT_EQ(app_->get_dialogue_completed(), c.dialogue);
        EXPECT_EQ(DrainIntents(), c.intents);
        // The search resumes behind the last part found, so the parts must appear in the given
        // order without overlapping, and whatever stands between them is not compared. A missing
        // part leaves the position alone, so the remaining parts are still checked.
        size_t at = 0;
        for (const std::string& part : c.log) {
            const size_t found = log.find(part, at);
            EXPECT_NE(found, std::string::npos) << "missing \"" << part << "\" in:\n" << log.substr(0, 2000);
            if (found != std::string::npos) at = found + part.size();
        }
    }
}

// The function is registered through a local IntentHandler, but the message is dispatched through
// app_. The test therefore also relies on registrations being shared between IntentHandler
// objects.
TEST_F(Dispatch, ExceptionInARegisteredFunctionIsReported) {
    IntentHandler handler;
    testing::internal::CaptureStderr();
    handler.RegisterFunction("boom", [](const Json::Value&) { throw std::runtime_error("bad move"); });
    // Registering the name again is deliberate, to provoke the warning. Both functions throw the
    // same text, so the result does not depend on which of them is kept.
    handler.RegisterFunction("boom", [](const Json::Value&) { throw std::runtime_error("bad move"); });
    const std::string registered = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(registered, "[WARN] (")) << registered;
    EXPECT_TRUE(Contains(registered, "Function boom is already registered.\n")) << registered;
    const std::string log = Handle(R"({"function_call":{"name":"boom","arguments":{}}})", false);
    // This message has no level prefix and must begin a line: either it follows a newline or the
    // log starts with it, which is what rfind with position 0 tests.
    EXPECT_TRUE(Contains(log, "\nError handling intent: bad move\n") ||
                log.rfind("Error handling intent: bad move\n", 0) == 0)
        << log;
    // The exception stays inside the dispatch: the intent is still queued for the GUI and no fault
    // event is raised.
    EXPECT_EQ(DrainIntents(), 1);
    EXPECT_TRUE(DrainEvents().empty());
}

// The first value is not an object at all, the second is an object without the member. JsonCpp
// treats a member lookup on a string value as an error, so the handler has to look at the type
// first. Comparing the whole log shows that nothing else is printed.
TEST_F(Dispatch, IntentWithoutFunctionCallIsRefused) {
    testing::internal::CaptureStderr();
    IntentHandler().HandleIntent(Json::Value("text"));
    IntentHandler().HandleIntent(Json::Value(Json::objectValue));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log,
              "Invalid intent data: missing 'function_call'\n"
              "Invalid intent data: missing 'function_call'\n");
}

// Builds an 8-byte header, with version (2 bytes), type (2) and payload length (4) in network byte
// order, followed by payload_bytes copies of fill. The announced length is separate from the real
// one so that a test can make them disagree: Frame(1, 0, 10, 9) is 17 bytes long and promises one
// byte more than it carries.
std::string Frame(uint16_t version, uint16_t type, uint32_t announced, size_t payload_bytes,
                  uint8_t fill = 0xAB) {
    std::string frame(8 + payload_bytes, static_cast<char>(fill));
    const uint16_t v = htons(version), t = htons(type);
    const uint32_t n = htonl(announced);
    memcpy(&frame[0], &v, 2);
    memcpy(&frame[2], &t, 2);
    memcpy(&frame[4], &n, 4);
    return frame;
}

TEST_F(Dispatch, MalformedBinaryFramesAreDroppedAfterArmingTheAudioEvent) {
    struct Case {
        const char* name;
        std::string frame;
        const char* warning;
    };
    // Seven bytes are one short of a header. With a length of 0xFFFFFFFF, a 32-bit sum with the 8
    // header bytes would wrap to 7 and the 12-byte frame would look complete, so this row guards
    // the length check against overflow. The last two rows have matching lengths, which leaves
    // version or type as the only ground for dropping them.
    const Case cases[] = {
        {"seven_bytes", std::string(7, '\0'), "Failed to unpack binary frame"},
        {"short_payload", Frame(1, 0, 10, 9), "Failed to unpack binary frame"},
        {"largest_length", Frame(1, 0, 0xFFFFFFFFu, 4), "Failed to unpack binary frame"},
        {"version_2", Frame(2, 0, 4, 4), "Received frame with unexpected version or type"},
        {"type_1", Frame(1, 1, 4, 4), "Received frame with unexpected version or type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each frame clears this flag, even one that is dropped, and the audio event is queued
        // only while it is set. Without setting it again, only the first case would see the event.
        app_->set_first_audio_msg_received(true);
        const std::string log = Handle(c.frame, true);
        EXPECT_TRUE(Contains(log, std::string(") ws_msg_handle: ") + c.warning + "\n")) << log;
        EXPECT_EQ(DrainEvents(), std::vector<int>{EVENT_AUDIO_RECEIVED});
        EXPECT_FALSE(app_->get_first_audio_msg_received());
        EXPECT_TRUE(app_->audio().playbackQueueIsEmpty());
    }
}

TEST_F(Dispatch, AudioFramesAreDecodedIntoThePlaybackQueue) {
    std::vector<int16_t> tone(640);
    // A sawtooth with a period of 40 samples running from -10000 to 9500, which stays inside the
    // int16_t range.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>((i % 40) * 500 - 10000);
    uint8_t packet[1536];
    // Goes into encode as the capacity of the buffer and is read afterwards as the length of the
    // encoded packet.
    unsigned packet_len = sizeof packet;
    ASSERT_TRUE(app_->audio().encode(tone, packet, packet_len));
    // The frame is first made with filler of the right size, then the real packet replaces the
    // filler from offset 8, just behind the header. The announced length stays packet_len, so the
    // text appended next lies outside the payload.
    std::string frame = Frame(1, 0, packet_len, packet_len);
    memcpy(&frame[8], packet, packet_len);
    frame += "trailing";  // bytes after the payload are ignored

    app_->set_first_audio_msg_received(true);
    Handle(frame, true);
    EXPECT_EQ(DrainEvents(), std::vector<int>{EVENT_AUDIO_RECEIVED});
    EXPECT_FALSE(app_->audio().playbackQueueIsEmpty());

    // Later frames queue no event; a payload that is no Opus, or none at
    // all, plays nothing (a flood of them would only fill the queue).
    Handle(Frame(1, 0, 3, 3), true);
    EXPECT_TRUE(DrainEvents().empty());
    // Removes whatever the earlier frames queued, so that the final check speaks only for the two
    // frames that follow.
    app_->audio().clearPlaybackAudioQueue();
    Handle(Frame(1, 0, 3, 3, 0xFF), true);
    Handle(Frame(1, 0, 0, 0), true);
    EXPECT_TRUE(app_->audio().playbackQueueIsEmpty());
}

// A streaming server sends "asr" and its first audio frame before the event
// loop has handled the ASR event: thinking must not queue the audio event
// again while the first one still waits.
TEST_F(Dispatch, AsrAndTheFirstFrameTogetherQueueOneAudioEvent) {
    app_->set_first_audio_msg_received(true);  // armed by listening
    Handle(R"({"type":"asr","text":"hi"})", false);
    Handle(Frame(1, 0, 3, 3), true);
    testing::internal::CaptureStderr();
    // Called directly in place of the event loop handling the ASR event. By now the frame has
    // cleared the flag and queued its audio event, so a second one from here would appear as a
    // third element below.
    ThinkingState::Enter(app_.get());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(DrainEvents(), (std::vector<int>{EVENT_ASR_RECEIVED, EVENT_AUDIO_RECEIVED}));
}

TEST_F(Dispatch, AFloodFillsTheEventQueueOnlyToItsBound) {
    std::string log;
    for (int i = 0; i < 1000; ++i) log += Handle(R"({"type":"asr","text":"x"})", false);
    // Equality rather than an upper limit: the queue must fill right up to the bound and then
    // refuse the rest of the 1000 messages.
    EXPECT_EQ(DrainEvents().size(), Application::kMaxPeerEvents);
    size_t warnings = 0;
    // Counts the hits by restarting one character after each. The refused messages together may
    // produce a single warning, so a flood does not flood the log as well.
    for (size_t at = 0; (at = log.find("Too many events queued", at)) != std::string::npos; ++at)
        ++warnings;
    EXPECT_EQ(warnings, 1u) << log.substr(0, 2000);
    // Once drained the queue takes events again.
    Handle(R"({"type":"vad","state":"no_speech"})", false);
    EXPECT_EQ(DrainEvents(), std::vector<int>{EVENT_NO_SPEECH});
}

// Function calls the GUI does not take wait only up to the queue's bound...
TEST_F(Dispatch, UnpolledIntentsStopAtTheBound) {
    std::string log;
    for (int i = 0; i < 100; ++i)
        log += Handle(R"({"function_call":{"name":"robot_move","arguments":{"direction":"left"}}})", false);
    EXPECT_EQ(static_cast<size_t>(DrainIntents()), Application::kMaxIntents);
    EXPECT_NE(log.find("Too many intents queued"), std::string::npos);
}

// ...and cost a few kilobytes each, however large the server makes them.
TEST_F(Dispatch, QueuedIntentsKeepOnlyWhatTheRecordShows) {
    const std::string big(6 << 20, 'v');
    const std::string message =
        R"({"function_call":{"name":"robot_move","arguments":{"direction":")" + big + R"("}}})";
    // Measured after big and message exist, so the test's own strings of 6 MiB each do not count.
    // A queue that kept the whole direction would grow by about 6 MiB per intent.
    const size_t before = LiveHeapBytes();
    for (size_t i = 0; i < Application::kMaxIntents; ++i) Handle(message, false);
    EXPECT_LT(HeapGrowthSince(before), kFloodHeapBound);
    // Shows that the intents really were queued; without this, low memory use would prove nothing.
    EXPECT_EQ(static_cast<size_t>(DrainIntents()), Application::kMaxIntents);
}

// What is queued of a call gives the GUI the very record the whole message
// would.
TEST_F(Dispatch, QueuedIntentGivesTheRecordOfTheWholeMessage) {
    Json::Value message;
    Json::Value& call = message["function_call"];
    call["name"] = std::string(200, 'n');
    Json::Value& args = call["arguments"];
    // Both keys are longer than the 127 characters a record keeps, so their names come out
    // identical. Only the full key can order them, which is why the one ending in "b" is inserted
    // first but must come second.
    const std::string shared(140, 'k');
    args[shared + "b"] = "second of a shared prefix";
    args[shared + "a"] = "first of a shared prefix";
    args[std::string(127, 'k')] = "exactly the field";
    args["direction"] = std::string(1000, 'l');
    // The explicit lengths are needed because a std::string built from the bare literal would end
    // at the NUL.
    args[std::string("nul\0key", 7)] = "left out";
    args["nul value"] = std::string("left\0out", 8);
    args["nested"]["deep"][0] = 1.5;
    for (int i = 0; i < 8; ++i) args["z" + std::to_string(i)] = i;
    Json::StreamWriterBuilder compact;
    compact["indentation"] = "";
    const std::string text = Json::writeString(compact, message);

    // Both records start zeroed because the final memcmp covers every byte, including padding and
    // the space behind the terminators.
    aichat_intent_t whole, queued;
    std::memset(&whole, 0, sizeof whole);
    std::memset(&queued, 0, sizeof queued);
    app_->intent_queue().Enqueue(message);
    ASSERT_EQ(get_aichat_app_intent(app_.get(), &whole), 1);
    Handle(text, false);
    ASSERT_EQ(get_aichat_app_intent(app_.get(), &queued), 1);
    // Thirteen arguments are usable: direction, the three k keys, nested and z0 to z7. The cut to
    // ten keeps up to z4. The two with a NUL must be dropped before counting, or they would take
    // up places and the count would be 8.
    EXPECT_EQ(queued.arg_count, 10);
    EXPECT_STREQ(queued.arg_values[2], "first of a shared prefix");
    EXPECT_EQ(std::memcmp(&whole, &queued, sizeof whole), 0);
}

}  // namespace
