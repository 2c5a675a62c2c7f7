#pragma once

#include <string>

#include <json/json.h>

class Application;

// Turns every message received from the chat server into events, flags,
// playback audio and intents of the application.
class WSHandler {
public:
    void ws_msg_handle(const std::string& message, bool binary, Application* app);
    void handle_vad_message(const Json::Value& message, Application* app);
    void handle_asr_message(const Json::Value& message, Application* app);
    void handle_tts_message(const Json::Value& message, Application* app);
    void handle_chat_message(const Json::Value& message, Application* app);
    void handle_intent_message(const Json::Value& message);
};

extern WSHandler app_handler;

// Texts the client sends.
std::string make_hello_message(const std::string& api_key, int sample_rate, int channels,
                               int frame_duration);
std::string make_state_message(const char* state);
std::string make_register_message();

// What the GUI's intent record can show of a message with a "function_call"
// object: its name and first arguments, every text cut to its field, so that
// a queued intent costs a few kilobytes whatever the server sent.
Json::Value make_queued_intent(const Json::Value& message);
