/*
 * Loads and saves the settings record as key=value text, reads and sets the clock, asks an NTP
 * server for the time, drives backlight and volume, probes the network and looks up places.
 * Settings go from a size-limited read through line parsing over the defaults, and back through a
 * temporary file renamed into place. sys_set_time and sys_time_now share g_clock_offset, which is
 * non-zero only while the clock is redirected. The time zone must be set before calendar fields
 * are converted, because localtime_r and mktime use the process's zone. Text taken from parsed
 * JSON belongs to its tree and is copied before the tree is released.
 */
#include "sys_manager.h"

#include <alsa/asoundlib.h>
#include <arpa/inet.h>
#include <curl/curl.h>
#include <errno.h>
#include <fcntl.h>
#include <json-c/json.h>
#include <netdb.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "sys_env.h"

namespace {

// Passed through sys_fs_path before use, so ROBOT_FS_ROOT redirects it too.
constexpr const char *kBrightnessPath = "/sys/class/backlight/backlight/brightness";
constexpr const char *kMixerCard = "hw:0";
constexpr const char *kMixerElement = "DAC LINEOUT";
// Seconds from 1900, where NTP counts from, to 1970, where time_t counts from.
constexpr uint32_t kNtpEpochOffset = 2208988800u;
// The NTP header without optional fields: the size of the request and the least a reply must have.
constexpr size_t kNtpPacketSize = 48;
// What the robot reads from its working directory, at most.
constexpr size_t kMaxParameterFileBytes = 64 * 1024;
constexpr size_t kMaxCaBundleBytes = 4 * 1024 * 1024;
// A relative name, so it is looked for in the working directory, both by the check in
// sys_map_service_get and by libcurl.
constexpr const char *kCaBundle = "cacert.pem";
// Longest parameter line; a longer one is skipped whole.
constexpr size_t kMaxParameterLine = 255;
// The clock takes dates from its epoch to the last four-digit year.
constexpr int kFirstClockYear = 1970;
constexpr int kLastClockYear = 9999;
// Applied twice by sys_get_time_from_ntp, once to the name lookup and once to the reply, so one
// query can take about 4 seconds.
constexpr auto kNtpWait = std::chrono::seconds(2);

// Offset of the process's clock from the system clock while the clock is
// redirected to ROBOT_CLOCK_FILE.
std::atomic<long long> g_clock_offset{0};

// The loader takes exactly "true" as 1 and other text as 0, so these two words survive a save and
// a load.
const char *bool_text(uint8_t v) { return v ? "true" : "false"; }

// Text written to the file: a value is one line, so it ends at a break.
std::string line_value(const char *s) { return std::string(s, std::strcspn(s, "\r\n")); }

// Opens a regular file of at most max_bytes for reading. Opening does not
// wait for a FIFO's writer, and a FIFO, a device or a directory is refused
// before anything is read. -1 with errno and *why set on failure.
int open_regular(const char *path, size_t max_bytes, size_t *size, const char **why) {
  int fd = path ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  if (fd < 0) {
    // open was not called for a null path, so errno would still hold some older value.
    if (!path) errno = EINVAL;
    *why = std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *why = std::strerror(errno);
    close(fd);
    return -1;
  }
  // Checked before the size, because st_size tells the length of the content only for a regular
  // file.
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    // Set after close, which may change errno itself. Callers tell the cases apart by errno, so it
    // has to be the last thing written.
    errno = EINVAL;
    *why = "not a regular file";
    return -1;
  }
  // A file of exactly max_bytes is accepted.
  if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    close(fd);
    errno = EFBIG;
    *why = "file too large";
    return -1;
  }
  *size = static_cast<size_t>(st.st_size);
  return fd;
}

// Gives an unusable parameter file another name, so that writing the
// defaults does not destroy what the user had in it.
void keep_parameter_file_aside(const char *path, const char *why) {
  // "para.txt" becomes "para.txt.bad" in the same folder. rename replaces an earlier file of that
  // name, so only the latest unusable one is kept.
  const std::string kept = std::string(path) + ".bad";
  if (rename(path, kept.c_str()) == 0) {
    fprintf(stderr, "Parameter file %s cannot be used (%s): kept as %s\n", path, why, kept.c_str());
  } else {
    fprintf(stderr, "Parameter file %s cannot be used (%s) nor kept: %s\n", path, why,
            std::strerror(errno));
  }
}

}  // namespace

// Returns 0 with *text replaced by the whole content, or -1 with errno set, *text untouched and
// the reason in *why. why may be null. The reason stays null as long as nothing has failed, and
// that alone decides the result.
int sys_read_regular_file(const char *path, size_t max_bytes, std::string *text, const char **why) {
  const char *reason = nullptr;
  size_t size = 0;
  int fd = open_regular(path, max_bytes, &size, &reason);
  if (fd >= 0) {
    try {
      // One byte more than the size tells a file that grew while it is read.
      std::string data(size + 1, '\0');
      // For a file of 100 bytes the buffer has 101: the first read usually gives 100, the next one
      // asks for 1 more and gets 0, which ends the loop. Short reads simply continue where the
      // last one stopped.
      size_t got = 0;
      while (got < data.size()) {
        ssize_t n = read(fd, &data[got], data.size() - got);
        // A signal came before any data was read; the same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          reason = std::strerror(errno);
          break;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
      }
      // The size was at most max_bytes when the file was opened, so this is met only when it was
      // exactly max_bytes and the extra byte was filled as well.
      if (!reason && got > max_bytes) {
        errno = EFBIG;
        reason = "file too large";
      }
      if (!reason) {
        // Drops the spare byte, and more if the file became shorter while it was read.
        data.resize(got);
        *text = std::move(data);
      }
    } catch (const std::bad_alloc &) {
      // std::string reports a lack of memory by exception; it is turned into errno here so that
      // the descriptor is still closed below and callers see one kind of failure.
      errno = ENOMEM;
      reason = "Memory allocation failed!";
    }
    // close may overwrite errno, and callers read it after a failure.
    int saved = errno;
    close(fd);
    errno = saved;
  }
  if (reason && why) *why = reason;
  return reason ? -1 : 0;
}

// ---------------------------------------------------------------- record

