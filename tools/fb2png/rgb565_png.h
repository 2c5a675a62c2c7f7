// RGB565 pictures (red in the top 5 bits) to 8-bit RGB PNG files.
#pragma once

#include <cstdint>

// Writes `w` x `h` pixels whose rows start `stride` pixels apart. False when
// the file cannot be written (errno tells why where the system said).
bool rgb565_write_png(const char *path, const uint16_t *pixels, int w, int h, int stride);
