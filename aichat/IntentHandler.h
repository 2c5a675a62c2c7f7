#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include <json/json.h>

// Functions the server may call, by name. The map is shared by every client
// of the process.
class IntentHandler {
public:
    using Function = std::function<void(const Json::Value&)>;

    void RegisterFunction(const std::string& name, Function fn);
    // Calls the function named by message["function_call"]["name"] with its
    // "arguments".
    void HandleIntent(const Json::Value& message);

private:
    static std::unordered_map<std::string, Function> function_map_;
    static std::mutex function_map_mutex_;
};
