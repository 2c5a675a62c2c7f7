#include "IntentHandler.h"

#include <exception>

#include "Log.h"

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
        aichat_print("Invalid intent data: missing 'function_call'");
        return;
    }
    try {
        const Json::Value& call = message["function_call"];
        const std::string name = call["name"].asString();
        const Json::Value& arguments = call["arguments"];
        Function fn;
        {
            std::lock_guard<std::mutex> lock(function_map_mutex_);
            auto it = function_map_.find(name);
            if (it != function_map_.end()) fn = it->second;
        }
        if (fn)
            fn(arguments);
        else
            aichat_print("No callback registered for function: %s", name.c_str());
    } catch (const std::exception& e) {
        aichat_print("Error handling intent: %s", e.what());
    }
}
