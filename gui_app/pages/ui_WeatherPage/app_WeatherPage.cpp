/*
 * Asks the map service for an area's live weather and copies four texts of the first "lives" entry
 * into the caller's record. The record is written only once that entry is known to be an object,
 * so the failure paths return before touching it.
 */
#include "app_WeatherPage.h"

#include <json-c/json.h>

#include <cstdio>
#include <string>

#include "ui.h"

namespace {

// The text of member `name` of `live`, or "N/A" when it is missing, null
// or a text with a NUL in it.
const char *live_text(json_object *live, const char *name) {
  json_object *value = nullptr;
  // A JSON null is found but yields a null pointer, so both results are tested.
  if (!json_object_object_get_ex(live, name, &value) || !value) return "N/A";
  const char *text = sys_json_text(value);
  return text ? text : "N/A";
}

}  // namespace

int get_weather_info_by_adcode(const char *adcode, weather_info_t *weather) {
  if (!weather) return -1;
  std::string body;
  // A null adcode is sent as an empty city.
  if (sys_map_service_get("/v3/weather/weatherInfo",
                          {{"city", adcode ? adcode : ""}, {"key", ui_system_para.gaode_api_key}}, &body) != 0)
    return -1;
  json_object *root = sys_json_parse(body);
  if (!root) {
    printf("Failed to parse JSON\n");
    return -1;
  }
  int result = -1;
  json_object *lives = nullptr;
  json_object *live = nullptr;
  if (json_object_object_get_ex(root, "lives", &lives) && json_object_is_type(lives, json_type_array) &&
      json_object_array_length(lives) > 0)
    live = json_object_array_get_idx(lives, 0);
  if (live && json_object_is_type(live, json_type_object)) {
    sys_copy_text(weather->weather, sizeof(weather->weather), live_text(live, "weather"));
    sys_copy_text(weather->temperature, sizeof(weather->temperature), live_text(live, "temperature"));
    sys_copy_text(weather->humidity, sizeof(weather->humidity), live_text(live, "humidity"));
    sys_copy_text(weather->windpower, sizeof(weather->windpower), live_text(live, "windpower"));
    result = 0;
  }
  // lives and live are borrowed from root, so this one release frees the whole tree; it must come
  // after the copies.
  json_object_put(root);
  return result;
}
