/**
 * @file lvgl_private.h
 * The library's internal structs, for widgets built on the object model.
 */
#ifndef LVGL_PRIVATE_H
#define LVGL_PRIVATE_H

#include "lvgl.h"
#include "src/core/lv_obj_private.h"
#include "src/display/lv_display_private.h"
#include "src/indev/lv_indev_private.h"
#include "src/draw/lv_draw_private.h"
#include "src/misc/lv_area_private.h"
#include "src/misc/lv_event_private.h"
#include "src/misc/lv_style_private.h"
#include "src/misc/lv_text_private.h"

#endif /* LVGL_PRIVATE_H */
