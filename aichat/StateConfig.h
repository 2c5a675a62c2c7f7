#pragma once

class Application;
class StateMachine;

class StateConfig {
public:
    // Registers the seven states and their transitions, then enters the
    // initial state.
    static void Configure(StateMachine& machine, Application* app);
    // The transitions alone; every state must be registered before.
    static void RegisterTransitions(StateMachine& machine);
};