void sys_copy_text(char *dst, size_t size, const char *src) {
  // With no room even for the terminating NUL, nothing can be written.
  if (!dst || size == 0) return;
  // The copy ends at the first line break, which keeps each text field to one line of the
  // parameter file. A null src gives an empty text.
  size_t n = src ? std::strcspn(src, "\r\n") : 0;
  if (n > size - 1) {
    n = size - 1;
    // src[n] is the first byte left out: when it continues a character,
    // cut before that character's first byte (at most 3 bytes back).
    auto byte = [&](size_t i) { return static_cast<unsigned char>(src[i]); };
    // With size 5 and "东城区", n starts at 4, inside the second character. start steps back to 3,
    // that character's first byte, so n becomes 3 and only "东" is copied. If src[n] begins a
    // character, the cut already falls between two characters and n stays.
    size_t start = n;
    while (start > 0 && n - start < 3 && (byte(start) & 0xC0) == 0x80) --start;
    if (start < n && byte(start) >= 0xC0) n = start;
  }
  // Skipped for n = 0, where src may be null.
  if (n) std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// Fills the whole record, so it needs no preparation by the caller. sys_load_system_parameters
// starts from these values, which makes them the result for a key the file does not have.
void sys_set_default_parameters(ui_system_para_t *p) {
  // Clears what the lines below do not name, including the bytes behind the end of each text.
  std::memset(p, 0, sizeof(*p));
  p->year = 2025;
  p->month = 1;
  p->day = 1;
  p->hour = 0;
  p->minute = 0;
  p->brightness = 50;
  p->sound = 50;
  p->wifi_connected = 0;
  p->auto_time = 1;
  p->auto_location = 0;
  sys_copy_text(p->location.city, sizeof(p->location.city), "东城区");
  sys_copy_text(p->location.adcode, sizeof(p->location.adcode), "110101");
  sys_copy_text(p->gaode_api_key, sizeof(p->gaode_api_key), "set_geo_token");
  sys_copy_text(p->AIChat_server_url, sizeof(p->AIChat_server_url), "192.168.1.100");
  p->AIChat_server_port = 8765;
  sys_copy_text(p->AIChat_server_token, sizeof(p->AIChat_server_token), "570391");
  sys_copy_text(p->AIChat_Client_ID, sizeof(p->AIChat_Client_ID), "00:11:22:33:44:55");
  sys_copy_text(p->aliyun_api_key, sizeof(p->aliyun_api_key), "set_cloud_token");
  p->AIChat_protocol_version = 1;
  p->AIChat_sample_rate = 16000;
  p->AIChat_channels = 1;
  p->AIChat_frame_duration = 40;
}

namespace {

// Builds the complete file text in memory before a file is touched. The keys must be spelled as in
// the chain of comparisons in sys_load_system_parameters; their order does not matter to the
// loader.
std::string format_parameters(const ui_system_para_t *p) {
  std::string out;
  // Room for the longest long long, 20 characters with its sign, and the NUL.
  char line[64];
  auto number = [&](const char *key, long long v) {
    snprintf(line, sizeof(line), "%lld", v);
    out += key;
    out += '=';
    out += line;
    out += '\n';
  };
  // Values go in unescaped, so the callers pass them through line_value or bool_text first; a line
  // break inside one would start a new line for the loader.
  auto text = [&](const char *key, const std::string &v) {
    out += key;
    out += '=';
    out += v;
    out += '\n';
  };
  number("year", p->year);
  number("month", p->month);
  number("day", p->day);
  number("hour", p->hour);
  number("minute", p->minute);
  number("brightness", p->brightness);
  number("sound", p->sound);
  text("wifi_connected", bool_text(p->wifi_connected));
  text("auto_time", bool_text(p->auto_time));
  text("auto_location", bool_text(p->auto_location));
  text("city", line_value(p->location.city));
  text("adcode", line_value(p->location.adcode));
  text("gaode_api_key", line_value(p->gaode_api_key));
  text("AIChat_server_url", line_value(p->AIChat_server_url));
  number("AIChat_server_port", p->AIChat_server_port);
  text("AIChat_server_token", line_value(p->AIChat_server_token));
  text("AIChat_Client_ID", line_value(p->AIChat_Client_ID));
  text("aliyun_api_key", line_value(p->aliyun_api_key));
  number("AIChat_protocol_version", p->AIChat_protocol_version);
  number("AIChat_sample_rate", p->AIChat_sample_rate);
  number("AIChat_channels", p->AIChat_channels);
  number("AIChat_frame_duration", p->AIChat_frame_duration);
  return out;
}

// write may take only part of the data, so it is repeated from where it stopped. Returns false on
// an error, with errno from write, and true at once for empty data.
bool write_all(int fd, const std::string &data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Rewrites an existing regular file in place: the fallback for a folder in
// which no temporary file can be made.
int save_in_place(const char *path, const std::string &data) {
  // There is neither O_CREAT nor O_TRUNC: the file must exist already, and its content is left
  // alone until it is known to be a regular file.
  int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    perror("Failed to open parameter file for writing");
    return -1;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) errno = EINVAL;
  // The new text is written over the old first and the length is cut afterwards, so a shorter text
  // leaves no tail of the old one. Each step runs only if the one before it succeeded.
  ok = ok && write_all(fd, data) && ftruncate(fd, static_cast<off_t>(data.size())) == 0 &&
       fsync(fd) == 0;
  int saved = errno;
  // close stands first so that it runs even when an earlier step failed.
  ok = close(fd) == 0 && ok;
  if (!ok) {
    errno = saved;
    perror("Failed to write parameter file");
    return -1;
  }
  return 0;
}

}  // namespace

// Returns 0 once the file at path holds the new text, -1 otherwise. On the usual way the text goes
// to a temporary file that then takes over the name, so a reader finds either the whole old file
// or the whole new one.
int sys_save_system_parameters(const char *path, const ui_system_para_t *p) {
  if (!path || !p) return -1;
  const std::string data = format_parameters(p);
  // Made beside the target because rename cannot move a file to another file system. mkstemp
  // replaces the six X in the string, which is why it is given a writable buffer.
  std::string tmp = std::string(path) + ".XXXXXX";
  int fd = mkstemp(&tmp[0]);
  if (fd < 0) return save_in_place(path, data);
  // The file holds keys and a token, so only its owner may read or write it.
  fchmod(fd, 0600);
  // The data is flushed before the rename, so that the name is not given to a file whose content
  // has yet to reach the disk.
  bool ok = write_all(fd, data) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  // If close or an earlier step failed, rename is not tried and the old file keeps its name and
  // content.
  if (!ok || rename(tmp.c_str(), path) != 0) {
    perror("Failed to write parameter file");
    unlink(tmp.c_str());
    return -1;
  }
  return 0;
}

// Returns 0 with the whole record replaced, or -1 with *p untouched. A key the file lacks keeps
// its default, an unknown key is ignored, and of a repeated key the last line counts. An empty
// file gives the defaults and 0.
int sys_load_system_parameters(const char *path, ui_system_para_t *p) {
  if (!path || !p) return -1;
  std::string text;
  const char *why = nullptr;
  if (sys_read_regular_file(path, kMaxParameterFileBytes, &text, &why) != 0) {
    // A file that is there but cannot be read is not the first start.
    if (errno != ENOENT) keep_parameter_file_aside(path, why);
    return -1;
  }
  // Parsed into a local record and copied to *p only at the end, so that a refused file does not
  // leave the caller's record half changed.
  ui_system_para_t r;
  sys_set_default_parameters(&r);
  int parsed = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack its line break.
    if (end == std::string::npos) end = text.size();
    const size_t length = end - start;
    const std::string line = text.substr(start, length > kMaxParameterLine ? 0 : length);
    start = end + 1;
    // A line too long for the reader is skipped whole, and so is one with a
    // NUL in it, which would end its text early.
    if (length > kMaxParameterLine || line.find('\0') != std::string::npos) continue;
    char key[128];
    char value[128];
    // Both widths leave one byte of the 128 for the NUL. The key is everything before the first
    // "=", blanks included. The value ends at the first white space, so the "\r" of a "\r\n" line
    // end is dropped. A line without "=" or without a value gives fewer than 2 fields and is
    // skipped.
    if (sscanf(line.c_str(), "%127[^=]=%127s", key, value) != 2) continue;
    // Number and flag are worked out for each line whatever its key; the matching branch below
    // takes the form it needs. atoi gives 0 for text that does not start with a number.
    const int num = atoi(value);
    const uint8_t flag = std::strcmp(value, "true") == 0;
    // Counts lines of the right form even when the key is unknown, so a file with nothing but
    // unknown keys still loads as the defaults.
    ++parsed;
    if (!std::strcmp(key, "year")) r.year = num;
    else if (!std::strcmp(key, "month")) r.month = num;
    else if (!std::strcmp(key, "day")) r.day = num;
    else if (!std::strcmp(key, "hour")) r.hour = static_cast<uint8_t>(num);
    else if (!std::strcmp(key, "minute")) r.minute = static_cast<uint8_t>(num);
    else if (!std::strcmp(key, "brightness")) r.brightness = static_cast<uint16_t>(num);
    else if (!std::strcmp(key, "sound")) r.sound = static_cast<uint16_t>(num);
    else if (!std::strcmp(key, "wifi_connected")) r.wifi_connected = flag;
    else if (!std::strcmp(key, "auto_time")) r.auto_time = flag;
    else if (!std::strcmp(key, "auto_location")) r.auto_location = flag;
    else if (!std::strcmp(key, "city")) sys_copy_text(r.location.city, sizeof(r.location.city), value);
    else if (!std::strcmp(key, "adcode")) sys_copy_text(r.location.adcode, sizeof(r.location.adcode), value);
    else if (!std::strcmp(key, "gaode_api_key")) sys_copy_text(r.gaode_api_key, sizeof(r.gaode_api_key), value);
    else if (!std::strcmp(key, "AIChat_server_url")) sys_copy_text(r.AIChat_server_url, sizeof(r.AIChat_server_url), value);
    else if (!std::strcmp(key, "AIChat_server_port")) r.AIChat_server_port = num;
    else if (!std::strcmp(key, "AIChat_server_token")) sys_copy_text(r.AIChat_server_token, sizeof(r.AIChat_server_token), value);
    else if (!std::strcmp(key, "AIChat_Client_ID")) sys_copy_text(r.AIChat_Client_ID, sizeof(r.AIChat_Client_ID), value);
    else if (!std::strcmp(key, "aliyun_api_key")) sys_copy_text(r.aliyun_api_key, sizeof(r.aliyun_api_key), value);
    else if (!std::strcmp(key, "AIChat_protocol_version")) r.AIChat_protocol_version = num;
    else if (!std::strcmp(key, "AIChat_sample_rate")) r.AIChat_sample_rate = num;
    else if (!std::strcmp(key, "AIChat_channels")) r.AIChat_channels = num;
    else if (!std::strcmp(key, "AIChat_frame_duration")) r.AIChat_frame_duration = num;
  }
  // Text without a single "key=value" line is no parameter file (another
  // file saved under its name, or one edited out of shape): keep it rather
  // than overwrite it with the defaults.
  if (!text.empty() && parsed == 0) {
    // Reading was successful here, so the reason is given as text of its own instead of one from
    // errno.
    keep_parameter_file_aside(path, "no key=value line in it");
    return -1;
  }
  *p = r;
  return 0;
}

