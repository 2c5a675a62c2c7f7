/**
 * @file lv_image_dsc.h
 * Image descriptors: a header (format, size, stride) and the pixel data.
 */
#ifndef LV_IMAGE_DSC_H
#define LV_IMAGE_DSC_H

#include "../misc/lv_types.h"
#include "../misc/lv_color.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LV_IMAGE_HEADER_MAGIC (0x19)

typedef enum {
    LV_IMAGE_FLAGS_PREMULTIPLIED = 0x0001,
    LV_IMAGE_FLAGS_COMPRESSED = 0x0008,
    LV_IMAGE_FLAGS_ALLOCATED = 0x0010,
    LV_IMAGE_FLAGS_MODIFIABLE = 0x0020,
    LV_IMAGE_FLAGS_USER1 = 0x0100,
} lv_image_flags_t;

typedef struct {
    uint32_t magic : 8;  /**< LV_IMAGE_HEADER_MAGIC */
    uint32_t cf : 8;     /**< lv_color_format_t */
    uint32_t flags : 16;
    uint32_t w : 16;
    uint32_t h : 16;
    uint32_t stride : 16; /**< bytes per row; 0 means packed rows */
    uint32_t reserved_2 : 16;
} lv_image_header_t;

/**
 * An image in memory. RGB565: rows of w 16-bit pixels. RGB565A8: the RGB565
 * plane followed by a plane of w*h 8-bit alpha values.
 */
typedef struct {
    lv_image_header_t header;
    uint32_t data_size;
    const uint8_t * data;
    const void * reserved;
    const void * reserved_2;
} lv_image_dsc_t;

typedef enum {
    LV_IMAGE_SRC_VARIABLE,
    LV_IMAGE_SRC_FILE,
    LV_IMAGE_SRC_SYMBOL,
    LV_IMAGE_SRC_UNKNOWN,
} lv_image_src_t;

/** What kind of source `src` is: an image descriptor, a file path or a symbol text. */
lv_image_src_t lv_image_src_get_type(const void * src);

#define LV_IMAGE_DECLARE(var_name) extern const lv_image_dsc_t var_name

#ifdef __cplusplus
}
#endif

#endif /* LV_IMAGE_DSC_H */
