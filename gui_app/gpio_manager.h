// GPIO lines through the sysfs interface (status LED, motor driver inputs).
// Failures are returned as error numbers and not printed.
#pragma once

// Line number of a pin: bank * 32 + group * 8 + pin.
int calculate_gpio_pin(int bank, int group, int pin);

int write_to_file(const char *path, const char *text);
int read_from_file(const char *path, char *buffer, int size);

int gpio_export(int line);
int gpio_unexport(int line);
int gpio_set_direction(int line, const char *direction);
int gpio_set_value(int line, int value);
// The line's value, or -1 on failure.
int gpio_get_value(int line);
// Exports the line (result ignored) and sets its direction.
int gpio_init(int line, const char *direction);
int gpio_deinit(int line);