// ---------------------------------------------------------------- clock

time_t sys_time_now(void) { return time(nullptr) + static_cast<time_t>(g_clock_offset.load()); }

// Gives the current time in the process's zone, redirected or not. A null pointer means the caller
// does not want that field, and if the conversion fails no field is written.
void sys_get_time(int *year, int *month, int *day, int *hour, int *minute, int *second) {
  time_t now = sys_time_now();
  struct tm tmv;
  if (!localtime_r(&now, &tmv)) return;
  // struct tm counts years from 1900 and months from 0.
  if (year) *year = tmv.tm_year + 1900;
  if (month) *month = tmv.tm_mon + 1;
  if (day) *day = tmv.tm_mday;
  if (hour) *hour = tmv.tm_hour;
  if (minute) *minute = tmv.tm_min;
  if (second) *second = tmv.tm_sec;
}

// Every fourth year except full centuries, unless they divide by 400: 2024 and 2000 give 1, 1900
// and 2023 give 0.
int is_leap_year(int year) { return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 1 : 0; }

// Returns 0 for a date that exists from 1900 on, -1 otherwise; note that 0 means valid.
int validate_date(int year, int month, int day) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it is used as an index into days.
  if (year < 1900 || month < 1 || month > 12) return -1;
  // February 2024 gets 28 + 1 = 29 days, February 2025 keeps 28.
  int len = days[month - 1] + (month == 2 ? is_leap_year(year) : 0);
  return (day >= 1 && day <= len) ? 0 : -1;
}

