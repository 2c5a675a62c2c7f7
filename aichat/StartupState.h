/*
 * Enter and exit actions of the startup state, callable without an instance.
 */
#pragma once

class Application;

class StartupState {
public:
    static void Enter(Application* app);
    static void Exit(Application* app);
};
