/**
 * @file lv_textarea.h
 * Text area: an editable text (kept in a child label) with a cursor counted
 * in characters, an optional maximum length and set of accepted characters.
 */
#ifndef LV_TEXTAREA_H
#define LV_TEXTAREA_H

#ifdef __cplusplus
extern "C" {
#endif

#include "../../core/lv_obj.h"

#define LV_TEXTAREA_CURSOR_LAST (0x7FFF) /**< put the cursor after the last character */

typedef struct _lv_textarea_t lv_textarea_t;

extern const lv_obj_class_t lv_textarea_class;

enum {
    LV_PART_TEXTAREA_PLACEHOLDER = LV_PART_CUSTOM_FIRST,
};

lv_obj_t * lv_textarea_create(lv_obj_t * parent);

/** Insert a character (Unicode code point) at the cursor. */
void lv_textarea_add_char(lv_obj_t * obj, uint32_t c);
/** Insert a text at the cursor; with a maximum length, only what fits. */
void lv_textarea_add_text(lv_obj_t * obj, const char * txt);
/** Delete the character before the cursor. */
void lv_textarea_delete_char(lv_obj_t * obj);
/** Delete the character after the cursor. */
void lv_textarea_delete_char_forward(lv_obj_t * obj);

void lv_textarea_set_text(lv_obj_t * obj, const char * txt);
void lv_textarea_set_placeholder_text(lv_obj_t * obj, const char * txt);
/** Set the cursor in characters; negative counts from the end, LV_TEXTAREA_CURSOR_LAST: after the text. */
void lv_textarea_set_cursor_pos(lv_obj_t * obj, int32_t pos);
void lv_textarea_set_cursor_click_pos(lv_obj_t * obj, bool en);
void lv_textarea_set_one_line(lv_obj_t * obj, bool en);
void lv_textarea_set_accepted_chars(lv_obj_t * obj, const char * list);
void lv_textarea_set_max_length(lv_obj_t * obj, uint32_t num);

const char * lv_textarea_get_text(const lv_obj_t * obj);
const char * lv_textarea_get_placeholder_text(lv_obj_t * obj);
lv_obj_t * lv_textarea_get_label(const lv_obj_t * obj);
uint32_t lv_textarea_get_cursor_pos(const lv_obj_t * obj);
bool lv_textarea_get_cursor_click_pos(lv_obj_t * obj);
bool lv_textarea_get_one_line(const lv_obj_t * obj);
const char * lv_textarea_get_accepted_chars(lv_obj_t * obj);
uint32_t lv_textarea_get_max_length(lv_obj_t * obj);

void lv_textarea_cursor_right(lv_obj_t * obj);
void lv_textarea_cursor_left(lv_obj_t * obj);

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_TEXTAREA_H*/
