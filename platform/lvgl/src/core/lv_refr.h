/**
 * @file lv_refr.h
 * Screen refresh: the invalidated areas are redrawn into the display's buffer
 * and handed to its flush callback.
 */
#ifndef LV_REFR_H
#define LV_REFR_H

#include "../misc/lv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Redraw the invalidated areas of a display now (NULL: every display). */
void lv_refr_now(lv_display_t * disp);

#ifdef __cplusplus
}
#endif

#endif /* LV_REFR_H */
