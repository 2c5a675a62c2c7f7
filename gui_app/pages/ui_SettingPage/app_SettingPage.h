// What the settings pages do with the parameter record and the system
// services: rollers from stored values, the clock set by hand or from NTP,
// the location by IP or by area code. Each action answers with the message
// box the user is shown.
#pragma once

#include <cstdint>
#include <string>

#define APP_SETTING_ADCODE_DIGITS 6
#define APP_SETTING_FIRST_YEAR 2025
#define APP_SETTING_YEARS 16

typedef struct {
  bool ok;           // a confirmation ("Note"), else a failure ("Error")
  const char *text;  // what the message box says
} app_setting_note_t;

// Roller options: the numbers `first` to `first + count - 1`, each written
// with at least `digits` digits, one a line.
std::string app_setting_roller_options(int first, int count, int digits);
// The entry of such a roller that shows `value`, clamped into its range, so
// a roller never shows (and "Set" never writes) a value the record lacks
// when it holds one in range.
uint32_t app_setting_roller_index(int64_t value, int first, int count);
// The six digits of an area code; a missing or non-digit character gives 0.
void app_setting_adcode_digits(const char *adcode, uint32_t digits[APP_SETTING_ADCODE_DIGITS]);

// Sets the clock to today at hour:minute, second 0; the record takes the
// new time only when the clock took it.
app_setting_note_t app_setting_time_set(int hour, int minute);
// Sets the clock to that date at the current hour and minute; a date that
// does not exist is refused and the record keeps its date.
app_setting_note_t app_setting_date_set(int year, int month, int day);
// Takes the area code when the district table knows it: the record's code
// and city change together, or neither does.
app_setting_note_t app_setting_adcode_set(const uint32_t digits[APP_SETTING_ADCODE_DIGITS]);
// Automatic time switched on: the record and the clock from NTP.
app_setting_note_t app_setting_auto_time(void);
// Automatic location switched on: the record's location from the IP
// location service.
app_setting_note_t app_setting_auto_location(void);
