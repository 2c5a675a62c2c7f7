/* The library's public header must compile as C11 as well as C++17. */
#include "lvgl.h"

int lvgl_c_header_check(void);

int lvgl_c_header_check(void)
{
    lv_color_t c = lv_color_hex(0x123456);
    lv_area_t a = {0, 0, 9, 9};
    return (int)c.red + (int)lv_area_get_width(&a);
}
