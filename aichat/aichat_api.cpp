#include "aichat_api.h"

#include <cstring>
#include <exception>
#include <string>

#include "Application.h"
#include "JsonMember.h"
#include "Log.h"

namespace {

// Cuts by bytes and ends with a zero: 200 bytes going into a 128-byte field leave 127 and the
// terminator. The size must be at least 1, because size - 1 would wrap around for 0.
void CopyText(char* dst, size_t size, const std::string& text) {
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

void WriteEmptyIntent(aichat_intent_t* intent) {
    CopyText(intent->function_name, sizeof intent->function_name, "none");
    intent->arg_count = 0;
}

void WriteIntent(const Json::Value& call, aichat_intent_t* intent) {
    // Every text of the record is a C string: a name with a NUL is no name,
    // and an argument with one is left out.
    const Json::Value* name = JsonCString(call, "name");
    CopyText(intent->function_name, sizeof intent->function_name,
             name != nullptr ? name->asString() : "unknown");
    intent->arg_count = 0;
    const Json::Value* arguments = JsonMember(call, "arguments");
    if (arguments == nullptr || !arguments->isObject()) return;
    // getMemberNames lists the keys in ascending byte order.
    for (const std::string& key : arguments->getMemberNames()) {
        if (intent->arg_count >= AICHAT_INTENT_MAX_ARGS) break;
        const std::string value = JsonText((*arguments)[key]);
        if (HoldsNul(key) || HoldsNul(value)) continue;
        const int i = intent->arg_count;
        CopyText(intent->arg_names[i], sizeof intent->arg_names[i], key);
        CopyText(intent->arg_values[i], sizeof intent->arg_values[i], value);
        intent->arg_count = i + 1;
    }
}

}  // namespace

extern "C" {

void* create_aichat_app(const char* server_address, int server_port, const char* server_token,
                        const char* client_id, const char* aliyun_api_key, int protocol_version,
                        int sample_rate, int channels, int frame_duration) {
    if (server_address == nullptr || server_token == nullptr || client_id == nullptr ||
        aliyun_api_key == nullptr) {
        LOG_ERROR("Invalid argument: null text.");
        return nullptr;
    }
    // Settings the audio path cannot run would hang or throw later, on the
    // client's own threads.
    if (!AudioProcess::SettingsSupported(sample_rate, channels, frame_duration)) {
        LOG_ERROR("Unsupported audio settings: %d Hz, %d channels, %d ms frames.", sample_rate,
                  channels, frame_duration);
        return nullptr;
    }
    try {
        return new Application(server_address, server_port, server_token, client_id,
                               aliyun_api_key, protocol_version, sample_rate, channels,
                               frame_duration);
    } catch (const std::exception& e) {
        LOG_ERROR("Failed to create application: %s", e.what());
    } catch (...) {
        LOG_ERROR("Failed to create application.");
    }
    return nullptr;
}

void destroy_aichat_app(void* app) {
    try {
        delete static_cast<Application*>(app);
    } catch (...) {
        LOG_ERROR("Failed to destroy application.");
    }
}

void run_aichat_app(void* app) {
    if (app == nullptr) return;
    try {
        static_cast<Application*>(app)->Run();
    } catch (const std::exception& e) {
        LOG_ERROR("Application run failed: %s", e.what());
    } catch (...) {
        LOG_ERROR("Application run failed.");
    }
}

void stop_aichat_app(void* app) {
    if (app == nullptr) return;
    try {
        static_cast<Application*>(app)->Stop();
    } catch (...) {
        LOG_ERROR("Application stop failed.");
    }
}

int get_aichat_app_state(void* app) {
    if (app == nullptr) return STATE_FAULT;
    return static_cast<Application*>(app)->getState();
}

// Returns 1 only when the record holds an intent. With an empty queue the result is 0 and the
// record stays as it was; a message without a usable function_call is consumed and gives 0 with
// the empty record.
int get_aichat_app_intent(void* app, aichat_intent_t* intent) {
    if (app == nullptr || intent == nullptr) {
        if (intent != nullptr) WriteEmptyIntent(intent);
        return 0;
    }
    try {
        EventQueue<Json::Value>& queue = static_cast<Application*>(app)->intent_queue();
        if (queue.IsEmpty()) return 0;
        std::optional<Json::Value> message = queue.Dequeue();
        // Points into message, which therefore has to live until WriteIntent has copied the texts.
        const Json::Value* call = message ? JsonMember(*message, "function_call") : nullptr;
        if (call == nullptr || !call->isObject()) {
            WriteEmptyIntent(intent);
            return 0;
        }
        WriteIntent(*call, intent);
        return 1;
    } catch (...) {
        // Replaces a record that may be half filled.
        WriteEmptyIntent(intent);
        return 0;
    }
}

}  // extern "C"
