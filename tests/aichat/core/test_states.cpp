/*
 * Calls the state handlers directly on an application that is never run, and judges them by the
 * events they queue, the flags they change and the lines they log. Stderr is captured before a
 * handler is called and read after it; googletest allows one open capture at a time, so each must
 * be read before the next begins. Worker loops run on a thread of their own, with the state's
 * static run flag set before the thread starts. The counters of the hotword double span the whole
 * process, so they are compared with an earlier reading.
 */
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "FaultState.h"
#include "IdleState.h"
#include "ListeningState.h"
#include "SpeakingState.h"
#include "StateConfig.h"
#include "StopState.h"
#include "ThinkingState.h"
#include "hotword_double.h"
#include "test_support.h"

namespace {

using States = AppTest;

// User and system time are summed for the whole process, so the test thread can measure what a
// worker thread burns. For example, 1 s of user time plus 250000 us of system time gives 1.25.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST_F(States, ThinkingMovesOnWhenServerAudioCameDuringListening) {
    testing::internal::CaptureStderr();
    app_->set_first_audio_msg_received(false);  // cleared by a frame since listening began
    ThinkingState::Enter(app_.get());
    // Draining also empties the queue, so the second Enter below is judged from a clean start.
    EXPECT_EQ(DrainEvents(), std::vector<int>{EVENT_AUDIO_RECEIVED});
    app_->set_first_audio_msg_received(true);  // still waiting for the first frame
    ThinkingState::Enter(app_.get());
    EXPECT_TRUE(DrainEvents().empty());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, ") Enter: Into thinking state.\n")) << log;
}

// Moves the application's own machine from idle with one event; idle's
// exit is the real one.
void LeaveIdle(Application* app, int event) {
    StateMachine& machine = app->state_machine();
    // Every id first gets empty handlers, so a transition runs no other state's code. The
    // registration of idle that follows has to replace the empty one, or its exit would not run.
    for (int id = 0; id <= 6; ++id) machine.RegisterState(id, nullptr, nullptr);
    machine.RegisterState(STATE_IDLE, nullptr, [app] { IdleState::Exit(app); });
    StateConfig::RegisterTransitions(machine);
    // The machine has to reach idle first; only the second event leaves it and triggers the exit.
    // A failed ASSERT returns from this helper only, not from the calling test.
    ASSERT_TRUE(machine.HandleEvent(EVENT_STARTUP_DONE));
    ASSERT_TRUE(machine.HandleEvent(event));
}

TEST_F(States, WakePromptIsQueuedOnlyWhenLeavingIdleOnAWakeUp) {
    testing::internal::CaptureStderr();
    LeaveIdle(app_.get(), EVENT_WAKE_DETECTED);
    EXPECT_FALSE(app_->audio().playbackQueueIsEmpty());
    EXPECT_TRUE(app_->get_tts_completed());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, ") Exit: Idle State exit.\n")) << log;
    EXPECT_FALSE(Contains(log, "Failed to open file")) << log;
}

TEST_F(States, LeavingIdleForAFaultQueuesNoPrompt) {
    testing::internal::CaptureStderr();
    LeaveIdle(app_.get(), EVENT_FAULT);
    EXPECT_TRUE(app_->audio().playbackQueueIsEmpty());
    EXPECT_FALSE(app_->get_tts_completed());
    testing::internal::GetCapturedStderr();
}

