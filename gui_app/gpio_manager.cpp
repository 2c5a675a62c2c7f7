/*
 * Drives GPIO lines by reading and writing small text files under /sys/class/gpio. The line
 * functions build a path and a text and pass them to the two file helpers, which map the path
 * through sys_fs_path. A line has to be exported before its direction and value files exist.
 */
#include "gpio_manager.h"

#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sys_env.h"

// Bank 1, group 2, pin 5 gives 32 + 16 + 5 = 53.
int calculate_gpio_pin(int bank, int group, int pin) { return bank * 32 + group * 8 + pin; }

int write_to_file(const char *path, const char *text) {
  FILE *f = fopen(sys_fs_path(path).c_str(), "w");
  // EIO stands in when errno is 0, so a failed open never returns success.
  if (!f) return errno ? errno : EIO;
  fputs(text, f);
  fclose(f);
  return 0;
}

int read_from_file(const char *path, char *buffer, int size) {
  if (!buffer || size <= 0) return EINVAL;
  FILE *f = fopen(sys_fs_path(path).c_str(), "r");
  if (!f) return errno ? errno : EIO;
  bool ok = fgets(buffer, size, f) != nullptr;
  fclose(f);
  if (!ok) {
    buffer[0] = '\0';
    return EIO;
  }
  return 0;
}

int gpio_export(int line) {
  char num[10];
  snprintf(num, sizeof(num), "%d", line);
  return write_to_file("/sys/class/gpio/export", num);
}

int gpio_unexport(int line) {
  char num[10];
  snprintf(num, sizeof(num), "%d", line);
  return write_to_file("/sys/class/gpio/unexport", num);
}

int gpio_set_direction(int line, const char *direction) {
  char path[50];
  snprintf(path, sizeof(path), "/sys/class/gpio/gpio%d/direction", line);
  return write_to_file(path, direction);
}

int gpio_set_value(int line, int value) {
  char path[50];
  char text[2];
  snprintf(path, sizeof(path), "/sys/class/gpio/gpio%d/value", line);
  snprintf(text, sizeof(text), "%d", value);
  return write_to_file(path, text);
}

int gpio_get_value(int line) {
  char path[50];
  // Room for one character and the terminator: from "1" and a line feed, fgets takes just the "1".
  char text[2];
  snprintf(path, sizeof(path), "/sys/class/gpio/gpio%d/value", line);
  if (read_from_file(path, text, sizeof(text)) != 0) return -1;
  return atoi(text);
}

int gpio_init(int line, const char *direction) {
  gpio_export(line);
  return gpio_set_direction(line, direction);
}

int gpio_deinit(int line) { return gpio_unexport(line); }
