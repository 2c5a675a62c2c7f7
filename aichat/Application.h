#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include <json/json.h>

#include "AudioProcess.h"
#include "EventQueue.h"
#include "IntentHandler.h"
#include "StateMachine.h"
#include "WebsocketClient.h"

// Conversation state ids, also handed to the GUI.
enum AppState : int {
    STATE_FAULT = 0,
    STATE_STARTUP = 1,
    STATE_STOP = 2,
    STATE_IDLE = 3,
    STATE_LISTENING = 4,
    STATE_THINKING = 5,
    STATE_SPEAKING = 6,
};

// Events for the state machine (6 is unused).
enum AppEvent : int {
    EVENT_FAULT = 0,
    EVENT_FAULT_CLEARED = 1,
    EVENT_STARTUP_DONE = 2,
    EVENT_STOP = 3,
    EVENT_WAKE_DETECTED = 4,
    EVENT_NO_SPEECH = 5,
    EVENT_ASR_RECEIVED = 7,
    EVENT_AUDIO_RECEIVED = 8,
    EVENT_SPEAK_CONTINUE = 9,
    EVENT_SPEAK_DONE = 10,
};

class Application {
public:
    Application(const std::string& server_address, int server_port,
                const std::string& server_token, const std::string& client_id,
                const std::string& aliyun_api_key, int protocol_version, int sample_rate,
                int channels, int frame_duration);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the event loop until the client has stopped.
    void Run();
    // Asks for the stop event and returns at once; the event loop handles it
    // at its next turn, before any queued event.
    void Stop();
    int getState() const { return state_machine_.GetCurrentState(); }

    AudioProcess& audio() { return audio_process_; }
    WebSocketClient& ws_client() { return ws_client_; }
    StateMachine& state_machine() { return state_machine_; }
    EventQueue<int>& event_queue() { return event_queue_; }
    EventQueue<Json::Value>& intent_queue() { return intent_queue_; }
    IntentHandler& intent_handler() { return intent_handler_; }

    std::string get_aliyun_api_key() const { return aliyun_api_key_; }
    int get_ws_protocolVersion() const { return ws_protocolVersion_; }
    bool get_threads_stop_sig() const { return threads_stop_sig_.load(); }
    void set_threads_stop_sig(bool v) { threads_stop_sig_.store(v); }
    bool get_first_audio_msg_received() const { return first_audio_msg_received_.load(); }
    void set_first_audio_msg_received(bool v) { first_audio_msg_received_.store(v); }
    // For every binary message from the server: the first one since the flag
    // was armed clears it and queues EVENT_AUDIO_RECEIVED.
    void NoteServerAudio();
    // On entering thinking: queues EVENT_AUDIO_RECEIVED again when the first
    // frame has come but its event is no longer waiting (it was taken, and
    // dropped, while listening, or the queue was full).
    void RequeueAudioEventIfDropped();
    bool get_tts_completed() const { return tts_completed_.load(); }
    void set_tts_completed(bool v) { tts_completed_.store(v); }
    bool get_dialogue_completed() const { return dialogue_completed_.load(); }
    void set_dialogue_completed(bool v) { dialogue_completed_.store(v); }

    // Events and intents that server messages may have waiting at once;
    // beyond that they are dropped.
    static constexpr size_t kMaxPeerEvents = 16;
    static constexpr size_t kMaxIntents = 16;

private:
    void EventLoop();

    AudioProcess audio_process_;
    StateMachine state_machine_;
    EventQueue<int> event_queue_;
    EventQueue<Json::Value> intent_queue_;
    WebSocketClient ws_client_;
    IntentHandler intent_handler_;
    std::atomic<bool> first_audio_msg_received_{false};
    std::atomic<bool> tts_completed_{false};
    std::atomic<bool> dialogue_completed_{false};
    std::string aliyun_api_key_;
    int ws_protocolVersion_;
    std::atomic<bool> threads_stop_sig_{false};
    std::atomic<bool> stop_requested_{false};
    // Guards the hand-over of the first audio frame's event between the
    // WebSocket thread and the event loop.
    std::mutex audio_event_mutex_;
    bool audio_event_queued_ = false;
    std::thread event_loop_thread_;
};
