/**
 * @file lv_label.h
 * Labels: a text in the TEXT_* styles of the main part. Size to content by
 * default; with a fixed width the text wraps (LV_LABEL_LONG_WRAP).
 */
#ifndef LV_LABEL_H
#define LV_LABEL_H

#include "../../core/lv_obj.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LV_LABEL_WAIT_CHAR_COUNT 3
#define LV_LABEL_DOT_NUM 3
#define LV_LABEL_POS_LAST 0xFFFF
#define LV_LABEL_TEXT_SELECTION_OFF LV_DRAW_LABEL_NO_TXT_SEL

typedef enum {
    LV_LABEL_LONG_WRAP,
    LV_LABEL_LONG_DOT,
    LV_LABEL_LONG_SCROLL,
    LV_LABEL_LONG_SCROLL_CIRCULAR,
    LV_LABEL_LONG_CLIP,
} lv_label_long_mode_t;

typedef struct _lv_label_t lv_label_t;

extern const lv_obj_class_t lv_label_class;

lv_obj_t * lv_label_create(lv_obj_t * parent);
/** Copy a text into the label (NULL: refresh the current text). */
void lv_label_set_text(lv_obj_t * obj, const char * text);
void lv_label_set_text_fmt(lv_obj_t * obj, const char * fmt, ...) LV_FORMAT_ATTRIBUTE(2, 3);
/** Show a text that stays valid and unchanged while the label shows it (not copied). */
void lv_label_set_text_static(lv_obj_t * obj, const char * text);
void lv_label_set_long_mode(lv_obj_t * obj, lv_label_long_mode_t long_mode);
void lv_label_set_text_selection_start(lv_obj_t * obj, uint32_t index);
void lv_label_set_text_selection_end(lv_obj_t * obj, uint32_t index);
char * lv_label_get_text(const lv_obj_t * obj);
lv_label_long_mode_t lv_label_get_long_mode(const lv_obj_t * obj);
/** Position of the character with index char_id (relative to the label's content area). */
void lv_label_get_letter_pos(const lv_obj_t * obj, uint32_t char_id, lv_point_t * pos);
/** Index of the character at a point (relative to the label's content area). */
uint32_t lv_label_get_letter_on(const lv_obj_t * obj, lv_point_t * pos_in, bool bidi);
bool lv_label_is_char_under_pos(const lv_obj_t * obj, lv_point_t * pos);
uint32_t lv_label_get_text_selection_start(const lv_obj_t * obj);
uint32_t lv_label_get_text_selection_end(const lv_obj_t * obj);
/** Insert a text before the character with index pos (LV_LABEL_POS_LAST: append). */
void lv_label_ins_text(lv_obj_t * obj, uint32_t pos, const char * txt);
/** Delete cnt characters from the character with index pos. */
void lv_label_cut_text(lv_obj_t * obj, uint32_t pos, uint32_t cnt);

#ifdef __cplusplus
}
#endif

#endif /* LV_LABEL_H */
