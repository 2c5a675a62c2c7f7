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

// A value as text: a string as it is, anything else as compact JSON.
inline std::string JsonText(const Json::Value& value) {
    if (value.isString()) return value.asString();
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}
