/*
 * Runs a table-driven state machine: an event looks up the next state, then the old state's exit
 * action and the new state's enter action run in the calling thread. The maps have no lock, so
 * registration must be finished before another thread handles events.
 */
#include "StateMachine.h"

#include "Log.h"

StateMachine::StateMachine(int initial_state) : current_state_(initial_state) {
    LOG_INFO("State machine created.");
}

StateMachine::~StateMachine() { LOG_INFO("State machine destroyed."); }

void StateMachine::RegisterState(int id, Action enter, Action exit) {
    states_[id] = std::make_pair(std::move(enter), std::move(exit));
}

void StateMachine::RegisterTransition(int from, int event, int to) {
    if (from == -1) {
        for (const auto& state : states_) transitions_[state.first][event] = to;
        return;
    }
    transitions_[from][event] = to;
}

void StateMachine::Initialize() {
    auto it = states_.find(current_state_.load());
    if (it != states_.end() && it->second.first) it->second.first();
}

bool StateMachine::HandleEvent(int event) {
    const int from = current_state_.load();
    auto map_it = transitions_.find(from);
    if (map_it == transitions_.end() || map_it->second.count(event) == 0) {
        LOG_WARN("Event: %d is not handled in current state.", event);
        return false;
    }
    const int to = map_it->second.at(event);
    // Published before the exit action so that it can see where the machine is going: when a
    // wake-up leaves idle, IdleState::Exit reads STATE_SPEAKING here and queues the prompt.
    target_state_.store(to);
    auto from_it = states_.find(from);
    if (from_it != states_.end() && from_it->second.second) from_it->second.second();
    // The current state changes only after the exit action has returned, and before the enter
    // action starts.
    current_state_.store(to);
    target_state_.store(-1);
    auto to_it = states_.find(to);
    if (to_it != states_.end() && to_it->second.first) to_it->second.first();
    return true;
}
