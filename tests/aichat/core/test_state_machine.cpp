/*
 * Checks StateMachine and the transitions set up by StateConfig against a table written out by
 * hand, trying every state with every event, including the pairs that must be refused. A recording
 * wrapper registers callbacks that note each entry and exit, so the order of actions is checked
 * along with the resulting state. Separate tests cover any-state transitions, initialization and
 * logging, and the blocking EventQueue.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Application.h"
#include "EventQueue.h"
#include "LogLimit.h"
#include "StateConfig.h"
#include "StateMachine.h"

namespace {

// The conversation's transitions: state -> (event -> next state).
const std::map<int, std::map<int, int>> kExpected = {
    {STATE_FAULT, {{EVENT_FAULT, STATE_FAULT}, {EVENT_FAULT_CLEARED, STATE_IDLE}, {EVENT_STOP, STATE_STOP}}},
    {STATE_STARTUP, {{EVENT_FAULT, STATE_FAULT}, {EVENT_STARTUP_DONE, STATE_IDLE}, {EVENT_STOP, STATE_STOP}}},
    {STATE_STOP, {{EVENT_FAULT, STATE_FAULT}, {EVENT_STOP, STATE_STOP}}},
    {STATE_IDLE, {{EVENT_FAULT, STATE_FAULT}, {EVENT_STOP, STATE_STOP}, {EVENT_WAKE_DETECTED, STATE_SPEAKING}}},
    {STATE_LISTENING,
     {{EVENT_FAULT, STATE_FAULT}, {EVENT_STOP, STATE_STOP}, {EVENT_NO_SPEECH, STATE_IDLE},
      {EVENT_ASR_RECEIVED, STATE_THINKING}}},
    {STATE_THINKING, {{EVENT_FAULT, STATE_FAULT}, {EVENT_STOP, STATE_STOP}, {EVENT_AUDIO_RECEIVED, STATE_SPEAKING}}},
    {STATE_SPEAKING,
     {{EVENT_FAULT, STATE_FAULT}, {EVENT_STOP, STATE_STOP}, {EVENT_SPEAK_CONTINUE, STATE_LISTENING},
      {EVENT_SPEAK_DONE, STATE_IDLE}}},
};

// A machine with the seven states as recorders of their actions.
struct RecordingMachine {
    // All states are registered before the transitions, because an any-state transition reaches
    // only the states known at that moment. The callbacks capture this, so an instance must stay
    // where it was built and not be copied or moved.
    explicit RecordingMachine(int initial) : machine(initial) {
        for (int id = 0; id <= 6; ++id)
            machine.RegisterState(
                id, [this, id] { actions.push_back("enter " + std::to_string(id)); },
                [this, id] {
                    actions.push_back("exit " + std::to_string(id));
                    // Read in the middle of a transition, the only time a target is expected to be
                    // set.
                    target_during_exit = machine.GetTargetState();
                });
        StateConfig::RegisterTransitions(machine);
    }
    StateMachine machine;
    std::vector<std::string> actions;
    // Neither a state id nor the -1 that means no target, so an exit callback that did not run
    // cannot be mistaken for one that did.
    int target_during_exit = -2;
};

TEST(StateMachine, EveryStateAndEventFollowsTheTransitionTable) {
    for (int state = 0; state <= 6; ++state) {
        for (int event = 0; event <= 10; ++event) {
            SCOPED_TRACE("state " + std::to_string(state) + " event " + std::to_string(event));
            // A new machine for each of the 77 pairs. Initialize is not called, so actions holds
            // only what the event itself caused.
            RecordingMachine m(state);
            // Each case's line is written, however many came before it.
            SharedLogLimiter().Reset();
            testing::internal::CaptureStderr();
            const bool handled = m.machine.HandleEvent(event);
            const std::string log = testing::internal::GetCapturedStderr();
            // Throws if a state has no row, so a new state needs an entry in kExpected as well as
            // a wider loop.
            const auto& row = kExpected.at(state);
            auto it = row.find(event);
            if (it == row.end()) {
                EXPECT_FALSE(handled);
                EXPECT_EQ(m.machine.GetCurrentState(), state);
                EXPECT_TRUE(m.actions.empty());
                EXPECT_NE(log.find("Event: " + std::to_string(event) +
                                   " is not handled in current state."),
                          std::string::npos)
                    << log;
            } else {
                EXPECT_TRUE(handled);
                EXPECT_EQ(m.machine.GetCurrentState(), it->second);
                // Holds for transitions to the same state too: EVENT_STOP in STATE_STOP must run
                // that state's exit and then its enter action again.
                EXPECT_EQ(m.actions, (std::vector<std::string>{"exit " + std::to_string(state),
                                                               "enter " + std::to_string(it->second)}));
                EXPECT_EQ(m.target_during_exit, it->second);
                EXPECT_EQ(m.machine.GetTargetState(), -1);
            }
        }
    }
}

// State -1 stands for any state. The first machine is in state 1, known when the entry was made,
// so event 0 is handled. The second is in state 2, registered afterwards, so the same event is
// refused. The null callbacks show that a state may have no actions.
TEST(StateMachine, AnyStateEntriesCoverOnlyStatesRegisteredBefore) {
    StateMachine machine(1);
    machine.RegisterState(1, nullptr, nullptr);
    machine.RegisterTransition(-1, 0, 1);
    machine.RegisterState(2, nullptr, nullptr);
    EXPECT_TRUE(machine.HandleEvent(0));
    StateMachine later(2);
    later.RegisterState(1, nullptr, nullptr);
    later.RegisterTransition(-1, 0, 1);
    later.RegisterState(2, nullptr, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(later.HandleEvent(0));
    testing::internal::GetCapturedStderr();
}

TEST(StateMachine, InitializeEntersTheInitialStateAndLogsLifetime) {
    testing::internal::CaptureStderr();
    {
        RecordingMachine m(STATE_STARTUP);
        m.machine.Initialize();
        // Initialization runs the enter action alone; there is no earlier state to exit. The block
        // then ends so that the destructor logs while the capture is still open.
        EXPECT_EQ(m.actions, std::vector<std::string>{"enter 1"});
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[INFO] ("), std::string::npos);
    EXPECT_NE(log.find(") StateMachine: State machine created.\n"), std::string::npos) << log;
    EXPECT_NE(log.find(") ~StateMachine: State machine destroyed.\n"), std::string::npos) << log;
}

TEST(EventQueue, KeepsOrderAndWakesAWaitingReader) {
    EventQueue<int> queue;
    EXPECT_TRUE(queue.IsEmpty());
    std::optional<int> first;
    // The reader may block before the 7 arrives or find it already queued; both orders must
    // deliver it. Joining before first is read keeps the two threads from using it at the same
    // time.
    std::thread reader([&] { first = queue.Dequeue(); });
    queue.Enqueue(7);
    reader.join();
    EXPECT_EQ(first, 7);
    queue.Enqueue(1);
    queue.Enqueue(2);
    EXPECT_FALSE(queue.IsEmpty());
    EXPECT_EQ(queue.Dequeue(), 1);
    EXPECT_EQ(queue.Dequeue(), 2);
    EXPECT_TRUE(queue.IsEmpty());
}

}  // namespace
