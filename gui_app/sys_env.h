// Fixed paths and public hosts of the robot, each redirectable by one
// environment variable so the desktop can run on a PC and under test.
#pragma once

#include <string>

// The value of the environment variable `name`, or `def` when it is not set.
const char *getenv_default(const char *name, const char *def);

// An absolute path under /sys, /proc, /dev or /oem prefixed with
// ROBOT_FS_ROOT when that is set; any other path is returned unchanged.
std::string sys_fs_path(const char *path);

// NTP server "host[:port]" (ROBOT_NTP_SERVER).
const char *sys_ntp_server(void);
// Reachability probe "ipv4-address:port" (ROBOT_PROBE_ADDR).
const char *sys_probe_addr(void);
// Map service base URL without a trailing slash (ROBOT_MAP_BASE_URL).
const char *sys_map_base_url(void);
// Seed of the games' random source: the current time, or ROBOT_RANDOM_SEED
// (a number) when that is set, so the same steps deal the same game.
unsigned sys_random_seed(void);
