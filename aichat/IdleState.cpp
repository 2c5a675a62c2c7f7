/*
 * Listens for the wake word while the robot is idle. Enter starts capture and a worker thread that
 * feeds captured blocks to the hotword detector until it fires or Exit clears the shared running
 * flag. A detection is only queued as an event; the state machine then calls Exit, which ends
 * capture, joins the worker and, on the way to speaking, queues the spoken wake prompt for
 * playback.
 */
#include "IdleState.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <vector>

#include "Application.h"
#include "Log.h"
#include "WS_Handler.h"
#include "harklo-detect-api.h"

std::atomic<bool> IdleState::state_running_{false};
std::thread IdleState::state_running_thread_;

namespace {

// These paths are relative, so they resolve against the working directory of the process.
const char kHotwordResource[] = "third_party/harklo/resources/common.res";
const char kHotwordModel[] = "third_party/harklo/resources/models/tovi.pmdl";
const char kWakePrompt[] = "third_party/audio/waked.pcm";
const int kWakePromptBlockMs = 40;

}  // namespace

void IdleState::Enter(Application* app) {
    app->ws_client().SendText(make_state_message("idle"));
    // Blocks left from an earlier capture go first, so that the detector hears only sound from
    // this idle period.
    app->audio().clearRecordedAudioQueue();
    app->audio().startRecording();
    state_running_.store(true);
    // The thread object is static and must not be joinable here, since assigning to a joinable
    // std::thread terminates the process; Exit's join ensures that.
    state_running_thread_ = std::thread(&IdleState::Run, app);
    LOG_INFO("Into Idle state.");
}

void IdleState::Run(Application* app) {
    LOG_INFO("Idle state run.");
    // Declared outside the try block so that the detector can still be released after an exception
    // in the loop.
    HarkloDetectHandle* detector = nullptr;
    try {
        detector = HarkloDetectConstructor(kHotwordResource, kHotwordModel);
        HarkloDetectSetSensitivity(detector, "0.5");
        HarkloDetectSetAudioGain(detector, 1.0f);
        HarkloDetectApplyFrontend(detector, false);

        AudioProcess& audio = app->audio();
        // At least 1 ms, so that a frame duration of zero cannot turn the wait below into a busy
        // loop.
        const auto frame_time = std::chrono::milliseconds(std::max(1, audio.get_frame_duration()));
        std::vector<int16_t> block;
        while (state_running_.load()) {
            if (!audio.getRecordedAudio(block) || block.empty()) {
                // No capture running (or nothing captured): wait instead of spinning.
                std::this_thread::sleep_for(frame_time);
                continue;
            }
            const int result = HarkloDetectRunDetection(detector, block.data(),
                                                        static_cast<int>(block.size()), false);
            if (result > 0) {
                LOG_INFO("Wake detected.");
                // The event is queued rather than handled here because its handling runs Exit,
                // which joins this very thread.
                app->event_queue().Enqueue(EVENT_WAKE_DETECTED);
                break;
            }
        }
    } catch (const std::exception& e) {
        LOG_ERROR("Hotword engine error: %s", e.what());
    } catch (...) {
        LOG_ERROR("Hotword engine error: unknown exception");
    }
    if (detector != nullptr) {
        try {
            HarkloDetectDestructor(detector);
        } catch (...) {
            LOG_ERROR("Hotword engine error while releasing the detector");
        }
    }
}

void IdleState::Exit(Application* app) {
    AudioProcess& audio = app->audio();
    // Stopping capture first wakes a worker blocked in getRecordedAudio; it then finds the flag
    // cleared at its next loop check and the join can return.
    audio.stopRecording();
    state_running_.store(false);
    if (state_running_thread_.joinable()) state_running_thread_.join();

    // The prompt answers a wake-up; any other way out of idle plays nothing.
    if (app->state_machine().GetTargetState() == STATE_SPEAKING) {
        auto blocks = audio.loadAudioFromFile(kWakePrompt, kWakePromptBlockMs);
        while (!blocks.empty()) {
            audio.addFrameToPlaybackQueue(blocks.front());
            blocks.pop();
        }
        // The prompt is local, so no "tts" end message follows it. Without this flag
        // SpeakingState::Run would go on waiting after the prompt has played.
        app->set_tts_completed(true);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    LOG_INFO("Idle State exit.");
}
