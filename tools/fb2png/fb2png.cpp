// fb2png: turn a raw RGB565 frame (little-endian, rows back to back) into a PNG.
//   fb2png FRAME OUT.png [WIDTH HEIGHT]      (default 320 x 240)
#include "rgb565_png.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
int usage()
{
    std::fprintf(stderr, "usage: fb2png FRAME OUT.png [WIDTH HEIGHT]\n");
    return 2;
}
}

int main(int argc, char ** argv)
{
    // WIDTH and HEIGHT come as a pair: three entries in argv keep 320 x 240, five replace both.
    if(argc != 3 && argc != 5) return usage();
    long w = 320, h = 240;
    if(argc == 5) {
        w = std::strtol(argv[3], nullptr, 10);
        h = std::strtol(argv[4], nullptr, 10);
        // Text that is no number gives 0 and is refused here. The cap keeps w * h * 2 at 134217728
        // or less, which fits a 32-bit long.
        if(w <= 0 || h <= 0 || w > 8192 || h > 8192) return usage();
    }
    FILE * in = std::fopen(argv[1], "rb");
    if(!in) {
        std::fprintf(stderr, "fb2png: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    std::vector<unsigned char> raw(static_cast<size_t>(w * h * 2));
    size_t got = std::fread(raw.data(), 1, raw.size(), in);
    std::fclose(in);
    // A short file is refused, while bytes past the first frame are ignored. The default size
    // needs 153600.
    if(got < raw.size()) {
        std::fprintf(stderr, "fb2png: %s holds %zu bytes, a %ldx%ld frame needs %zu\n", argv[1], got, w, h, raw.size());
        return 1;
    }
    std::vector<uint16_t> pixels(static_cast<size_t>(w * h));
    // Low byte first: 0x00 0xF8 becomes 0xF800, full red, whatever the host's byte order.
    for(size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<uint16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    if(!rgb565_write_png(argv[2], pixels.data(), static_cast<int>(w), static_cast<int>(h), static_cast<int>(w))) {
        std::fprintf(stderr, "fb2png: %s: cannot write the PNG: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    return 0;
}
