#pragma once

#include <cstring>
#include <string>

#include <json/json.h>

// The member key of an object; null when there is none or the value is no
// object (never throws, unlike Json::Value's own look-ups on other types).
inline const Json::Value* JsonMember(const Json::Value& object, const char* key) {
    if (!object.isObject()) return nullptr;
    return object.find(key, key + strlen(key));
}

// True when a text holds a NUL: taken as a C string it would end there,
// so a peer's "robot_move\u0000x" would pass for "robot_move".
inline bool HoldsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

// The member key of an object when it is a string without a NUL, as every
// text from a peer that is used as a C string must be; null otherwise.
inline const Json::Value* JsonCString(const Json::Value& object, const char* key) {
    const Json::Value* member = JsonMember(object, key);
    if (member == nullptr || !member->isString() || HoldsNul(member->asString())) return nullptr;
    return member;
}

// A value as text: a string as it is, anything else as compact JSON.
inline std::string JsonText(const Json::Value& value) {
    if (value.isString()) return value.asString();
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}
