/**
 * @file lv_internal.h
 * Calls between the modules of this library; not part of the public API.
 */
#ifndef LV_INTERNAL_H
#define LV_INTERNAL_H

#include "../lvgl.h"
#include "core/lv_obj_private.h"
#include "display/lv_display_private.h"
#include "indev/lv_indev_private.h"
#include "indev/lv_indev_scroll.h"
#include "draw/lv_draw_private.h"
#include "misc/lv_area_private.h"
#include "misc/lv_event_private.h"
#include "misc/lv_style_private.h"
#include "misc/lv_text_private.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LV_OBJ_MAGIC 0x0B7EC7A5u

void lv_mem_reset_pool(void);
void lv_tick_core_init(void);
void lv_timer_core_deinit(void);
void lv_anim_core_init(void);
void lv_anim_core_deinit(void);

/* display */
void lv_display_core_deinit(void);
void lv_display_add_screen(lv_display_t * disp, lv_obj_t * scr);
void lv_display_remove_screen(lv_display_t * disp, lv_obj_t * scr);
/** The display a screen or layer belongs to. */
lv_display_t * lv_display_of_screen(const lv_obj_t * scr);
/** Mark that some object's geometry must be recomputed before the next refresh or hit test. */
void lv_display_mark_layout_dirty(lv_display_t * disp);
void lv_display_update_layout(lv_display_t * disp);
lv_display_t * lv_display_get_first(void);

/* objects */
void lv_obj_layout_screen(lv_obj_t * scr);
lv_event_list_t * lv_obj_get_event_list(lv_obj_t * obj);
bool lv_obj_is_layer(const lv_obj_t * obj);
/** Move the content by dx, dy and send LV_EVENT_SCROLL: no bounds, no animation, no begin or end. */
lv_result_t lv_obj_scroll_by_raw(lv_obj_t * obj, int32_t dx, int32_t dy);

/* input */
void lv_indev_core_deinit(void);
/** Forget the presses on obj or within it; deleted: the pointers still
 * pressed wait for their release. */
void lv_indev_forget_obj(lv_obj_t * obj, bool deleted);

/* drawing */
/** The fill clipped to the rounded rectangle holder (of holder_radius), or unclipped without one. */
void lv_draw_sw_fill(lv_layer_t * layer, const lv_draw_fill_dsc_t * dsc, const lv_area_t * coords,
                     const lv_area_t * holder, int32_t holder_radius);
void lv_draw_sw_border(lv_layer_t * layer, const lv_draw_border_dsc_t * dsc, const lv_area_t * coords);
void lv_draw_sw_box_shadow(lv_layer_t * layer, const lv_draw_box_shadow_dsc_t * dsc, const lv_area_t * coords);
void lv_draw_sw_label(lv_layer_t * layer, const lv_draw_label_dsc_t * dsc, const lv_area_t * coords);
void lv_draw_sw_image(lv_layer_t * layer, const lv_draw_image_dsc_t * dsc, const lv_area_t * coords);
void lv_draw_sw_line(lv_layer_t * layer, const lv_draw_line_dsc_t * dsc);
void lv_draw_sw_arc(lv_layer_t * layer, const lv_draw_arc_dsc_t * dsc);
/** Hand a primitive to its object as LV_EVENT_DRAW_TASK_ADDED; false when the object was deleted. */
void lv_draw_announce(lv_layer_t * layer, lv_draw_task_type_t type, void * dsc, const lv_area_t * area);

/* theme */
void lv_theme_default_reset(void);

#ifdef __cplusplus
}
#endif

#endif /* LV_INTERNAL_H */
