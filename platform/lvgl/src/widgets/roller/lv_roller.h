/**
 * @file lv_roller.h
 * Roller: a vertical list of options that is dragged and snaps to the option
 * in its middle; in infinite mode the options repeat.
 */
#ifndef LV_ROLLER_H
#define LV_ROLLER_H

#ifdef __cplusplus
extern "C" {
#endif

#include "../../core/lv_obj.h"

/** Number of copies of the options in infinite mode. */
typedef enum {
    LV_ROLLER_MODE_NORMAL,   /**< stops at the first and the last option */
    LV_ROLLER_MODE_INFINITE, /**< the options repeat without end */
} lv_roller_mode_t;

typedef struct _lv_roller_t lv_roller_t;

extern const lv_obj_class_t lv_roller_class;

lv_obj_t * lv_roller_create(lv_obj_t * parent);

/** Set the options, one per line ("a\nb\nc"); the text is copied. Selects the first option. */
void lv_roller_set_options(lv_obj_t * obj, const char * options, lv_roller_mode_t mode);
/**
 * Select an option. In infinite mode an index below the option count selects
 * that option on the copy shown; a larger index selects that entry of the
 * repeated list (so it selects option index % count). In normal mode an
 * index past the end selects the last option.
 */
void lv_roller_set_selected(lv_obj_t * obj, uint32_t sel_opt, lv_anim_enable_t anim);
/** Set the height to show `row_cnt` rows. */
void lv_roller_set_visible_row_count(lv_obj_t * obj, uint32_t row_cnt);

uint32_t lv_roller_get_selected(const lv_obj_t * obj);
/** Copy the selected option's text into buf (cut to buf_size - 1 bytes, 0 = no limit). */
void lv_roller_get_selected_str(const lv_obj_t * obj, char * buf, uint32_t buf_size);
/** The options (one copy in infinite mode). */
const char * lv_roller_get_options(const lv_obj_t * obj);
/** The number of options (one copy in infinite mode). */
uint32_t lv_roller_get_option_count(const lv_obj_t * obj);

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_ROLLER_H*/
