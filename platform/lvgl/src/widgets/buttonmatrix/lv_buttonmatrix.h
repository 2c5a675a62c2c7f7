/**
 * @file lv_buttonmatrix.h
 * Button matrix: a grid of buttons described by a text map ("\n" starts a
 * new row, "" ends the map) drawn as one object.
 */
#ifndef LV_BUTTONMATRIX_H
#define LV_BUTTONMATRIX_H

#ifdef __cplusplus
extern "C" {
#endif

#include "../../core/lv_obj.h"

#define LV_BUTTONMATRIX_BUTTON_NONE 0xFFFF

/** Control flags of one button; the low 4 bits are its relative width (1..15). */
typedef enum {
    LV_BUTTONMATRIX_CTRL_HIDDEN     = 0x0010, /**< not drawn, not clickable */
    LV_BUTTONMATRIX_CTRL_NO_REPEAT  = 0x0020, /**< no repeated VALUE_CHANGED while held */
    LV_BUTTONMATRIX_CTRL_DISABLED   = 0x0040,
    LV_BUTTONMATRIX_CTRL_CHECKABLE  = 0x0080,
    LV_BUTTONMATRIX_CTRL_CHECKED    = 0x0100,
    LV_BUTTONMATRIX_CTRL_CLICK_TRIG = 0x0200, /**< VALUE_CHANGED on release instead of press */
    LV_BUTTONMATRIX_CTRL_POPOVER    = 0x0400,
    LV_BUTTONMATRIX_CTRL_RESERVED_1 = 0x0800,
    LV_BUTTONMATRIX_CTRL_RESERVED_2 = 0x1000,
    LV_BUTTONMATRIX_CTRL_RESERVED_3 = 0x2000,
    LV_BUTTONMATRIX_CTRL_CUSTOM_1   = 0x4000,
    LV_BUTTONMATRIX_CTRL_CUSTOM_2   = 0x8000,
} lv_buttonmatrix_ctrl_t;

typedef struct _lv_buttonmatrix_t lv_buttonmatrix_t;

extern const lv_obj_class_t lv_buttonmatrix_class;

lv_obj_t * lv_buttonmatrix_create(lv_obj_t * parent);

/** Set the map; only the pointer is kept, so the map must stay valid. The control flags are
 * kept when the number of buttons stays the same, else cleared. */
void lv_buttonmatrix_set_map(lv_obj_t * obj, const char * const map[]);
/** Set every button's control flags from an array with one entry per button. */
void lv_buttonmatrix_set_ctrl_map(lv_obj_t * obj, const lv_buttonmatrix_ctrl_t ctrl_map[]);
void lv_buttonmatrix_set_selected_button(lv_obj_t * obj, uint32_t btn_id);
void lv_buttonmatrix_set_button_ctrl(lv_obj_t * obj, uint32_t btn_id, lv_buttonmatrix_ctrl_t ctrl);
void lv_buttonmatrix_clear_button_ctrl(lv_obj_t * obj, uint32_t btn_id, lv_buttonmatrix_ctrl_t ctrl);
void lv_buttonmatrix_set_button_ctrl_all(lv_obj_t * obj, lv_buttonmatrix_ctrl_t ctrl);
void lv_buttonmatrix_clear_button_ctrl_all(lv_obj_t * obj, lv_buttonmatrix_ctrl_t ctrl);
void lv_buttonmatrix_set_button_width(lv_obj_t * obj, uint32_t btn_id, uint32_t width);
/** At most one checkable button is checked at a time. */
void lv_buttonmatrix_set_one_checked(lv_obj_t * obj, bool en);

const char * const * lv_buttonmatrix_get_map(const lv_obj_t * obj);
/** The selected (last pressed) button, LV_BUTTONMATRIX_BUTTON_NONE when none. */
uint32_t lv_buttonmatrix_get_selected_button(const lv_obj_t * obj);
const char * lv_buttonmatrix_get_button_text(const lv_obj_t * obj, uint32_t btn_id);
bool lv_buttonmatrix_has_button_ctrl(lv_obj_t * obj, uint32_t btn_id, lv_buttonmatrix_ctrl_t ctrl);
bool lv_buttonmatrix_get_one_checked(const lv_obj_t * obj);

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_BUTTONMATRIX_H*/
