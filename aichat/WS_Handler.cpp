#include "WS_Handler.h"

#include <exception>
#include <vector>

#include "Application.h"
#include "aichat_api.h"
#include "IntentHandler.h"
#include "IntentsRegistry.h"
#include "JsonMember.h"
#include "Log.h"

WSHandler app_handler;

namespace {

// The text of a JSON string without its surrounding quotes.
std::string JsonEscaped(const std::string& text) {
    // The text a"b becomes "a\"b" in quotes, 6 characters; dropping the first and last leaves the
    // 4 characters a\"b for use inside a literal.
    const std::string quoted = Json::valueToQuotedString(text.c_str());
    return quoted.substr(1, quoted.size() - 2);
}

// The limit counts bytes, not characters.
std::string Cut(const std::string& text, size_t max) {
    return text.size() <= max ? text : text.substr(0, max);
}

// False as well when the member is missing, is no string or object is no JSON object, so callers
// need no checks of their own.
bool MemberIs(const Json::Value& object, const char* key, const char* text) {
    const Json::Value* member = JsonMember(object, key);
    return member != nullptr && member->isString() && member->asString() == text;
}

}  // namespace

// Only the key is free text and needs escaping; the numbers go in as they are.
std::string make_hello_message(const std::string& api_key, int sample_rate, int channels,
                               int frame_duration) {
    return "{\n"
           "            \"type\": \"hello\",\n"
           "            \"api_key\": \"" +
           JsonEscaped(api_key) +
           "\",\n"
           "            \"audio_params\": {\n"
           "                \"format\": \"opus\",\n"
           "                \"sample_rate\": " +
           std::to_string(sample_rate) +
           ",\n"
           "                \"channels\": " +
           std::to_string(channels) +
           ",\n"
           "                \"frame_duration\": " +
           std::to_string(frame_duration) +
           "\n"
           "            }\n"
           "        }";
}

// The state is inserted without escaping, so it must be a plain word such as "idle".
std::string make_state_message(const char* state) {
    return std::string("{\"type\": \"state\", \"state\": \"") + state + "\"}";
}

std::string make_register_message() {
    Json::StreamWriterBuilder builder;
    return Json::writeString(builder, IntentsRegistry::GenerateRegisterMessage());
}

Json::Value make_queued_intent(const Json::Value& message) {
    constexpr size_t kName = AICHAT_INTENT_NAME_LEN - 1;
    constexpr size_t kValue = AICHAT_INTENT_VALUE_LEN - 1;
    Json::Value queued(Json::objectValue);
    Json::Value& kept = queued["function_call"] = Json::Value(Json::objectValue);
    const Json::Value* call = JsonMember(message, "function_call");
    if (call == nullptr) return queued;
    const Json::Value* name = JsonMember(*call, "name");
    if (name != nullptr && name->isString()) kept["name"] = Cut(name->asString(), kName);
    const Json::Value* arguments = JsonMember(*call, "arguments");
    if (arguments == nullptr || !arguments->isObject()) return queued;
    Json::Value& args = kept["arguments"] = Json::Value(Json::objectValue);
    int count = 0;
    // Members come in ascending byte order of their keys.
    for (auto it = arguments->begin(); it != arguments->end() && count < AICHAT_INTENT_MAX_ARGS;
         ++it) {
        std::string key = it.name();
        std::string value = JsonText(*it);
        // Left out of the record (see WriteIntent), so not counted.
        if (HoldsNul(key) || HoldsNul(value)) continue;
        // A long key keeps the part the record shows; one byte beyond it,
        // which the record cuts off again, keeps keys that share that part
        // apart and in their order.
        if (key.size() > kName) key = key.substr(0, kName) + static_cast<char>('0' + count);
        args[key] = Cut(value, kValue);
        ++count;
    }
    return queued;
}

