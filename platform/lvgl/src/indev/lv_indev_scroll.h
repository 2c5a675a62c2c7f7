/**
 * @file lv_indev_scroll.h
 * Scrolling by a pointer: the drag, the throw after the release and snapping.
 */
#ifndef LV_INDEV_SCROLL_H
#define LV_INDEV_SCROLL_H

#include "lv_indev.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Scroll the object under a moving press (found once the press moved past the scroll limit). */
void lv_indev_scroll_handler(lv_indev_t * indev);
/** One step of the throw after the release: slow down, and end it (snapping back over an edge). */
void lv_indev_scroll_throw_handler(lv_indev_t * indev);
/** How far a throw started now would move in direction `dir`. */
int32_t lv_indev_scroll_throw_predict(lv_indev_t * indev, lv_dir_t dir);
/** The distance from obj's snap point to its nearest snappable child, per axis. */
void lv_indev_scroll_get_snap_dist(lv_obj_t * obj, lv_point_t * p);

#ifdef __cplusplus
}
#endif

#endif /* LV_INDEV_SCROLL_H */
