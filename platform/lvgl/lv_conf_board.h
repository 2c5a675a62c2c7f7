/**
 * @file lv_conf_board.h
 * Configuration for building the desktop against the real LVGL 9.2 source
 * tree (the board's build, CMake setting ROBOT_LVGL_DIR): the desktop's own
 * settings from lv_conf.h, drawing through the library's fbdev and evdev
 * drivers, without the SDL desktop window.
 */
#ifndef LV_CONF_BOARD_H
#define LV_CONF_BOARD_H

#define LV_USE_SDL 0
#include "lv_conf.h"

#endif /* LV_CONF_BOARD_H */
