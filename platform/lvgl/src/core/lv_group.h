/**
 * @file lv_group.h
 * Focus groups for keypads and encoders. This system has only pointer input,
 * so groups hold objects but nothing moves the focus by keys.
 */
#ifndef LV_GROUP_H
#define LV_GROUP_H

#include "../misc/lv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

lv_group_t * lv_group_create(void);
void lv_group_delete(lv_group_t * group);
void lv_group_set_default(lv_group_t * group);
lv_group_t * lv_group_get_default(void);
void lv_group_add_obj(lv_group_t * group, lv_obj_t * obj);
void lv_group_remove_obj(lv_obj_t * obj);
void lv_group_focus_obj(lv_obj_t * obj);
lv_obj_t * lv_group_get_focused(const lv_group_t * group);
void lv_group_set_editing(lv_group_t * group, bool edit);
bool lv_group_get_editing(const lv_group_t * group);

#ifdef __cplusplus
}
#endif

#endif /* LV_GROUP_H */