// Zeller's congruence for the Gregorian calendar; returns 0 for Sunday to 6 for Saturday. The date
// is not checked, so callers pass one that exists.
int sys_get_day_of_week(int year, int month, int day) {
  // The formula counts January and February as months 13 and 14 of the year before, which puts the
  // leap day at the end of the counted year.
  if (month < 3) {
    month += 12;
    year -= 1;
  }
  int k = year % 100;
  int j = year / 100;
  // For 1 January 2025 the month is 13 and the year 2024, so k = 24 and j = 20: 1 + 36 + 24 + 6 +
  // 5 + 100 = 172, and 172 % 7 = 4. The divisions must stay whole-number ones.
  int h = (day + 13 * (month + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;
  // Zeller's h starts at 0 for Saturday. Adding 6 moves the start to Sunday: h = 4 gives 10 % 7 =
  // 3, a Wednesday.
  return (h + 6) % 7;
}

void sys_set_time_zone(void) {
  // In a POSIX TZ text the sign is what has to be added to local time to get UTC, so "CST-8" is 8
  // hours ahead of UTC, without daylight saving time. The 1 replaces a TZ already in the
  // environment.
  setenv("TZ", "CST-8", 1);
  tzset();
}

// Takes local time and sets either the system clock or, when ROBOT_CLOCK_FILE names a file, only
// the clock that this process sees through sys_time_now. Returns 0 or -1; the offset and the
// system clock change only after the checks have passed.
int sys_set_time(int year, int month, int day, int hour, int minute, int second) {
  if (validate_date(year, month, day) != 0) {
    fprintf(stderr, "Invalid date.\n");
    return -1;
  }
  // validate_date accepts years from 1900, so those up to 1969 are turned away here.
  if (year < kFirstClockYear || year > kLastClockYear) {
    fprintf(stderr, "Date outside the clock's range.\n");
    return -1;
  }
  struct tm tmv;
  std::memset(&tmv, 0, sizeof(tmv));
  tmv.tm_year = year - 1900;
  tmv.tm_mon = month - 1;
  tmv.tm_mday = day;
  tmv.tm_hour = hour;
  tmv.tm_min = minute;
  tmv.tm_sec = second;
  // The fields are taken as standard time; mktime is not left to decide about daylight saving
  // time.
  tmv.tm_isdst = 0;
  errno = 0;
  time_t t = mktime(&tmv);
  if (t == static_cast<time_t>(-1)) {
    perror("mktime failed");
    return -1;
  }
  // A date in 1970 can still lie before the epoch in UTC: 1970-01-01 00:00 in a zone 8 hours ahead
  // is -28800.
  if (t < 0) {
    fprintf(stderr, "Date outside the clock's range.\n");
    return -1;
  }
  const char *clock_file = std::getenv("ROBOT_CLOCK_FILE");
  if (clock_file && *clock_file) {
    FILE *f = fopen(clock_file, "w");
    bool ok = f != nullptr;
    if (f) {
      ok = fprintf(f, "%lld\n", static_cast<long long>(t)) >= 0;
      // Buffered text may reach the file only at fclose, so its result counts as much as that of
      // fprintf. fclose stands first so that it runs in either case.
      ok = fclose(f) == 0 && ok;
    }
    if (!ok) {
      perror("settimeofday failed");
      return -1;
    }
    // From now on sys_time_now gives t plus the seconds that pass. If the system clock reads 1000
    // and t is 5000, the offset is 4000. It is stored only after the file has been written.
    g_clock_offset.store(static_cast<long long>(t) - static_cast<long long>(time(nullptr)));
  } else {
    struct timeval tv;
    tv.tv_sec = t;
    tv.tv_usec = 0;
    if (settimeofday(&tv, nullptr) != 0) {
      perror("settimeofday failed");
      return -1;
    }
  }
  printf("System time has been successfully updated.\n");
  return 0;
}

namespace {

// Splits "host", "host:port" or "[v6-address]:port"; a bare IPv6
// address (more than one colon) keeps the default port.
void split_host_port(const char *addr, const char *default_port, std::string &host,
                     std::string &port) {
  std::string s = addr ? addr : "";
  port = default_port;
  // "[::1]:123" gives host "::1" and port "123", and "[::1]" keeps the default port. Without a
  // closing bracket the text is handled by the rules below.
  if (!s.empty() && s[0] == '[') {
    size_t close = s.find(']');
    if (close != std::string::npos) {
      host = s.substr(1, close - 1);
      if (close + 1 < s.size() && s[close + 1] == ':') port = s.substr(close + 2);
      return;
    }
  }
  size_t colon = s.find(':');
  // Exactly one colon separates host and port: "pool:124" is split, while "::1" has two colons and
  // is taken whole as the host.
  if (colon != std::string::npos && s.find(':', colon + 1) == std::string::npos) {
    host = s.substr(0, colon);
    port = s.substr(colon + 1);
  } else {
    host = s;
  }
}

// getaddrinfo on a thread of its own, waited for at most `limit`: a slow
// name server cannot hold the caller longer. A lookup given up on frees
// its own result when it ends. EAI_AGAIN after the time-out.
int resolve_within(const std::string &name, const std::string &port, const addrinfo &hints,
                   std::chrono::milliseconds limit, addrinfo **result) {
  // Shared by the caller and the lookup thread; m guards all the fields. The shared_ptr keeps it
  // alive until the later of the two is finished with it.
  struct Lookup {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    bool abandoned = false;
    int rc = EAI_AGAIN;
    addrinfo *res = nullptr;
  };
  auto lookup = std::make_shared<Lookup>();
  try {
    // Name, port and hints are captured as copies, because the caller may have returned while
    // getaddrinfo is still running. The thread is detached since nobody waits for its end.
    std::thread([lookup, name, port, hints] {
      addrinfo *res = nullptr;
      int rc = getaddrinfo(name.c_str(), port.c_str(), &hints, &res);
      // Under this lock either the caller has already given up, and the result is freed here, or
      // the result is handed over and the caller has to free it. So it is freed by exactly one
      // side.
      std::lock_guard<std::mutex> lock(lookup->m);
      if (lookup->abandoned) {
        if (rc == 0 && res) freeaddrinfo(res);
        return;
      }
      lookup->rc = rc;
      lookup->res = res;
      lookup->done = true;
      lookup->cv.notify_all();
    }).detach();
  } catch (const std::system_error &) {
    // No thread could be started: the lookup is made directly, and limit does not apply to it.
    return getaddrinfo(name.c_str(), port.c_str(), &hints, result);
  }
  std::unique_lock<std::mutex> lock(lookup->m);
  // The predicate is tested under the lock, so an early finish is not missed and a spurious
  // wake-up does not end the wait. false means the time is over with no result.
  if (!lookup->cv.wait_for(lock, limit, [&] { return lookup->done; })) {
    lookup->abandoned = true;
    *result = nullptr;
    return EAI_AGAIN;
  }
  *result = lookup->res;
  return lookup->rc;
}

// True when family, port and address agree. The lengths are checked before the fields are
// compared, so a short address is not read past its end. Families other than IPv4 and IPv6 do not
// match.
bool same_address(const sockaddr_storage &a, socklen_t alen, const sockaddr *b, socklen_t blen) {
  if (a.ss_family != b->sa_family) return false;
  if (b->sa_family == AF_INET) {
    auto *x = reinterpret_cast<const sockaddr_in *>(&a);
    auto *y = reinterpret_cast<const sockaddr_in *>(b);
    return alen >= sizeof(sockaddr_in) && blen >= sizeof(sockaddr_in) &&
           x->sin_port == y->sin_port && x->sin_addr.s_addr == y->sin_addr.s_addr;
  }
  if (b->sa_family == AF_INET6) {
    auto *x = reinterpret_cast<const sockaddr_in6 *>(&a);
    auto *y = reinterpret_cast<const sockaddr_in6 *>(b);
    return alen >= sizeof(sockaddr_in6) && blen >= sizeof(sockaddr_in6) &&
           x->sin6_port == y->sin6_port &&
           std::memcmp(&x->sin6_addr, &y->sin6_addr, sizeof(in6_addr)) == 0;
  }
  return false;
}

}  // namespace

// Asks one server and returns 0 with its time in the process's zone, or -1 with the output fields
// untouched. It does not set the clock. Null outputs are skipped. Only the first address found for
// the name is asked, and the fraction of a second is not passed on.
int sys_get_time_from_ntp(const char *host, int *year, int *month, int *day, int *hour,
                          int *minute, int *second) {
  std::string name, port;
  split_host_port(host, "123", name, port);
  struct addrinfo hints;
  std::memset(&hints, 0, sizeof(hints));
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  struct addrinfo *res = nullptr;
  int rc = resolve_within(name, port, hints, kNtpWait, &res);
  if (rc != 0 || !res) {
    fprintf(stderr, "getaddrinfo failed (%s:%s): %s\n", name.c_str(), port.c_str(), gai_strerror(rc));
    if (res) freeaddrinfo(res);
    return -1;
  }
  int result = -1;
  int fd = socket(res->ai_family, res->ai_socktype, res->ai_protocol);
  // Runs once; a break from any step leads to the shared release of socket and address list below.
  do {
    if (fd < 0) {
      perror("socket creation failed");
      break;
    }
    int flags = fcntl(fd, F_GETFL, 0);
    // select can report a datagram that recvfrom then finds gone, for instance one dropped for a
    // bad checksum. A blocking socket would then wait beyond the deadline.
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
      perror("Failed to set socket as non-blocking");
      break;
    }
    // The transmit time stamp carries a random nonce; only a reply that
    // gives it back as its originate time stamp answers this request
    // (RFC 4330), so a datagram someone else sends is not believed.
    unsigned char packet[kNtpPacketSize];
    std::memset(packet, 0, sizeof(packet));
    packet[0] = 0x1B;  // LI 0, version 3, mode 3 (client)
    uint64_t nonce;
    try {
      std::random_device random;
      nonce = (static_cast<uint64_t>(random()) << 32) | random();
    } catch (const std::exception &) {  // no source of randomness: the clock, spread
      nonce = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) *
              0x9E3779B97F4A7C15ull;
    }
    // Bytes 40 to 47 are the transmit time stamp. The byte order does not matter, since the reply
    // is compared with these bytes as they are and never read as a number.
    for (size_t i = 0; i < 8; ++i) packet[40 + i] = static_cast<unsigned char>(nonce >> (8 * i));
    packet[40] |= 0x80;  // never all zero, which a server might send back unasked
    if (sendto(fd, packet, sizeof(packet), 0, res->ai_addr, res->ai_addrlen) < 0 &&
        errno != EAGAIN && errno != EWOULDBLOCK) {
      perror("sendto failed");
      break;
    }
    // Wait up to 2 s in all for the reply from the queried address;
    // datagrams from anywhere else, and ones that are no reply to this
    // request, are dropped. The reason the last of those was dropped is
    // told when no reply comes.
    const auto deadline = std::chrono::steady_clock::now() + kNtpWait;
    unsigned char reply[512];
    const char *dropped = nullptr;
    bool failed = false;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      // select refuses a negative time. Zero makes it look once without waiting, so a reply that
      // is already there is still taken.
      if (left < 0) left = 0;
      fd_set rfds;
      // select changes the set it is given, so it is built again on each pass.
      FD_ZERO(&rfds);
      FD_SET(fd, &rfds);
      struct timeval tv;
      // 1500000 microseconds become 1 second and 500000 microseconds.
      tv.tv_sec = left / 1000000;
      tv.tv_usec = left % 1000000;
      int s = select(fd + 1, &rfds, nullptr, nullptr, &tv);
      if (s < 0) {
        if (errno == EINTR) continue;
        perror("Select failed");
        failed = true;
        break;
      }
      if (s == 0) {
        if (dropped) fprintf(stderr, "%s\n", dropped);
        fprintf(stderr, "Receive from NTP server timed out (%s:%s)\n", name.c_str(), port.c_str());
        failed = true;
        break;
      }
      struct sockaddr_storage from;
      socklen_t fromlen = sizeof(from);
      ssize_t n = recvfrom(fd, reply, sizeof(reply), 0, reinterpret_cast<sockaddr *>(&from), &fromlen);
      if (n < 0) {
        // Nothing to read after all; back to select with the time that is left.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
        perror("recvfrom failed");
        failed = true;
        break;
      }
      if (!same_address(from, fromlen, res->ai_addr, res->ai_addrlen)) continue;
      // The length comes first, because the checks after it read up to byte 31 and the code below
      // the loop up to byte 47. The low three bits of byte 0 are the mode, 4 for a server: 0x1C is
      // leap indicator 0, version 3, mode 4. Bytes 24 to 31 are the originate time stamp.
      if (n < static_cast<ssize_t>(kNtpPacketSize)) {
        dropped = "NTP reply too short";
      } else if ((reply[0] & 0x07) != 4) {
        dropped = "NTP reply is not from a server";
      } else if (std::memcmp(reply + 24, packet + 40, 8) != 0) {
        dropped = "NTP reply does not answer the request";
      } else {
        break;
      }
    }
    // A break inside the for loop leaves only that loop; this one leaves the outer block as well.
    if (failed) break;
    // Leap indicator 3: the server's clock is not synchronised; stratum 0:
    // a kiss-o'-death message. Neither carries a time to set.
    if ((reply[0] >> 6) == 3) {
      fprintf(stderr, "NTP server is not synchronised\n");
      break;
    }
    if (reply[1] == 0) {
      fprintf(stderr, "NTP reply has stratum 0\n");
      break;
    }
    // Network byte order, highest byte first. Each byte is widened to 32 unsigned bits before the
    // shift, because a byte of 128 or more shifted by 24 would not fit a signed int.
    uint32_t secs = (static_cast<uint32_t>(reply[40]) << 24) |
                    (static_cast<uint32_t>(reply[41]) << 16) |
                    (static_cast<uint32_t>(reply[42]) << 8) | static_cast<uint32_t>(reply[43]);
    uint32_t frac = (static_cast<uint32_t>(reply[44]) << 24) |
                    (static_cast<uint32_t>(reply[45]) << 16) |
                    (static_cast<uint32_t>(reply[46]) << 8) | static_cast<uint32_t>(reply[47]);
    if (secs == 0 && frac == 0) {
      fprintf(stderr, "NTP reply carries no transmit time\n");
      break;
    }
    // NTP seconds wrap in 2036 (RFC 4330): a count below the one of 1970
    // belongs to the next era.
    int64_t unix_secs = static_cast<int64_t>(secs) - kNtpEpochOffset;
    // 3944678400 gives 1735689600, the start of 2025 in UTC. A count of 0 seconds gives
    // -2208988800 and, with 2^32 added, 2085978496, which is in February 2036. The subtraction is
    // done in 64 bits, so the value between may be negative.
    if (secs < kNtpEpochOffset) unix_secs += int64_t{1} << 32;
    // Matters where time_t has 32 bits, which end in January 2038.
    if (unix_secs > static_cast<int64_t>(std::numeric_limits<time_t>::max())) {
      fprintf(stderr, "NTP time does not fit the clock\n");
      break;
    }
    // The time zone is the process's own, set once at start-up.
    time_t t = static_cast<time_t>(unix_secs);
    struct tm tmv;
    if (!localtime_r(&t, &tmv)) {
      perror("localtime failed");
      break;
    }
    if (year) *year = tmv.tm_year + 1900;
    if (month) *month = tmv.tm_mon + 1;
    if (day) *day = tmv.tm_mday;
    if (hour) *hour = tmv.tm_hour;
    if (minute) *minute = tmv.tm_min;
    if (second) *second = tmv.tm_sec;
    result = 0;
  } while (false);
  if (fd >= 0) close(fd);
  freeaddrinfo(res);
  return result;
}

