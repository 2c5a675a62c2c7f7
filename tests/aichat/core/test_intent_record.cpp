/*
 * Checks how get_aichat_app_intent turns a queued function call into a fixed-size C record, and
 * how the C entry points treat null arguments and unusable audio settings. The record tests put
 * parsed JSON straight into the application's intent queue, bypassing the message handler, and
 * poll it back out. The entry point tests create clients of their own but run none of them.
 */
#include <climits>
#include <cstring>
#include <string>

#include "aichat_api.h"
#include "test_support.h"

namespace {

class IntentRecord : public AppTest {
protected:
    // Parses, queues and polls in one step, returning the result of the poll. The queue must be
    // empty beforehand: intents come out in order of arrival, so an older one would be returned in
    // place of this message. A parse failure is reported but does not stop the test.
    int Take(const std::string& json, aichat_intent_t* record) {
        Json::Value message;
        std::istringstream in(json);
        EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &message, nullptr)) << json;
        app_->intent_queue().Enqueue(message);
        return get_aichat_app_intent(app_.get(), record);
    }
    aichat_intent_t record_{};
};

TEST_F(IntentRecord, RobotMoveWithItsArguments) {
    ASSERT_EQ(Take(R"({"type":"chat","function_call":{"name":"robot_move","arguments":
                  {"speed":3,"direction":"left","duration":1.5}}})",
                   &record_),
              1);
    EXPECT_STREQ(record_.function_name, "robot_move");
    // Stops the test on a wrong count, since entries beyond arg_count need not hold anything
    // meaningful.
    ASSERT_EQ(record_.arg_count, 3);
    // Ascending byte order of the keys; non-string values as text.
    EXPECT_STREQ(record_.arg_names[0], "direction");
    EXPECT_STREQ(record_.arg_values[0], "left");
    EXPECT_STREQ(record_.arg_names[1], "duration");
    EXPECT_STREQ(record_.arg_values[1], "1.5");
    EXPECT_STREQ(record_.arg_names[2], "speed");
    EXPECT_STREQ(record_.arg_values[2], "3");
}