TEST_F(States, WorkersWithoutCaptureWaitInsteadOfSpinning) {
    struct Worker {
        const char* name;
        std::atomic<bool>* running;
        void (*run)(Application*);
    };
    const Worker workers[] = {{"idle", &IdleState::state_running_, &IdleState::Run},
                              {"listening", &ListeningState::state_running_, &ListeningState::Run}};
    // Baseline for the differences checked at the end, since earlier tests may have moved the
    // counters.
    const hotword_double::Stats before = hotword_double::GetStats();
    for (const Worker& w : workers) {
        SCOPED_TRACE(w.name);
        testing::internal::CaptureStderr();
        *w.running = true;
        const double cpu_before = ProcessCpuSeconds();
        std::thread worker(w.run, app_.get());
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // Read before the flag is cleared, so it covers just the second in which the worker had
        // nothing to do.
        const double cpu_used = ProcessCpuSeconds() - cpu_before;
        *w.running = false;
        // Joining before the log is read keeps the worker's last lines inside the capture.
        worker.join();
        const std::string log = testing::internal::GetCapturedStderr();
        // A worker that spun on the failed capture would burn about a second.
        EXPECT_LT(cpu_used, 0.3);
        EXPECT_FALSE(Contains(log, "Invalid PCM frame size")) << log;
        EXPECT_TRUE(DrainEvents().empty());
    }
    const hotword_double::Stats after = hotword_double::GetStats();
    EXPECT_EQ(after.blocks, before.blocks);
    // Two workers ran but one engine was built and destroyed, and the unchanged block count shows
    // that it was given no audio.
    EXPECT_EQ(after.constructed, before.constructed + 1);
    EXPECT_EQ(after.destroyed, before.destroyed + 1);
}

TEST_F(States, IdleWorkerEndsOnAnEngineErrorWithoutAnEvent) {
    const int constructed = hotword_double::GetStats().constructed;
    // Set before the thread exists and removed after the join, so the environment does not change
    // while the worker may read it.
    setenv(hotword_double::kFailVariable, "construct", 1);
    testing::internal::CaptureStderr();
    IdleState::state_running_ = true;
    std::thread worker(&IdleState::Run, app_.get());
    worker.join();  // ends by itself although its run flag is still set
    IdleState::state_running_ = false;
    const std::string log = testing::internal::GetCapturedStderr();
    unsetenv(hotword_double::kFailVariable);
    EXPECT_TRUE(Contains(log, "[ERRO] (")) << log;
    EXPECT_TRUE(Contains(log, ") Run: Hotword engine error: Cannot open model file "
                              "third_party/harklo/resources/models/tovi.pmdl\n"))
        << log;
    EXPECT_TRUE(DrainEvents().empty());
    // The double throws before it counts, so a failed construction leaves the counter alone.
    EXPECT_EQ(hotword_double::GetStats().constructed, constructed);
}

TEST_F(States, SpeakingWorkerEndsOnceTheReplyIsQueuedAndPlayed) {
    struct Case {
        bool dialogue_end;
        int event;
    };
    // The same application serves both rounds. The worker clears both completion flags, so each
    // round sets them anew, and dialogue_end alone decides which event is expected.
    for (const Case c : {Case{false, EVENT_SPEAK_CONTINUE}, Case{true, EVENT_SPEAK_DONE}}) {
        testing::internal::CaptureStderr();
        app_->set_tts_completed(true);
        app_->set_dialogue_completed(c.dialogue_end);
        SpeakingState::state_running_ = true;
        std::thread worker(&SpeakingState::Run, app_.get());
        worker.join();
        SpeakingState::state_running_ = false;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(Contains(log, ") Run: Speaking end.\n")) << log;
        EXPECT_EQ(DrainEvents(), std::vector<int>{c.event});
        EXPECT_FALSE(app_->get_tts_completed());
        EXPECT_FALSE(app_->get_dialogue_completed());
    }
}

TEST_F(States, FaultWithoutConnectionStopsAndStopEndsTheLoop) {
    testing::internal::CaptureStderr();
    FaultState::Enter(app_.get());
    EXPECT_EQ(DrainEvents(), std::vector<int>{EVENT_STOP});
    // Called by hand because no state machine is running here to act on the queued EVENT_STOP.
    StopState::Enter(app_.get());
    EXPECT_TRUE(app_->get_threads_stop_sig());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, "[WARN] (")) << log;
    EXPECT_TRUE(Contains(log, ") Enter: fault: not connect to server\n")) << log;
    EXPECT_TRUE(Contains(log, ") Enter: Into stopping state.\n")) << log;
}

}  // namespace
