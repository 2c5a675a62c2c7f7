/*
 * Plays the queued speech and decides what follows it. Enter starts playback and a worker that
 * polls until speech is complete and the queue is empty, then queues the event leading to
 * listening or idle.
 */
#include "SpeakingState.h"

#include <chrono>

#include "Application.h"
#include "Log.h"
#include "WS_Handler.h"

std::atomic<bool> SpeakingState::state_running_{false};
std::thread SpeakingState::state_running_thread_;

void SpeakingState::Enter(Application* app) {
    app->ws_client().SendText(make_state_message("speaking"));
    app->audio().startPlaying();
    state_running_.store(true);
    state_running_thread_ = std::thread(&SpeakingState::Run, app);
    LOG_INFO("Into speaking state.");
}

void SpeakingState::Run(Application* app) {
    LOG_INFO("Speaking state run.");
    for (;;) {
        if (!state_running_.load()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Both are needed: the end message can arrive while blocks still wait, and the queue can
        // run empty between two blocks of unfinished speech.
        if (app->get_tts_completed() && app->audio().playbackQueueIsEmpty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    LOG_INFO("Speaking end.");
    app->event_queue().Enqueue(app->get_dialogue_completed() ? EVENT_SPEAK_DONE
                                                             : EVENT_SPEAK_CONTINUE);
    // Reset for the next turn, after the dialogue flag has chosen the event. Exit joins this
    // thread, so the resets are done before the next state enters.
    app->set_tts_completed(false);
    app->set_dialogue_completed(false);
}

void SpeakingState::Exit(Application* app) {
    app->audio().clearPlaybackAudioQueue();
    app->audio().stopPlaying();
    state_running_.store(false);
    if (state_running_thread_.joinable()) state_running_thread_.join();
    LOG_INFO("Speaking exit.");
}
