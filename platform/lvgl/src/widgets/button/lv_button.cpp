/**
 * @file lv_button.cpp
 */
#include "lv_button_private.h"
#include "../../lv_internal.h"

// Defines the button widget as a base object that cannot be scrolled itself but is scrolled into
// view on focus; creation goes through the class descriptor, whose constructor callback applies
// these two flags.
static void lv_button_constructor(const lv_obj_class_t *, lv_obj_t * obj)
{
    lv_obj_remove_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_add_flag(obj, LV_OBJ_FLAG_SCROLL_ON_FOCUS);
}

const lv_obj_class_t lv_button_class = {
    &lv_obj_class,
    lv_button_constructor,
    nullptr,
    nullptr,
    nullptr,
    "button",
    LV_SIZE_CONTENT,
    LV_SIZE_CONTENT,
    LV_OBJ_CLASS_EDITABLE_INHERIT,
    LV_OBJ_CLASS_GROUP_DEF_TRUE,
    sizeof(lv_button_t),
    LV_OBJ_CLASS_THEME_INHERITABLE_TRUE,
};

lv_obj_t * lv_button_create(lv_obj_t * parent)
{
    lv_obj_t * obj = lv_obj_class_create_obj(&lv_button_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}
