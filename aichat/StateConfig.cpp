/*
 * Wires the state classes and the transition table into the state machine. A usual round goes from
 * idle through speaking (the wake prompt) to listening, thinking and speaking again, then back to
 * listening or, when the dialogue is over, to idle.
 */
#include "StateConfig.h"

#include "Application.h"
#include "FaultState.h"
#include "IdleState.h"
#include "ListeningState.h"
#include "SpeakingState.h"
#include "StartupState.h"
#include "StateMachine.h"
#include "StopState.h"
#include "ThinkingState.h"

namespace {

// Any class with static Enter and Exit taking an Application pointer fits. The lambdas keep that
// pointer, so the application must outlive every use of the machine.
template <typename State>
void RegisterStateClass(StateMachine& machine, int id, Application* app) {
    machine.RegisterState(
        id, [app]() { State::Enter(app); }, [app]() { State::Exit(app); });
}

}  // namespace

void StateConfig::Configure(StateMachine& machine, Application* app) {
    RegisterStateClass<FaultState>(machine, STATE_FAULT, app);
    RegisterStateClass<StartupState>(machine, STATE_STARTUP, app);
    RegisterStateClass<StopState>(machine, STATE_STOP, app);
    RegisterStateClass<IdleState>(machine, STATE_IDLE, app);
    RegisterStateClass<ListeningState>(machine, STATE_LISTENING, app);
    RegisterStateClass<ThinkingState>(machine, STATE_THINKING, app);
    RegisterStateClass<SpeakingState>(machine, STATE_SPEAKING, app);
    // Must follow the state registrations, since a transition from -1 reaches only states already
    // known.
    RegisterTransitions(machine);
    // Last, because it runs the initial state's enter action, which may queue events that need the
    // table.
    machine.Initialize();
}

void StateConfig::RegisterTransitions(StateMachine& machine) {
    machine.RegisterTransition(STATE_STARTUP, EVENT_STARTUP_DONE, STATE_IDLE);
    machine.RegisterTransition(STATE_IDLE, EVENT_WAKE_DETECTED, STATE_SPEAKING);
    machine.RegisterTransition(STATE_LISTENING, EVENT_NO_SPEECH, STATE_IDLE);
    machine.RegisterTransition(STATE_LISTENING, EVENT_ASR_RECEIVED, STATE_THINKING);
    machine.RegisterTransition(STATE_THINKING, EVENT_AUDIO_RECEIVED, STATE_SPEAKING);
    machine.RegisterTransition(STATE_SPEAKING, EVENT_SPEAK_CONTINUE, STATE_LISTENING);
    machine.RegisterTransition(STATE_SPEAKING, EVENT_SPEAK_DONE, STATE_IDLE);
    // With all seven states registered, this and the next entry apply in each of them, the fault
    // and stop states included.
    machine.RegisterTransition(-1, EVENT_FAULT, STATE_FAULT);
    machine.RegisterTransition(-1, EVENT_STOP, STATE_STOP);
    machine.RegisterTransition(STATE_FAULT, EVENT_FAULT_CLEARED, STATE_IDLE);
}
