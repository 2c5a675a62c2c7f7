#pragma once

#include <cstring>

#include <json/json.h>

// The member key of an object; null when there is none or the value is no
// object (never throws, unlike Json::Value's own look-ups on other types).
inline const Json::Value* JsonMember(const Json::Value& object, const char* key) {
    if (!object.isObject()) return nullptr;
    return object.find(key, key + strlen(key));
}
