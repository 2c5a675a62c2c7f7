/**
 * @file lv_textarea_private.h
 * Instance data of the textarea widget.
 */
#ifndef LV_TEXTAREA_PRIVATE_H
#define LV_TEXTAREA_PRIVATE_H

#include "lv_textarea.h"
#include "../../core/lv_obj_private.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _lv_textarea_t {
    lv_obj_t obj;
    lv_obj_t * label;             /**< the label that holds the text */
    char * placeholder_txt;
    const char * accepted_chars;  /**< NULL: all characters */
    uint32_t max_length;          /**< in characters, 0: no limit */
    struct {
        int32_t valid_x;
        uint32_t pos;             /**< in characters */
        uint8_t show : 1;
        uint8_t click_pos : 1;
    } cursor;
    uint8_t one_line : 1;
};

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_TEXTAREA_PRIVATE_H*/
