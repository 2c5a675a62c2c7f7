/*
 * Ties the audio, the server connection and the state machine together and drives them from one
 * event loop thread. Connection callbacks only queue events or hand messages to the handler; the
 * loop takes one event per turn and feeds it to the state machine. Stop requests travel in a
 * separate flag. The first audio frame of a reply is tracked by two flags under
 * audio_event_mutex_, so its event can be queued again if it was lost.
 */
#include "Application.h"

#include <chrono>

#include "Log.h"
#include "StateConfig.h"
#include "WS_Handler.h"

Application::Application(const std::string& server_address, int server_port,
                         const std::string& server_token, const std::string& client_id,
                         const std::string& aliyun_api_key, int protocol_version,
                         int sample_rate, int channels, int frame_duration)
    : audio_process_(sample_rate, channels, frame_duration),
      state_machine_(STATE_STARTUP),
      event_queue_(kMaxPeerEvents, "events"),
      intent_queue_(kMaxIntents, "intents"),
      ws_client_(server_address, server_port, server_token, client_id, protocol_version),
      aliyun_api_key_(aliyun_api_key),
      ws_protocolVersion_(protocol_version) {
    ws_client_.SetMessageCallback([this](const std::string& message, bool binary) {
        app_handler.ws_msg_handle(message, binary, this);
    });
    ws_client_.SetCloseCallback([this]() { event_queue_.Enqueue(EVENT_FAULT); });
}

Application::~Application() {
    threads_stop_sig_.store(true);
    if (event_loop_thread_.joinable()) event_loop_thread_.join();
    LOG_WARN("Application destruct.");
    // The connection's callbacks reach the flags and queues of this object:
    // end the I/O thread while all of them still exist.
    ws_client_.Close();
    ws_client_.Terminate();
}

void Application::Run() {
    // Blocks the caller until the loop ends, which happens once threads_stop_sig_ is set.
    event_loop_thread_ = std::thread(&Application::EventLoop, this);
    event_loop_thread_.join();
    if (ws_client_.IsConnected()) {
        ws_client_.Close();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    LOG_WARN("ai chat app run end");
}

void Application::Stop() { stop_requested_.store(true); }

void Application::NoteServerAudio() {
    std::lock_guard<std::mutex> lock(audio_event_mutex_);
    // The exchange lets only the first frame after arming through. A full queue leaves
    // audio_event_queued_ false, which RequeueAudioEventIfDropped later relies on.
    if (first_audio_msg_received_.exchange(false))
        audio_event_queued_ = event_queue_.TryEnqueue(EVENT_AUDIO_RECEIVED);
}

void Application::RequeueAudioEventIfDropped() {
    std::lock_guard<std::mutex> lock(audio_event_mutex_);
    // Still armed means no frame has come yet; already queued means the event is still waiting,
    // and a second would be a duplicate.
    if (first_audio_msg_received_.load() || audio_event_queued_) return;
    event_queue_.Enqueue(EVENT_AUDIO_RECEIVED);
    audio_event_queued_ = true;
}

void Application::EventLoop() {
    StateConfig::Configure(state_machine_, this);
    while (!threads_stop_sig_.load()) {
        // Paces the loop to at most ten events a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // A stop waits for no queued event: a server that floods the queue
        // cannot hold the client.
        if (stop_requested_.exchange(false)) {
            state_machine_.HandleEvent(EVENT_STOP);
            continue;
        }
        if (event_queue_.IsEmpty()) continue;
        std::optional<int> event = event_queue_.Dequeue();
        if (!event) continue;
        if (*event == EVENT_AUDIO_RECEIVED) {
            // Marked as taken before it is handled, and the lock ends with this block: a handler
            // that calls RequeueAudioEventIfDropped would otherwise deadlock.
            std::lock_guard<std::mutex> lock(audio_event_mutex_);
            audio_event_queued_ = false;
        }
        state_machine_.HandleEvent(*event);
    }
}
