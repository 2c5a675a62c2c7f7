#pragma once

#include <atomic>
#include <thread>

class Application;

class ListeningState {
public:
    static void Enter(Application* app);
    static void Exit(Application* app);
    // Worker thread body, runs while state_running_ is set.
    static void Run(Application* app);

    static std::atomic<bool> state_running_;
    static std::thread state_running_thread_;
};
