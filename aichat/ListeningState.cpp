/*
 * Streams the user's speech to the server. Enter starts capture and a worker that takes each
 * block, encodes it to Opus, wraps it in a binary frame and sends it. The worker runs until Exit
 * stops capture and clears the running flag.
 */
#include "ListeningState.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "Application.h"
#include "Log.h"
#include "WS_Handler.h"

std::atomic<bool> ListeningState::state_running_{false};
std::thread ListeningState::state_running_thread_;

namespace {
const unsigned kOpusBufferSize = 1536;
}

void ListeningState::Enter(Application* app) {
    app->ws_client().SendText(make_state_message("listening"));
    app->set_first_audio_msg_received(true);
    app->audio().startRecording();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Whatever was captured during the half second after the start is discarded, so sending begins
    // with sound recorded from here on.
    app->audio().clearRecordedAudioQueue();
    state_running_.store(true);
    state_running_thread_ = std::thread(&ListeningState::Run, app);
    LOG_INFO("Into listening state.");
}

void ListeningState::Run(Application* app) {
    AudioProcess& audio = app->audio();
    const auto frame_time = std::chrono::milliseconds(std::max(1, audio.get_frame_duration()));
    std::vector<int16_t> block;
    uint8_t packet[kOpusBufferSize];
    while (state_running_.load()) {
        if (!audio.getRecordedAudio(block) || block.empty()) {
            std::this_thread::sleep_for(frame_time);
            continue;
        }
        // Reset for every block, because encode replaces the capacity with the size of the packet
        // it wrote.
        unsigned packet_len = kOpusBufferSize;
        if (!audio.encode(block, packet, packet_len)) {
            LOG_WARN("Audio Encoding failed");
            continue;
        }
        uint8_t* frame = AudioProcess::PackBinFrame(packet, packet_len, app->get_ws_protocolVersion());
        if (frame == nullptr) {
            LOG_WARN("Audio Packing failed");
            continue;
        }
        // PackBinFrame puts 8 header bytes before the payload, so a 100-byte packet goes out as
        // 108 bytes.
        app->ws_client().SendBinary(frame, packet_len + 8);
        free(frame);
    }
}

void ListeningState::Exit(Application* app) {
    // The stop wakes a worker waiting for a block, which lets the join below finish.
    app->audio().stopRecording();
    state_running_.store(false);
    if (state_running_thread_.joinable()) state_running_thread_.join();
    LOG_INFO("Listening exit.");
}
