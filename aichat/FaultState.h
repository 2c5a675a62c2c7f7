/*
 * Enter and exit actions of the fault state, callable without an instance.
 */
#pragma once

class Application;

class FaultState {
public:
    static void Enter(Application* app);
    static void Exit(Application* app);
};
