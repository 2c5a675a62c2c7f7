/*
 * Looks up and runs the functions that the server calls by name. Registration and look-up share
 * one static map under one mutex, so a handler object carries no state and a temporary one sees
 * every registered function. Exceptions derived from std::exception end here as a line on standard
 * error.
 */
#include "IntentHandler.h"

#include <cstdio>
#include <exception>

#include "Log.h"

namespace {

// These lines go out without the log prefix, but a server's text in them is
// cut as in every other line.
int LogLength(const std::string& text) {
    // The precision argument of "%.*s" must be an int, hence the cast; the limit keeps the value
    // small enough for it.
    return static_cast<int>(text.size() < kLogMessageMax ? text.size() : kLogMessageMax);
}

}  // namespace

std::unordered_map<std::string, IntentHandler::Function> IntentHandler::function_map_;
std::mutex IntentHandler::function_map_mutex_;

void IntentHandler::RegisterFunction(const std::string& name, Function fn) {
    std::lock_guard<std::mutex> lock(function_map_mutex_);
    if (function_map_.count(name) != 0) LOG_WARN("Function %s is already registered.", name.c_str());
    // A second registration under the same name replaces the first after the warning.
    function_map_[name] = std::move(fn);
}

void IntentHandler::HandleIntent(const Json::Value& message) {
    if (!message.isObject() || !message.isMember("function_call")) {
        fprintf(stderr, "Invalid intent data: missing 'function_call'\n");
        return;
    }
    try {
        const Json::Value& call = message["function_call"];
        const std::string name = call["name"].asString();
        const Json::Value& arguments = call["arguments"];
        Function fn;
        {
            // The function is copied under the lock and called after its release, so a callback
            // may itself register functions without deadlocking, and a slow one blocks nobody
            // else.
            std::lock_guard<std::mutex> lock(function_map_mutex_);
            auto it = function_map_.find(name);
            if (it != function_map_.end()) fn = it->second;
        }
        if (fn)
            fn(arguments);
        else
            fprintf(stderr, "No callback registered for function: %.*s\n", LogLength(name), name.c_str());
    } catch (const std::exception& e) {
        const std::string what = e.what();
        fprintf(stderr, "Error handling intent: %.*s\n", LogLength(what), what.c_str());
    }
}
