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
/** Intersection of two areas; false when they do not overlap. */
bool lv_area_intersect(lv_area_t * res_p, const lv_area_t * a1_p, const lv_area_t * a2_p);
void lv_area_join(lv_area_t * a_res_p, const lv_area_t * a1_p, const lv_area_t * a2_p);
bool lv_area_is_point_on(const lv_area_t * a_p, const lv_point_t * p_p, int32_t radius);
bool lv_area_is_in(const lv_area_t * ain_p, const lv_area_t * aholder_p, int32_t radius);

#ifdef __cplusplus
}
#endif

#endif /* LV_AREA_PRIVATE_H */
