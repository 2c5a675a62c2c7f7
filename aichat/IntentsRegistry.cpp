/*
 * Ties each callable function to its name and describes it to the server. The name in the message
 * must equal the registered one, because IntentHandler finds the function by exactly that text.
 */
#include "IntentsRegistry.h"

#include "IntentHandler.h"
#include "RobotMove.h"

void IntentsRegistry::RegisterAllFunctions(IntentHandler& handler) {
    handler.RegisterFunction("robot_move", &RobotMove::Move);
}

Json::Value IntentsRegistry::GenerateRegisterMessage() {
    Json::Value arguments(Json::objectValue);
    arguments["direction"] = "字符数据,分别有forward,backward,left和right";
    arguments["duration"] = "浮点数,表示运动持续时间（秒）";
    arguments["speed"] = "整数数据,表示运动速度";

    Json::Value move(Json::objectValue);
    move["name"] = "robot_move";
    move["description"] = "让机器人运动";
    move["arguments"] = arguments;

    Json::Value message(Json::objectValue);
    message["type"] = "functions_register";
    // An array even for a single function, so further descriptions can be appended beside this
    // one.
    message["functions"] = Json::Value(Json::arrayValue);
    message["functions"].append(move);
    return message;
}
