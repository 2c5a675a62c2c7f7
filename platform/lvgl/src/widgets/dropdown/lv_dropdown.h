/**
 * @file lv_dropdown.h
 * Drop-down list: a button showing the selected option that opens a list of
 * all options on the top layer; a click on the list selects an option.
 */
#ifndef LV_DROPDOWN_H
#define LV_DROPDOWN_H

#ifdef __cplusplus
extern "C" {
#endif

#include "../../core/lv_obj.h"

typedef struct _lv_dropdown_t lv_dropdown_t;

extern const lv_obj_class_t lv_dropdown_class;
extern const lv_obj_class_t lv_dropdownlist_class;

lv_obj_t * lv_dropdown_create(lv_obj_t * parent);

/** Show a fixed text instead of the selected option (NULL: the option). Only the pointer is kept. */
void lv_dropdown_set_text(lv_obj_t * obj, const char * txt);
/** Set the options, one per line; the text is copied. Selects the first option. */
void lv_dropdown_set_options(lv_obj_t * obj, const char * options);
/** Set the options without copying them. */
void lv_dropdown_set_options_static(lv_obj_t * obj, const char * options);
/** Insert an option at pos (LV_DROPDOWN_POS_LAST: at the end). */
void lv_dropdown_add_option(lv_obj_t * obj, const char * option, uint32_t pos);
void lv_dropdown_clear_options(lv_obj_t * obj);
void lv_dropdown_set_selected(lv_obj_t * obj, uint32_t sel_opt);
void lv_dropdown_set_dir(lv_obj_t * obj, lv_dir_t dir);
void lv_dropdown_set_symbol(lv_obj_t * obj, const void * symbol);
void lv_dropdown_set_selected_highlight(lv_obj_t * obj, bool en);

lv_obj_t * lv_dropdown_get_list(lv_obj_t * obj);
const char * lv_dropdown_get_text(lv_obj_t * obj);
const char * lv_dropdown_get_options(const lv_obj_t * obj);
uint32_t lv_dropdown_get_selected(const lv_obj_t * obj);
uint32_t lv_dropdown_get_option_count(const lv_obj_t * obj);
void lv_dropdown_get_selected_str(const lv_obj_t * obj, char * buf, uint32_t buf_size);
/** Index of the option equal to `option`, -1 when none. */
int32_t lv_dropdown_get_option_index(lv_obj_t * obj, const char * option);
const char * lv_dropdown_get_symbol(lv_obj_t * obj);
bool lv_dropdown_get_selected_highlight(lv_obj_t * obj);
lv_dir_t lv_dropdown_get_dir(const lv_obj_t * obj);

void lv_dropdown_open(lv_obj_t * dropdown_obj);
void lv_dropdown_close(lv_obj_t * obj);
bool lv_dropdown_is_open(lv_obj_t * obj);

#define LV_DROPDOWN_POS_LAST 0xFFFF

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_DROPDOWN_H*/
