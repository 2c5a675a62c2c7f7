/* Fonts and images compiled into the desktop (library robot_assets). */
#ifndef UI_ASSETS_H
#define UI_ASSETS_H

#include "lvgl.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The font macro brings its own semicolon, which is why none follows here, while the image lines
   below end with one. Each line only declares a symbol: a name that no linked source defines still
   compiles and fails at link time, once something uses it. */
LV_FONT_DECLARE(ui_font_iconfont20)
LV_FONT_DECLARE(ui_font_iconfont26)
LV_FONT_DECLARE(ui_font_iconfont30)
LV_FONT_DECLARE(ui_font_iconfont36)
LV_FONT_DECLARE(ui_font_iconfont44)
LV_FONT_DECLARE(ui_font_iconfont48)
LV_FONT_DECLARE(ui_font_heiti14)
LV_FONT_DECLARE(ui_font_heiti22)
LV_FONT_DECLARE(ui_font_heiti24)
LV_FONT_DECLARE(ui_font_shuhei22)
LV_FONT_DECLARE(ui_font_NuberBig90)

LV_IMAGE_DECLARE(ui_img_calendar64_png);
LV_IMAGE_DECLARE(ui_img_gamememory64_png);
LV_IMAGE_DECLARE(ui_img_memo64_png);
LV_IMAGE_DECLARE(ui_img_weather64_png);
LV_IMAGE_DECLARE(ui_img_hand60_png);
LV_IMAGE_DECLARE(ui_img_paint60_png);
LV_IMAGE_DECLARE(ui_img_question60_png);
LV_IMAGE_DECLARE(ui_img_think60_png);
LV_IMAGE_DECLARE(ui_img_muyu128_png);
LV_IMAGE_DECLARE(ui_img_clouds_png);
LV_IMAGE_DECLARE(ui_img_sun_png);

#ifdef __cplusplus
}
#endif

#endif
