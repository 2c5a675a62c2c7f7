/**
 * @file lv_sdl_mouse.h
 * The mouse in an SDL window as a pointer (left button = touch).
 */
#ifndef LV_SDL_MOUSE_H
#define LV_SDL_MOUSE_H

#include "../../indev/lv_indev.h"

#ifdef __cplusplus
extern "C" {
#endif

lv_indev_t * lv_sdl_mouse_create(void);

#ifdef __cplusplus
}
#endif

#endif /* LV_SDL_MOUSE_H */