void WSHandler::ws_msg_handle(const std::string& message, bool binary, Application* app) {
    // Nothing a peer sends may end the process: whatever throws is handled
    // like text that does not parse.
    try {
        if (binary) {
            // Runs for every binary message, including those rejected below.
            app->NoteServerAudio();
            BinProtocolInfo info{};
            std::vector<uint8_t> payload;
            if (!AudioProcess::UnpackBinFrame(reinterpret_cast<const uint8_t*>(message.data()),
                                              static_cast<unsigned>(message.size()), info,
                                              payload)) {
                LOG_WARN("Failed to unpack binary frame");
                return;
            }
            // Frames must carry the protocol version this client uses itself, and type 0, the type
            // PackBinFrame writes.
            if (info.version != app->get_ws_protocolVersion() || info.type != 0) {
                LOG_WARN("Received frame with unexpected version or type");
                return;
            }
            // An empty packet would decode as concealment audio and a damaged
            // one as silence: neither is worth playing, and a flood of them
            // would only fill the playback queue.
            if (payload.empty()) return;
            std::vector<int16_t> pcm;
            if (app->audio().decode(payload.data(), static_cast<unsigned>(payload.size()), pcm) &&
                !pcm.empty())
                app->audio().addFrameToPlaybackQueue(pcm);
            return;
        }

        Json::Value root;
        {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            Json::Reader reader;
            if (!reader.parse(message, root)) {
                LOG_WARN("Error parsing message: %s", reader.getFormattedErrorMessages().c_str());
                app->event_queue().TryEnqueue(EVENT_FAULT);
            }
#pragma GCC diagnostic pop
        }
        LOG_INFO("Received JSON message: %s", message.c_str());
        // Valid JSON that is no object, such as [1], is dropped here without a fault event.
        if (!root.isObject()) return;

        // A message without a "type" is accepted silently, since it may carry only a function
        // call.
        const Json::Value* type = JsonMember(root, "type");
        if (type != nullptr && type->isString()) {
            const std::string kind = type->asString();
            if (kind == "vad") {
                handle_vad_message(root, app);
            } else if (kind == "asr") {
                handle_asr_message(root, app);
            } else if (kind == "tts") {
                handle_tts_message(root, app);
            } else if (kind == "chat") {
                handle_chat_message(root, app);
            } else if (kind == "error") {
                LOG_ERROR("server erro msg: %s", message.c_str());
                app->event_queue().TryEnqueue(EVENT_FAULT);
            } else {
                LOG_WARN("Unknown type: %s", kind.c_str());
            }
        }

        // Checked apart from the type, so one message can both trigger a handler above and call a
        // function.
        const Json::Value* call = JsonMember(root, "function_call");
        if (call != nullptr && call->isObject()) {
            handle_intent_message(root);
            // Queued whether or not a registered function ran, because the consumer of this queue
            // acts on the intent independently.
            app->intent_queue().TryEnqueue(make_queued_intent(root));
        }
    } catch (const std::exception& e) {
        LOG_WARN("Error parsing message: %s", e.what());
        app->event_queue().TryEnqueue(EVENT_FAULT);
    } catch (...) {
        LOG_WARN("Error parsing message: unknown exception");
        app->event_queue().TryEnqueue(EVENT_FAULT);
    }
}

void WSHandler::handle_vad_message(const Json::Value& message, Application* app) {
    // Other "vad" states are ignored; this one takes a listening client back to idle.
    if (MemberIs(message, "state", "no_speech")) app->event_queue().TryEnqueue(EVENT_NO_SPEECH);
}

void WSHandler::handle_asr_message(const Json::Value& message, Application* app) {
    const Json::Value* text = JsonCString(message, "text");
    if (text != nullptr)
        LOG_INFO("Received ASR text: %s", text->asCString());
    else
        LOG_WARN("Invalid ASR text value.");
    app->event_queue().TryEnqueue(EVENT_ASR_RECEIVED);
}

void WSHandler::handle_tts_message(const Json::Value& message, Application* app) {
    if (MemberIs(message, "state", "end")) {
        LOG_INFO("Received TTS end.");
        // Speaking does not end at once: SpeakingState::Run also waits for the playback queue to
        // empty.
        app->set_tts_completed(true);
    }
}

void WSHandler::handle_chat_message(const Json::Value& message, Application* app) {
    if (MemberIs(message, "dialogue", "end")) {
        LOG_INFO("Received dialogue end.");
        // Makes the end of the current speech lead to idle; without it SpeakingState::Run queues
        // EVENT_SPEAK_CONTINUE and the client listens again.
        app->set_dialogue_completed(true);
    }
}

void WSHandler::handle_intent_message(const Json::Value& message) {
    const Json::Value* call = JsonMember(message, "function_call");
    const Json::Value* name = call != nullptr ? JsonCString(*call, "name") : nullptr;
    const Json::Value* args = call != nullptr ? JsonMember(*call, "arguments") : nullptr;
    if (name != nullptr && args != nullptr && args->isObject()) {
        IntentHandler().HandleIntent(message);
    } else {
        LOG_ERROR("Invalid function_call structure in JSON: %s", message.toStyledString().c_str());
    }
}
