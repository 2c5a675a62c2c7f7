#pragma once

#include <atomic>
#include <functional>
#include <unordered_map>
#include <utility>

class StateMachine {
public:
    using Action = std::function<void()>;

    explicit StateMachine(int initial_state);
    ~StateMachine();
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    void RegisterState(int id, Action enter, Action exit);
    // from == -1 adds the entry to every state registered so far.
    void RegisterTransition(int from, int event, int to);
    // Runs the enter action of the current state.
    void Initialize();
    // Returns false (and logs) when the current state has no transition for event.
    bool HandleEvent(int event);
    int GetCurrentState() const { return current_state_.load(); }
    // While an exit action runs: the state about to be entered; -1 otherwise.
    int GetTargetState() const { return target_state_.load(); }

private:
    std::atomic<int> current_state_;
    std::atomic<int> target_state_{-1};
    std::unordered_map<int, std::pair<Action, Action>> states_;
    std::unordered_map<int, std::unordered_map<int, int>> transitions_;
};