// ---------------------------------------------------------------- backlight, volume

int sys_set_lcd_brightness(int percent) {
  // Values outside 0 to 100 are refused with -1, while those inside are moved into 10 to 95: 0 is
  // written as 10 and 100 as 95, both with the result 0.
  if (percent < 0 || percent > 100) return -1;
  if (percent < 10) percent = 10;
  if (percent > 95) percent = 95;
  std::string path = sys_fs_path(kBrightnessPath);
  // Without O_CREAT a missing backlight is an error. Under ROBOT_FS_ROOT the path may be a plain
  // file, where O_TRUNC removes the old text so that none of it remains behind the new number.
  int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
  if (fd < 0) {
    perror("Failed to open brightness file for writing");
    return -1;
  }
  char buf[16];
  int len = snprintf(buf, sizeof(buf), "%d", percent);
  // The number has to go out in a single write; a partial one is reported as a failure.
  if (write(fd, buf, static_cast<size_t>(len)) != len) {
    perror("Failed to write brightness value");
    close(fd);
    return -1;
  }
  close(fd);
  return 0;
}

// Opens the mixer, sets all channels of the element and closes the mixer again, so no handle is
// kept between calls. Returns 0, or -1 for a percentage outside 0 to 100 or a failed step. Once
// the mixer is open, each way out closes it.
int sys_set_volume(int percent) {
  if (percent < 0 || percent > 100) return -1;
  snd_mixer_t *handle = nullptr;
  if (snd_mixer_open(&handle, 0) < 0) {
    fprintf(stderr, "Error: Unable to open mixer.\n");
    return -1;
  }
  if (snd_mixer_attach(handle, kMixerCard) < 0) {
    fprintf(stderr, "Error: Unable to attach to card '%s'.\n", kMixerCard);
    snd_mixer_close(handle);
    return -1;
  }
  if (snd_mixer_selem_register(handle, nullptr, nullptr) < 0) {
    fprintf(stderr, "Error: Unable to register mixer.\n");
    snd_mixer_close(handle);
    return -1;
  }
  // Elements can be found only after the card is attached, the simple element class registered and
  // the elements loaded, in this order.
  if (snd_mixer_load(handle) < 0) {
    fprintf(stderr, "Error: Unable to load mixer.\n");
    snd_mixer_close(handle);
    return -1;
  }
  snd_mixer_selem_id_t *sid = nullptr;
  // Allocated on the stack of this function, so it needs no free and must not be used after the
  // return.
  snd_mixer_selem_id_alloca(&sid);
  snd_mixer_selem_id_set_index(sid, 0);
  snd_mixer_selem_id_set_name(sid, kMixerElement);
  snd_mixer_elem_t *elem = snd_mixer_find_selem(handle, sid);
  if (!elem) {
    fprintf(stderr, "Error: Unable to find element '%s'.\n", kMixerElement);
    snd_mixer_close(handle);
    return -1;
  }
  long min = 0, max = 0;
  snd_mixer_selem_get_playback_volume_range(elem, &min, &max);
  printf("Volume range: %ld to %ld\n", min, max);
  // Maps the percentage linearly onto the card's own range and cuts the fraction: in a range of 0
  // to 31, 50 % is 15.5 and gives 15. Adding min keeps ranges that do not start at 0 right.
  long value = min + static_cast<long>(static_cast<double>(max - min) * percent / 100.0);
  if (snd_mixer_selem_set_playback_volume_all(elem, value) < 0) {
    fprintf(stderr, "Error: Unable to set volume.\n");
    snd_mixer_close(handle);
    return -1;
  }
  printf("Set '%s' volume to %ld (mapped from %d%%)\n", kMixerElement, value, percent);
  snd_mixer_close(handle);
  return 0;
}

