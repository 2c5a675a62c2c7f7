/*
 * Enter and exit actions of the stop state, callable without an instance.
 */
#pragma once

class Application;

class StopState {
public:
    static void Enter(Application* app);
    static void Exit(Application* app);
};
