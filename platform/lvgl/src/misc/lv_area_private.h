/**
 * @file lv_area_private.h
 * Area helpers between the modules of the library.
 */
#ifndef LV_AREA_PRIVATE_H
#define LV_AREA_PRIVATE_H

#include "lv_area.h"

#ifdef __cplusplus
extern "C" {
#endif

/** true when the two areas overlap */
bool lv_area_is_on(const lv_area_t * a1_p, const lv_area_t * a2_p);

#ifdef __cplusplus
}
#endif

#endif /* LV_AREA_PRIVATE_H */
