/**
 * @file lv_flex.h
 * Flex layout: children placed in a row or column, with alignment, gaps
 * (pad_column / pad_row) and grow factors. No wrapping.
 */
#ifndef LV_FLEX_H
#define LV_FLEX_H

#include "../../core/lv_obj.h"

#ifdef __cplusplus
extern "C" {
#endif

void lv_flex_init(void);
void lv_obj_set_flex_flow(lv_obj_t * obj, lv_flex_flow_t flow);
void lv_obj_set_flex_align(lv_obj_t * obj, lv_flex_align_t main_place, lv_flex_align_t cross_place,
                           lv_flex_align_t track_cross_place);
void lv_obj_set_flex_grow(lv_obj_t * obj, uint8_t grow);

#ifdef __cplusplus
}
#endif

#endif /* LV_FLEX_H */
