/**
 * @file lv_msgbox.h
 * Message box: a box with an optional title and header buttons, a content
 * area for texts and an optional footer with buttons. Created with a NULL
 * parent it is modal: it sits on the top layer on a backdrop that takes
 * every touch beneath it.
 */
#ifndef LV_MSGBOX_H
#define LV_MSGBOX_H

#ifdef __cplusplus
extern "C" {
#endif

#include "../../core/lv_obj.h"

typedef struct _lv_msgbox_t lv_msgbox_t;

extern const lv_obj_class_t lv_msgbox_class;
extern const lv_obj_class_t lv_msgbox_header_class;
extern const lv_obj_class_t lv_msgbox_content_class;
extern const lv_obj_class_t lv_msgbox_footer_class;
extern const lv_obj_class_t lv_msgbox_header_button_class;
extern const lv_obj_class_t lv_msgbox_footer_button_class;
extern const lv_obj_class_t lv_msgbox_backdrop_class;

/** Create a message box; with parent NULL a modal one on the top layer. */
lv_obj_t * lv_msgbox_create(lv_obj_t * parent);
lv_obj_t * lv_msgbox_add_title(lv_obj_t * obj, const char * title);
/** Add a button to the header; icon is an image source (e.g. a symbol) or NULL. */
lv_obj_t * lv_msgbox_add_header_button(lv_obj_t * obj, const void * icon);
lv_obj_t * lv_msgbox_add_text(lv_obj_t * obj, const char * text);
lv_obj_t * lv_msgbox_add_footer_button(lv_obj_t * obj, const char * text);
/** Add a header button that closes the message box when clicked. */
lv_obj_t * lv_msgbox_add_close_button(lv_obj_t * obj);

lv_obj_t * lv_msgbox_get_header(lv_obj_t * obj);
lv_obj_t * lv_msgbox_get_footer(lv_obj_t * obj);
lv_obj_t * lv_msgbox_get_content(lv_obj_t * obj);
lv_obj_t * lv_msgbox_get_title(lv_obj_t * obj);

/** Delete the message box (and its backdrop) now. */
void lv_msgbox_close(lv_obj_t * mbox);
/** Delete the message box (and its backdrop) at the next timer run. */
void lv_msgbox_close_async(lv_obj_t * mbox);

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_MSGBOX_H*/