TEST_F(IntentRecord, Cases) {
    // The result is 1 when the message holds a function_call object and 0 otherwise, in which case
    // the record still gets the name "none" and no arguments. A bad name does not cost the
    // arguments: numeric_name becomes "unknown" and keeps its one argument. Arguments that are
    // missing or not an object count as none.
    struct Case {
        const char* name;
        std::string json;
        int result;
        const char* function_name;
        int count;
    };
    const Case cases[] = {
        {"numeric_name", R"({"function_call":{"name":12,"arguments":{"a":"b"}}})", 1, "unknown", 1},
        {"no_arguments", R"({"function_call":{"name":"robot_move"}})", 1, "robot_move", 0},
        {"arguments_string", R"({"function_call":{"name":"robot_move","arguments":"x"}})", 1, "robot_move", 0},
        // The record's texts are C strings: a name with a NUL is no name, an
        // argument with one is left out.
        {"nul_in_name", R"({"function_call":{"name":"robot_move\u0000x","arguments":{"a":"b"}}})", 1,
         "unknown", 1},
        {"nul_in_value",
         R"({"function_call":{"name":"robot_move","arguments":{"direction":"left\u0000junk","speed":3}}})", 1,
         "robot_move", 1},
        {"nul_in_key", R"({"function_call":{"name":"robot_move","arguments":{"direction\u0000":"left"}}})", 1,
         "robot_move", 0},
        {"no_call", R"({"type":"chat"})", 0, "none", 0},
        {"call_not_object", R"({"function_call":[1]})", 0, "none", 0},
        {"not_object", R"([1,2])", 0, "none", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filling the record with 'x' removes the previous case's values and every terminator, so
        // the checks pass only if this call wrote the name, its NUL and the count.
        memset(&record_, 'x', sizeof record_);
        EXPECT_EQ(Take(c.json, &record_), c.result);
        EXPECT_STREQ(record_.function_name, c.function_name);
        EXPECT_EQ(record_.arg_count, c.count);
    }
}

// Sorting has to come before cutting. The keys are given largely in descending order, so keeping
// the first ten as written would retain "speed" and "l", the two that must go.
TEST_F(IntentRecord, TwelveArgumentsAreSortedAndCutToTen) {
    std::string args;
    const char* keys[] = {"speed", "l", "k", "j", "i", "h", "g", "f", "e", "duration", "direction", "a"};
    // Builds "speed":"vspeed","l":"vl" and so on, with a comma before all but the first. Deriving
    // each value from its key lets the loop below verify that names and values stay paired through
    // the sort.
    for (const char* key : keys) args += std::string(args.empty() ? "" : ",") + "\"" + key + "\":\"v" + key + "\"";
    ASSERT_EQ(Take(R"({"function_call":{"name":"robot_move","arguments":{)" + args + "}}}", &record_), 1);
    ASSERT_EQ(record_.arg_count, 10);
    const char* expected[] = {"a", "direction", "duration", "e", "f", "g", "h", "i", "j", "k"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_STREQ(record_.arg_names[i], expected[i]);
        EXPECT_EQ(std::string(record_.arg_values[i]), std::string("v") + expected[i]);
    }
}

// The keys a to f are already in order, so index i matches the i-th argument. Arrays and objects
// come out as compact JSON without spaces or line breaks.
TEST_F(IntentRecord, ValuesOfEveryTypeAreGivenAsText) {
    ASSERT_EQ(Take(R"({"function_call":{"name":"f","arguments":
                  {"a":true,"b":null,"c":[1,"x"],"d":{"k":2},"e":-7,"f":0.25}}})",
                   &record_),
              1);
    ASSERT_EQ(record_.arg_count, 6);
    EXPECT_STREQ(record_.arg_values[0], "true");
    EXPECT_STREQ(record_.arg_values[1], "null");
    EXPECT_STREQ(record_.arg_values[2], "[1,\"x\"]");
    EXPECT_STREQ(record_.arg_values[3], "{\"k\":2}");
    EXPECT_STREQ(record_.arg_values[4], "-7");
    EXPECT_STREQ(record_.arg_values[5], "0.25");
}

// Names keep 127 characters and values 255, followed by the terminator. Building a std::string
// from the field stops at the first NUL, so equality proves both the length of the cut and the
// place of the terminator.
TEST_F(IntentRecord, LongTextsAreCutAndTerminated) {
    const std::string name(200, 'n'), key(200, 'k'), value(300, 'v');
    ASSERT_EQ(Take(R"({"function_call":{"name":")" + name + R"(","arguments":{")" + key + R"(":")" +
                       value + "\"}}}",
                   &record_),
              1);
    EXPECT_EQ(std::string(record_.function_name), name.substr(0, 127));
    ASSERT_EQ(record_.arg_count, 1);
    EXPECT_EQ(std::string(record_.arg_names[0]), key.substr(0, 127));
    EXPECT_EQ(std::string(record_.arg_values[0]), value.substr(0, 255));
}

// Polling an empty queue differs from polling a message without a call: it returns 0 but writes
// nothing, whereas the latter overwrites the record with "none". A caller must therefore go by the
// return value and not by the record's contents.
TEST_F(IntentRecord, EmptyQueueLeavesThePreviousRecord) {
    ASSERT_EQ(Take(R"({"function_call":{"name":"robot_move","arguments":{"direction":"left"}}})", &record_), 1);
    const aichat_intent_t before = record_;
    EXPECT_EQ(get_aichat_app_intent(app_.get(), &record_), 0);
    EXPECT_EQ(memcmp(&before, &record_, sizeof record_), 0);
}

TEST_F(IntentRecord, QueuedIntentsComeOutOneAtATimeInOrder) {
    Json::Value first, second;
    first["function_call"]["name"] = "one";
    second["function_call"]["name"] = "two";
    app_->intent_queue().Enqueue(first);
    app_->intent_queue().Enqueue(second);
    EXPECT_EQ(get_aichat_app_intent(app_.get(), &record_), 1);
    EXPECT_STREQ(record_.function_name, "one");
    EXPECT_EQ(get_aichat_app_intent(app_.get(), &record_), 1);
    EXPECT_STREQ(record_.function_name, "two");
}

