/*
 * Enter and exit actions of the thinking state, callable without an instance.
 */
#pragma once

class Application;

class ThinkingState {
public:
    static void Enter(Application* app);
    static void Exit(Application* app);
};