// ---------------------------------------------------------------- network

int is_internet_reachable(void) {
  // Answers 1 when a TCP connection to the probe address is made within 2 seconds, otherwise 0. No
  // data is sent.
  std::string host, port;
  split_host_port(sys_probe_addr(), "53", host, port);
  struct sockaddr_in addr;
  std::memset(&addr, 0, sizeof(addr));
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(atoi(port.c_str())));
  // Takes only a numeric IPv4 address. No name is looked up, so a slow name server cannot delay
  // the probe.
  if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
    fprintf(stderr, "Invalid probe address: %s\n", host.c_str());
    return 0;
  }
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) {
    perror("Socket creation failed");
    return 0;
  }
  int result = 0;
  do {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
      perror("Failed to set socket as non-blocking");
      break;
    }
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0) {
      result = 1;
      break;
    }
    // A non-blocking connect normally reports that it is in progress; other errors mean that the
    // attempt has already failed.
    if (errno != EINPROGRESS) break;
    fd_set wfds;
    FD_ZERO(&wfds);
    FD_SET(fd, &wfds);
    struct timeval tv;
    tv.tv_sec = 2;
    tv.tv_usec = 0;
    int s = select(fd + 1, nullptr, &wfds, nullptr, &tv);
    if (s == 0) {
      fprintf(stderr, "Connection timed out (%s:%s)\n", host.c_str(), port.c_str());
      break;
    }
    if (s < 0) {
      perror("Select failed");
      break;
    }
    // A writable socket tells only that the attempt has ended. SO_ERROR holds how it ended, 0 for
    // a connection.
    int err = 0;
    socklen_t len = sizeof(err);
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0) err = errno;
    if (err == 0) {
      result = 1;
    } else {
      fprintf(stderr, "Connect failed (%s:%s): %s\n", host.c_str(), port.c_str(), strerror(err));
    }
  } while (false);
  close(fd);
  return result;
}

