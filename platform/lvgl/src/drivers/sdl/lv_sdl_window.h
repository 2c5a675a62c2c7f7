/**
 * @file lv_sdl_window.h
 * A desktop window through SDL2 as a display.
 */
#ifndef LV_SDL_WINDOW_H
#define LV_SDL_WINDOW_H

#include "../../display/lv_display.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Creates an SDL window as a display and adjusts it: the display returned by the create call is
   the handle for the other window functions, while lv_sdl_quit() acts on SDL as a whole. */
lv_display_t * lv_sdl_window_create(int32_t hor_res, int32_t ver_res);
void lv_sdl_window_set_resizeable(lv_display_t * disp, bool value);
void lv_sdl_window_set_zoom(lv_display_t * disp, uint8_t zoom);
uint8_t lv_sdl_window_get_zoom(lv_display_t * disp);
void lv_sdl_window_set_title(lv_display_t * disp, const char * title);
void * lv_sdl_window_get_renderer(lv_display_t * disp);
void lv_sdl_quit(void);

#ifdef __cplusplus
}
#endif

#endif /* LV_SDL_WINDOW_H */
