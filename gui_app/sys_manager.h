// The persistent system parameter record with its text file, and the
// system services the desktop pages call (clock, SNTP, backlight, volume,
// reachability probe, IP location, district lookup). Every service returns
// 0 on success and -1 on failure unless its comment says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

typedef struct {
  char city[36];    // UTF-8 place name
  char adcode[16];  // six-digit area code as text
} sys_location_t;

typedef struct {
  int32_t year;
  int32_t month;
  int32_t day;
  uint32_t hour;
  uint32_t minute;
  uint16_t brightness;  // percent
  uint16_t sound;       // percent
  uint8_t wifi_connected;
  uint8_t auto_time;
  uint8_t auto_location;
  sys_location_t location;
  char gaode_api_key[33];
  char AIChat_server_url[40];
  int32_t AIChat_server_port;
  char AIChat_server_token[20];
  char AIChat_Client_ID[20];
  char aliyun_api_key[36];
  int32_t AIChat_protocol_version;
  int32_t AIChat_sample_rate;
  int32_t AIChat_channels;
  int32_t AIChat_frame_duration;
} ui_system_para_t;

// ---- files the robot reads ----
// Reads `path` whole, only when it is a regular file of at most `max_bytes`
// (a FIFO, a device or a directory is refused without waiting or reading).
// 0, or -1 with errno set and *why (when given) saying why.
int sys_read_regular_file(const char *path, size_t max_bytes, std::string *text, const char **why);

// ---- parameter record and file ----
// Fills every field with its default.
void sys_set_default_parameters(ui_system_para_t *para);
// Copies `src` into a text field of `size` bytes: cut at the first line
// break and at size - 1 bytes, always zero-terminated. A UTF-8 character
// that does not fit whole is left out, never split.
void sys_copy_text(char *dst, size_t size, const char *src);
// Writes the 22 lines to a temporary file beside `path` (mode 0600) and
// renames it over `path`; -1 when anything fails (the old file stays).
// Where no temporary file can be made (a read-only folder) an existing
// regular file is rewritten in place.
int sys_save_system_parameters(const char *path, const ui_system_para_t *para);
// Loads the defaults, then overlays the lines of the file (a line longer
// than 255 bytes is skipped whole); -1 with the record untouched when the
// file is missing. A file that is there but cannot be used (not a regular
// file, larger than 64 KiB, unreadable, or without a single key=value line)
// is renamed to `path` + ".bad", with a line on standard error, and gives
// -1 too, so that the defaults written next do not destroy it.
int sys_load_system_parameters(const char *path, ui_system_para_t *para);

// ---- clock ----
// Sets the process's time zone (UTC+8). Called once at start-up, before any
// thread starts: the environment is not changed later.
void sys_set_time_zone(void);
// The current time of the process's clock (seconds since 1970).
time_t sys_time_now(void);
void sys_get_time(int *year, int *month, int *day, int *hour, int *minute, int *second);
// Sets the clock to a valid date from 1970 to 9999 (local time); -1 for any
// other.
int sys_set_time(int year, int month, int day, int hour, int minute, int second);
int validate_date(int year, int month, int day);
int is_leap_year(int year);
int sys_get_day_of_week(int year, int month, int day);
// SNTP query of `host` ("host", "host:port" or "[v6]:port"); writes the
// local time into the non-null outputs. The name lookup and the reply each
// get at most 2 s; a server that is not synchronised (leap indicator 3) or
// answers with stratum 0 is refused; transmit times after 2036 are read in
// the next NTP era.
int sys_get_time_from_ntp(const char *host, int *year, int *month, int *day, int *hour,
                          int *minute, int *second);

// ---- backlight and volume ----
int sys_set_lcd_brightness(int percent);
int sys_set_volume(int percent);

// ---- network and location ----
// 1 when a TCP connection to the probe address succeeds within 2 s, else 0.
int is_internet_reachable(void);
int sys_get_wifi_status(void);
// 0 success, -1 failure (also a null, empty or empty-array city or area
// code), -2 the service could not place the address.
int sys_get_auto_location_by_ip(sys_location_t *location, const char *key);

// Longest answer the map service may give.
constexpr size_t kMaxResponseBytes = 64 * 1024;
// An answer as it arrives (WriteCallback's data).
typedef struct {
  std::string text;
  bool too_large;  // it went past kMaxResponseBytes
} sys_http_body_t;
// libcurl write function: appends to a sys_http_body_t; stops the transfer
// (returns 0) once the answer would pass kMaxResponseBytes.
size_t WriteCallback(void *contents, size_t size, size_t nmemb, void *userp);
// The one request path to the map service: HTTPS GET of the base URL
// (ROBOT_MAP_BASE_URL) + `path` + "?" + the query items, each value
// URL-escaped, with the CA bundle "cacert.pem", a 5 s time-out and no
// signals. 0 with the body in `answer` when the service answered with
// HTTP 200 within kMaxResponseBytes; -1 otherwise, the reason printed on
// standard error. E.g. sys_map_service_get("/v3/ip", {{"key", key}}, &body).
int sys_map_service_get(const char *path, const std::vector<std::pair<std::string, std::string>> &query,
                        std::string *answer);
// What a district table may cost: its size, and the values it holds once
// parsed (an object or an array costs several times a text or a number).
// The robot's table is 204 KB of 13,772 values, 3,724 of them objects and
// arrays; a table past any bound is refused.
constexpr size_t kMaxDistrictTableBytes = 1024 * 1024;
constexpr size_t kMaxDistrictValues = 65536;
constexpr size_t kMaxDistrictContainers = 16384;
// The name of the first district with this area code, or null. The text
// stays valid until the next call.
const char *sys_get_city_name_by_adcode(const char *path, const char *adcode);
struct json_object;
const char *find_city_name(struct json_object *districts, const char *adcode);
// The tree of a JSON text, or null when it is no JSON or holds a NUL
// (which json-c would take as its end). Release it with json_object_put.
struct json_object *sys_json_parse(const std::string &text);
// The text of a JSON value as the C string it is taken as: a string's own
// text, or null when it holds a NUL (which would end it early); any other
// value as its JSON text; null for null.
const char *sys_json_text(struct json_object *value);
