/*
 * Compares the messages the client sends with their exact expected text, including blanks and line
 * breaks: the hello with key and audio settings, the state messages and the function registration.
 * Most checks are on bytes, so a harmless change of JSON layout also fails here.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "WS_Handler.h"

namespace {

// Expects the key already escaped as it should appear between the quotes; the audio settings are
// fixed at 16000, 1 and 40, so callers must request the same values.
std::string HelloText(const std::string& quoted_key) {
    return std::string("{\n") +
           "            \"type\": \"hello\",\n" +
           "            \"api_key\": \"" + quoted_key + "\",\n" +
           "            \"audio_params\": {\n" +
           "                \"format\": \"opus\",\n" +
           "                \"sample_rate\": 16000,\n" +
           "                \"channels\": 1,\n" +
           "                \"frame_duration\": 40\n" +
           "            }\n" +
           "        }";
}

TEST(Protocol, HelloBytesForAKey) {
    struct Case {
        std::string key;
        std::string written;
    };
    const Case cases[] = {
        {"sk-0123456789abcdef", "sk-0123456789abcdef"},
        {"", ""},
        {"a/b+c=", "a/b+c="},
        // Characters that would break the JSON text are escaped.
        {"a\"b", "a\\\"b"},
        {"a\\b", "a\\\\b"},
        {"line\nbreak\t", "line\\nbreak\\t"},
        {std::string("nul\x01", 4), "nul\\u0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(make_hello_message(c.key, 16000, 1, 40), HelloText(c.written));
    }
}

TEST(Protocol, HelloCarriesTheAudioSettings) {
    // All three values differ from those in HelloText, so a setting written as a constant would be
    // caught.
    const std::string hello = make_hello_message("k", 24000, 2, 60);
    EXPECT_NE(hello.find("\"sample_rate\": 24000,\n"), std::string::npos);
    EXPECT_NE(hello.find("\"channels\": 2,\n"), std::string::npos);
    // Includes the closing braces to show that the last field has no comma after it.
    EXPECT_NE(hello.find("\"frame_duration\": 60\n            }\n        }"), std::string::npos);
    Json::Value parsed;
    std::istringstream in(hello);
    // Parsing confirms that the text is valid JSON as a whole, which the searches above cannot
    // show.
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &parsed, nullptr));
    EXPECT_EQ(parsed["api_key"].asString(), "k");
}

TEST(Protocol, StateMessages) {
    EXPECT_EQ(make_state_message("idle"), "{\"type\": \"state\", \"state\": \"idle\"}");
    EXPECT_EQ(make_state_message("listening"), "{\"type\": \"state\", \"state\": \"listening\"}");
    EXPECT_EQ(make_state_message("thinking"), "{\"type\": \"state\", \"state\": \"thinking\"}");
    EXPECT_EQ(make_state_message("speaking"), "{\"type\": \"state\", \"state\": \"speaking\"}");
}

TEST(Protocol, FunctionRegistrationMatchesTheFixture) {
    // Binary mode keeps line endings untranslated, which a byte comparison needs.
    std::ifstream in(AICHAT_FIXTURES "/functions_register.txt", std::ios::binary);
    ASSERT_TRUE(in) << "missing fixture";
    std::stringstream expected;
    expected << in.rdbuf();
    const std::string text = make_register_message();
    EXPECT_EQ(text, expected.str());
    // 16 lines, no final newline, a blank after the colon on lines 2 and 5.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 15);
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.find("\t\"functions\" : \n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\t\"arguments\" : \n"), std::string::npos);
}

}  // namespace
