#include "RobotMove.h"

#include "JsonMember.h"
#include "Log.h"

void RobotMove::Move(const Json::Value& arguments) {
    const Json::Value* direction = JsonCString(arguments, "direction");
    if (direction != nullptr)
        LOG_INFO("RobotMove::Move direction: %s", direction->asCString());
    else
        LOG_INFO("Invalid or missing 'direction' argument in RobotMove::Move");
}
