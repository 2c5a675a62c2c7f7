#pragma once

#include <json/json.h>

class IntentHandler;

// The functions this robot offers to the chat server.
class IntentsRegistry {
public:
    static void RegisterAllFunctions(IntentHandler& handler);
    // The "functions_register" message describing them.
    static Json::Value GenerateRegisterMessage();
};
