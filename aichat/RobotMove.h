#pragma once

#include <json/json.h>

// The "robot_move" function. The motors themselves are driven by the GUI
// from the queued intent; this only reports the direction.
class RobotMove {
public:
    static void Move(const Json::Value& arguments);
};
