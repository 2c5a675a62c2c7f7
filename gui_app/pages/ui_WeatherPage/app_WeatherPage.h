// The live weather of an area from the map service.
#pragma once

typedef struct {
  char weather[32];      // description, at most 31 bytes
  char temperature[16];  // degrees Celsius as text
  char humidity[16];     // relative humidity in percent as text
  char windpower[16];    // wind force as text
} weather_info_t;

// Queries the live weather of the area code `adcode` with the map service
// key of the parameter record into `weather`: 0 success (a field the answer
// lacks reads "N/A"), -1 failure with `weather` unchanged.
int get_weather_info_by_adcode(const char *adcode, weather_info_t *weather);