// Goes by the TCP probe alone, whichever interface carries it, and can block the caller for up to
// 2 seconds.
int sys_get_wifi_status(void) { return is_internet_reachable() == 1 ? 1 : 0; }

// Called by libcurl for each piece of the answer; userp is the sys_http_body_t set as
// CURLOPT_WRITEDATA. Returning another number than the bytes offered makes libcurl stop the
// transfer with a write error.
size_t WriteCallback(void *contents, size_t size, size_t nmemb, void *userp) {
  auto *body = static_cast<sys_http_body_t *>(userp);
  if (nmemb != 0 && size > std::numeric_limits<size_t>::max() / nmemb) return 0;
  const size_t add = size * nmemb;
  // The text never grows beyond kMaxResponseBytes, so the subtraction cannot wrap; adding first
  // and comparing afterwards could.
  if (add > kMaxResponseBytes - body->text.size()) {
    body->too_large = true;
    return 0;
  }
  // An exception must not pass through libcurl's C code, so it ends here as a refused write.
  try {
    body->text.append(static_cast<const char *>(contents), add);
  } catch (const std::bad_alloc &) {
    fprintf(stderr, "Failed to allocate memory\n");
    return 0;
  }
  return add;
}

// Makes one GET request and returns 0 with the body in *answer only for HTTP status 200; otherwise
// it returns -1 and leaves *answer alone. The transfer blocks the caller for up to 5 seconds.
int sys_map_service_get(const char *path, const std::vector<std::pair<std::string, std::string>> &query,
                        std::string *answer) {
  // The CA bundle is one of the robot's files: read only as a regular file.
  const char *why = nullptr;
  size_t size = 0;
  int ca = open_regular(kCaBundle, kMaxCaBundleBytes, &size, &why);
  if (ca >= 0) {
    close(ca);
  } else if (errno != ENOENT) {  // a missing one libcurl reports itself
    fprintf(stderr, "Cannot use the CA bundle %s: %s\n", kCaBundle, why);
    return -1;
  }
  // libcurl counts these calls, so each return after this one is preceded by one
  // curl_global_cleanup.
  curl_global_init(CURL_GLOBAL_ALL);
  CURL *curl = curl_easy_init();
  if (!curl) {
    fprintf(stderr, "Failed to initialize CURL\n");
    curl_global_cleanup();
    return -1;
  }
  std::string url = std::string(sys_map_base_url()) + (path ? path : "");
  char sep = '?';
  for (const auto &item : query) {
    // Escaping keeps a value from being read as part of the query: "a b&c" becomes "a%20b%26c".
    // The names are appended as they are, so they must already suit a URL.
    char *escaped = curl_easy_escape(curl, item.second.c_str(), static_cast<int>(item.second.size()));
    url += sep;
    url += item.first;
    url += '=';
    url += escaped ? escaped : "";
    curl_free(escaped);
    sep = '&';
  }
  sys_http_body_t body;
  body.too_large = false;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteCallback);
  // body is filled during curl_easy_perform and has to live until that returns.
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_CAINFO, kCaBundle);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
  // Other threads run beside the GUI: libcurl must neither raise nor catch
  // signals.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  int result = -1;
  CURLcode res = curl_easy_perform(curl);
  long status = 0;
  // Tested before res: a refused write also makes curl_easy_perform fail, and its general message
  // would hide the real reason.
  if (body.too_large) {
    fprintf(stderr, "Answer of the map service is longer than %zu bytes\n", kMaxResponseBytes);
  } else if (res != CURLE_OK) {
    fprintf(stderr, "curl_easy_perform() failed: %s\n", curl_easy_strerror(res));
    // The service named without the query, which carries the key.
    fprintf(stderr, "Map service request: %s%s\n", sys_map_base_url(), path);
  } else if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
    // status was set to 0 beforehand, so it is also defined when curl_easy_getinfo fails.
    fprintf(stderr, "Map service answered with HTTP status %ld\n", status);
  } else {
    *answer = std::move(body.text);
    result = 0;
  }
  // The handle goes before the global state that it depends on.
  curl_easy_cleanup(curl);
  curl_global_cleanup();
  return result;
}

namespace {

// Values of a JSON text told from its structure alone, without parsing
// it: each is the text's root or follows an opening bracket or a comma
// outside strings, so their number is at most one more than those.
void count_json_values(const std::string &text, size_t *values, size_t *containers) {
  // For {"a":[1,2]} there are 1 comma and 2 brackets, which gives 4 values: the object, the array,
  // 1 and 2. An empty {} counts as 2, one more than it has, so the number can be too high for
  // valid JSON but not too low.
  size_t commas = 0, opened = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      // The character after a backslash is passed over, so \" does not end the string and commas
      // or brackets behind it are not counted.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == ',') {
      ++commas;
    } else if (c == '{' || c == '[') {
      ++opened;
    }
  }
  *values = 1 + commas + opened;
  *containers = opened;
}