// With a null handle the record is still filled in as "none" with no arguments, unlike the poll of
// an empty queue. The run, stop and destroy calls have no result to check; they only have to
// return.
TEST(EntryPoints, NullHandlesAndTexts) {
    aichat_intent_t record;
    memset(&record, 'x', sizeof record);
    EXPECT_EQ(get_aichat_app_intent(nullptr, &record), 0);
    EXPECT_STREQ(record.function_name, "none");
    EXPECT_EQ(record.arg_count, 0);
    EXPECT_EQ(get_aichat_app_intent(nullptr, nullptr), 0);
    EXPECT_EQ(get_aichat_app_state(nullptr), 0);
    run_aichat_app(nullptr);
    stop_aichat_app(nullptr);
    destroy_aichat_app(nullptr);

    testing::internal::CaptureStderr();
    // Each call has one null text among otherwise usable settings, so that text alone must cause
    // the refusal.
    EXPECT_EQ(create_aichat_app(nullptr, 1, "t", "c", "k", 1, 16000, 1, 40), nullptr);
    EXPECT_EQ(create_aichat_app("127.0.0.1", 1, nullptr, "c", "k", 1, 16000, 1, 40), nullptr);
    EXPECT_EQ(create_aichat_app("127.0.0.1", 1, "t", nullptr, "k", 1, 16000, 1, 40), nullptr);
    EXPECT_EQ(create_aichat_app("127.0.0.1", 1, "t", "c", nullptr, 1, 16000, 1, 40), nullptr);
    testing::internal::GetCapturedStderr();
}

// Stop and destroy must also work on a client that was never run. The capture stays open until
// after destroy because the last expected line is logged by the destructor.
TEST(EntryPoints, ANewClientIsInStartupUntilRun) {
    testing::internal::CaptureStderr();
    void* app = create_aichat_app("127.0.0.1", 1, "t", "c", "k", 1, 16000, 1, 40);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(get_aichat_app_state(app), 1);
    aichat_intent_t record{};
    EXPECT_EQ(get_aichat_app_intent(app, nullptr), 0);
    EXPECT_EQ(get_aichat_app_intent(app, &record), 0);
    stop_aichat_app(app);
    destroy_aichat_app(app);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, "[WARN] (")) << log;
    EXPECT_TRUE(Contains(log, ") ~Application: Application destruct.\n")) << log;
}

// Settings the audio path cannot run are refused at creation: a frame of
// 100000 ms made a stop hang in the audio library, INT_MAX threw on every
// audio message.
TEST(EntryPoints, AudioSettingsTheAudioPathCannotRunAreRefused) {
    struct Case {
        int rate, channels, frame_ms;
        bool created;
    };
    // The refused rows each change a single setting of the accepted 16000 Hz, 1 channel, 40 ms, so
    // the cause of a refusal is unambiguous. 30 ms and 44100 Hz look plausible, but Opus has no
    // such frame length or sampling rate.
    const Case cases[] = {
        {16000, 1, 40, true},      {8000, 2, 20, true},      {48000, 1, 60, true},
        {16000, 1, 5, true},       {16000, 1, 100000, false}, {16000, 1, INT_MAX, false},
        {16000, 1, 0, false},      {16000, 1, -40, false},    {16000, 1, 30, false},
        {44100, 1, 40, false},     {0, 1, 40, false},         {INT_MAX, 1, 40, false},
        {16000, 0, 40, false},     {16000, 3, 40, false},     {16000, -1, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " ch, " +
                     std::to_string(c.frame_ms) + " ms");
        testing::internal::CaptureStderr();
        void* app = create_aichat_app("127.0.0.1", 1, "t", "c", "k", 1, c.rate, c.channels, c.frame_ms);
        EXPECT_EQ(app != nullptr, c.created);
        // Also reached with null for the refused settings, which destroy_aichat_app must accept.
        destroy_aichat_app(app);
        const std::string log = testing::internal::GetCapturedStderr();
        if (!c.created) {
            EXPECT_TRUE(Contains(log, "Unsupported audio settings")) << log;
        }
    }
}

}  // namespace
