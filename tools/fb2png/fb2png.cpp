// fb2png: turn a raw RGB565 frame (little-endian, rows back to back) into a PNG.
//   fb2png FRAME OUT.png [WIDTH HEIGHT]      (default 320 x 240)
#include <png.h>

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
    if(argc != 3 && argc != 5) return usage();
    long w = 320, h = 240;
    if(argc == 5) {
        w = std::strtol(argv[3], nullptr, 10);
        h = std::strtol(argv[4], nullptr, 10);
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
    if(got < raw.size()) {
        std::fprintf(stderr, "fb2png: %s holds %zu bytes, a %ldx%ld frame needs %zu\n", argv[1], got, w, h, raw.size());
        return 1;
    }
    FILE * out = std::fopen(argv[2], "wb");
    if(!out) {
        std::fprintf(stderr, "fb2png: %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if(!png || !info || setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "fb2png: cannot write the PNG\n");
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return 1;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(static_cast<size_t>(w * 3));
    for(long y = 0; y < h; y++) {
        for(long x = 0; x < w; x++) {
            size_t o = static_cast<size_t>((y * w + x) * 2);
            unsigned c = raw[o] | (raw[o + 1] << 8);
            unsigned r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
            row[static_cast<size_t>(x * 3)] = static_cast<unsigned char>(r << 3 | r >> 2);
            row[static_cast<size_t>(x * 3 + 1)] = static_cast<unsigned char>(g << 2 | g >> 4);
            row[static_cast<size_t>(x * 3 + 2)] = static_cast<unsigned char>(b << 3 | b >> 2);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if(std::fclose(out) != 0) {
        std::fprintf(stderr, "fb2png: %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    return 0;
}
