/*
 * Expands 16-bit pixels to 8-bit RGB and hands them to libpng one row at a time, so no second full
 * picture is built.
 */
#include "rgb565_png.h"

#include <png.h>

#include <cstdio>
#include <vector>

bool rgb565_write_png(const char *path, const uint16_t *pixels, int w, int h, int stride)
{
    FILE * out = std::fopen(path, "wb");
    if(!out) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // With no error handlers given, libpng reports a failure in the calls below by jumping back
    // here, which releases both structs and the file.
    if(!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    for(int y = 0; y < h; y++) {
        const uint16_t * src = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for(int x = 0; x < w; x++) {
            unsigned c = src[x];
            unsigned r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
            // The top bits refill the low ones, so 31 becomes 248 | 7 = 255 and 0 stays 0.
            row[static_cast<size_t>(x) * 3] = static_cast<unsigned char>(r << 3 | r >> 2);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>(g << 2 | g >> 4);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<unsigned char>(b << 3 | b >> 2);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a failed close counts as a failed write.
    return std::fclose(out) == 0;
}
