/*
 * Does the settings work that needs no widgets: it turns stored values into roller texts and
 * positions, and carries out each action, answering with a note to display. The manual actions ask
 * the clock or the district table first and write ui_system_para only after that succeeds, so a
 * failure leaves the record alone. The note texts are string literals and stay valid after the
 * return.
 */
#include "app_SettingPage.h"

#include <cstdio>

#include "ui.h"

std::string app_setting_roller_options(int first, int count, int digits) {
  std::string options;
  char number[16];
  for (int i = 0; i < count; ++i) {
    // The star takes the width from digits, so 7 with two digits becomes "07".
    snprintf(number, sizeof(number), "%0*d", digits, first + i);
    // The separator goes before every entry but the first, since a trailing one would add an empty
    // roller entry.
    if (i) options += '\n';
    options += number;
  }
  return options;
}

uint32_t app_setting_roller_index(int64_t value, int first, int count) {
  if (count <= 0 || value < first) return 0;
  // The sum is made in 64 bits so it cannot overflow. With first 2025 and count 16, the value 2050
  // gives entry 15, the year 2040.
  if (value >= static_cast<int64_t>(first) + count) return static_cast<uint32_t>(count - 1);
  return static_cast<uint32_t>(value - first);
}

void app_setting_adcode_digits(const char *adcode, uint32_t digits[APP_SETTING_ADCODE_DIGITS]) {
  bool ended = adcode == nullptr;
  for (int i = 0; i < APP_SETTING_ADCODE_DIGITS; ++i) {
    char c = ended ? '\0' : adcode[i];
    // Once the terminator is met the string is not read again, so "3101" gives 3, 1, 0, 1, 0, 0.
    if (c == '\0') ended = true;
    digits[i] = (c >= '0' && c <= '9') ? static_cast<uint32_t>(c - '0') : 0;
  }
}

app_setting_note_t app_setting_time_set(int hour, int minute) {
  int year = 0, month = 0, day = 0;
  sys_get_time(&year, &month, &day, nullptr, nullptr, nullptr);
  if (sys_set_time(year, month, day, hour, minute, 0) != 0) return {false, "Time set failed."};
  ui_record_time(year, month, day, hour, minute);
  return {true, "Time set success."};
}

app_setting_note_t app_setting_date_set(int year, int month, int day) {
  int hour = 0, minute = 0;
  sys_get_time(nullptr, nullptr, nullptr, &hour, &minute, nullptr);
  // The date is checked first, and the short circuit keeps a refused one from reaching the clock.
  if (validate_date(year, month, day) != 0 || sys_set_time(year, month, day, hour, minute, 0) != 0)
    return {false, "Date set failed."};
  ui_record_time(year, month, day, hour, minute);
  return {true, "Date set success."};
}

app_setting_note_t app_setting_adcode_set(const uint32_t digits[APP_SETTING_ADCODE_DIGITS]) {
  char code[APP_SETTING_ADCODE_DIGITS + 1];
  // The remainder keeps each character a decimal digit whatever number comes in.
  for (int i = 0; i < APP_SETTING_ADCODE_DIGITS; ++i) code[i] = static_cast<char>('0' + digits[i] % 10);
  code[APP_SETTING_ADCODE_DIGITS] = '\0';
  const char *name = sys_get_city_name_by_adcode(city_adcode_path, code);
  if (!name) return {false, "Location set failed. not in the location map."};
  sys_copy_text(ui_system_para.location.adcode, sizeof(ui_system_para.location.adcode), code);
  sys_copy_text(ui_system_para.location.city, sizeof(ui_system_para.location.city), name);
  return {true, "Location set success."};
}

app_setting_note_t app_setting_auto_time(void) {
  switch (ui_time_from_ntp()) {
    case 0:
      return {true, "Auto NTP time get success."};
    case -1:
      return {false, "Auto NTP time get fail."};
    default:
      return {false, "Time set failed."};
  }
}

app_setting_note_t app_setting_auto_location(void) {
  if (sys_get_auto_location_by_ip(&ui_system_para.location, ui_system_para.gaode_api_key) != 0)
    return {false, "Auto Location get failed."};
  return {true, "Auto Location get success."};
}
