/*
 * Lets environment variables replace the built-in hosts, the random seed and the root folder of
 * system paths; each call reads its variable again, so nothing is cached between calls.
 */
#include "sys_env.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
constexpr const char *kNtpServer = "ntp.aliyun.com";
constexpr const char *kProbeAddr = "223.5.5.5:53";
constexpr const char *kMapBaseUrl = "https://restapi.amap.com";
}  // namespace

const char *getenv_default(const char *name, const char *def) {
  const char *v = std::getenv(name);
  return v ? v : def;
}

std::string sys_fs_path(const char *path) {
  static const char *const prefixes[] = {"/sys/", "/proc/", "/dev/", "/oem/"};
  const char *root = std::getenv("ROBOT_FS_ROOT");
  if (!path || !root || !*root) return path ? path : "";
  for (const char *p : prefixes) {
    // With ROBOT_FS_ROOT=/tmp/r, "/dev/rtc" becomes "/tmp/r/dev/rtc". The prefixes end in a slash,
    // so "/devices" is left as it is.
    if (std::strncmp(path, p, std::strlen(p)) == 0) return std::string(root) + path;
  }
  return path;
}

const char *sys_ntp_server(void) { return getenv_default("ROBOT_NTP_SERVER", kNtpServer); }

const char *sys_probe_addr(void) { return getenv_default("ROBOT_PROBE_ADDR", kProbeAddr); }

const char *sys_map_base_url(void) { return getenv_default("ROBOT_MAP_BASE_URL", kMapBaseUrl); }

unsigned sys_random_seed(void) {
  const char *seed = std::getenv("ROBOT_RANDOM_SEED");
  if (seed && *seed) return static_cast<unsigned>(std::strtoul(seed, nullptr, 10));
  // An unset or empty variable lands here.
  return static_cast<unsigned>(std::time(nullptr));
}