// A missing field is null here and gives false; only an array that is really present and has no
// elements gives true.
bool is_empty_array(json_object *o) {
  return o && json_object_is_type(o, json_type_array) && json_object_array_length(o) == 0;
}

// A city or area code the record can take: not null, not an empty text and
// not the empty array the service gives for what it cannot place.
bool usable_field(json_object *o) {
  // The array is ruled out first, because json-c would give its text "[]", which is not empty.
  if (!o || is_empty_array(o)) return false;
  const char *text = sys_json_text(o);
  return text && *text;
}

}  // namespace

// Returns 0 with city and adcode filled in, -2 when the service cannot place the address, and -1
// for other failures. *location changes only on 0.
int sys_get_auto_location_by_ip(sys_location_t *location, const char *key) {
  if (!location) return -1;
  std::string body;
  if (sys_map_service_get("/v3/ip", {{"key", key ? key : ""}}, &body) != 0) return -1;
  int result = -1;
  json_object *root = sys_json_parse(body);
  if (!root) {
    printf("Failed to parse JSON\n");
  } else {
    json_object *province = nullptr, *city = nullptr, *adcode = nullptr;
    json_object_object_get_ex(root, "province", &province);
    json_object_object_get_ex(root, "city", &city);
    json_object_object_get_ex(root, "adcode", &adcode);
    // All three fields have to be present as empty arrays. If one is missing or null, the answer
    // falls to the next test and the result stays -1.
    if (is_empty_array(province) && is_empty_array(city) && is_empty_array(adcode)) {
      printf("Location information is empty. This might be due to an invalid or foreign IP address.\n");
      result = -2;
    } else if (!usable_field(city) || !usable_field(adcode)) {
      printf("Location information has no city or adcode.\n");
    } else {
      // The texts belong to root, so they are copied before it is released below.
      sys_copy_text(location->city, sizeof(location->city), sys_json_text(city));
      sys_copy_text(location->adcode, sizeof(location->adcode), sys_json_text(adcode));
      printf("City: %s\n", location->city);
      printf("Adcode: %s\n", location->adcode);
      result = 0;
    }
    json_object_put(root);
  }
  return result;
}

// Returns a tree that the caller releases with json_object_put, or null if the text cannot be
// parsed. The parser reads up to the first NUL, so a text with one inside is refused instead of
// being read in part.
json_object *sys_json_parse(const std::string &text) {
  if (text.find('\0') != std::string::npos) return nullptr;
  return json_tokener_parse(text.c_str());
}

// Returns null for a null value or a string with a NUL inside, which strcmp and copies would take
// as shorter than it is. Other types give their JSON text, so the number 110101 reads "110101".
// The result belongs to value and ends with it.
const char *sys_json_text(json_object *value) {
  const char *text = json_object_get_string(value);
  if (text && json_object_is_type(value, json_type_string) &&
      std::strlen(text) != static_cast<size_t>(json_object_get_string_len(value)))
    return nullptr;
  return text;
}

// Searches the tree depth first, an entry before its children, and returns the first match or
// null. The name still belongs to the tree, so the caller copies it before releasing that.
const char *find_city_name(json_object *districts, const char *adcode) {
  if (!districts || !adcode || !json_object_is_type(districts, json_type_array)) return nullptr;
  size_t n = json_object_array_length(districts);
  for (size_t i = 0; i < n; ++i) {
    json_object *d = json_object_array_get_idx(districts, i);
    // An entry that is not an object is passed over, and the search goes on with the next one.
    if (!d || !json_object_is_type(d, json_type_object)) continue;
    json_object *code = nullptr, *name = nullptr, *children = nullptr;
    if (json_object_object_get_ex(d, "adcode", &code) && json_object_object_get_ex(d, "name", &name) &&
        json_object_is_type(code, json_type_string) && json_object_is_type(name, json_type_string)) {
      // A code or a name that holds a NUL is no text the record can take.
      const char *code_text = sys_json_text(code);
      const char *name_text = sys_json_text(name);
      if (code_text && name_text && std::strcmp(code_text, adcode) == 0) return name_text;
    }
    // Also done when the entry's own code or name was unusable, so its children can still be
    // found. A value that is not an array is turned away by the check at the top of the call.
    if (json_object_object_get_ex(d, "districts", &children)) {
      const char *hit = find_city_name(children, adcode);
      if (hit) return hit;
    }
  }
  return nullptr;
}

// Returns the name, or null when the file is unusable or the code is not in it; the second case
// prints nothing.
const char *sys_get_city_name_by_adcode(const char *path, const char *adcode) {
  // Holds the returned text after the tree is gone. The next successful lookup overwrites it, so a
  // caller that needs the name for longer, or calls from several threads, has to copy or lock.
  static std::string found;
  std::string text;
  const char *why = nullptr;
  int rc = sys_read_regular_file(path, kMaxDistrictTableBytes, &text, &why);
  if (rc == 0) {
    // Done before parsing, because each value costs the parser memory of its own: a text within
    // the byte limit could still need many times its size as a tree.
    size_t values = 0, containers = 0;
    count_json_values(text, &values, &containers);
    if (values > kMaxDistrictValues || containers > kMaxDistrictContainers) {
      // Set up like a failed read, so that the reporting below handles both.
      errno = EFBIG;
      why = "too many entries";
      rc = -1;
    }
  }
  if (rc != 0) {
    if (errno == ENOMEM) {
      fprintf(stderr, "Memory allocation failed!\n");
    } else {
      fprintf(stderr, "Error opening file: %s\n", path ? path : "(null)");
      if (errno != ENOENT) fprintf(stderr, "%s: %s\n", path ? path : "(null)", why);
    }
    return nullptr;
  }
  json_object *root = sys_json_parse(text);
  if (!root) {
    fprintf(stderr, "Error parsing JSON file!\n");
    return nullptr;
  }
  json_object *districts = nullptr;
  if (!json_object_object_get_ex(root, "districts", &districts)) {
    fprintf(stderr, "Invalid JSON format: missing 'districts' array.\n");
    json_object_put(root);
    return nullptr;
  }
  const char *name = find_city_name(districts, adcode);
  const char *result = nullptr;
  if (name) {
    // Copied before json_object_put releases the memory that name points to.
    found = name;
    result = found.c_str();
  }
  json_object_put(root);
  return result;
}
