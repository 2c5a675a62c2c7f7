/**
 * @file lv_msgbox.c
 */
#include "../button/lv_button_private.h"
#include "../image/lv_image_private.h"
#include "lv_msgbox_private.h"
#include "../../../lvgl.h"

/* Builds a message box from plain objects, each part with a class of its own so that it can be
   styled separately. lv_msgbox_create makes the box and its content area, plus a backdrop when
   there is no parent; header, title and footer are made on first use, and a NULL pointer in
   lv_msgbox_t marks one not yet made. Closing goes through outermost, so a modal box takes its
   backdrop along. The box must exist before any part is added, and its part pointers end with it. */
#define MY_CLASS (&lv_msgbox_class)

static void msgbox_close_click_event_cb(lv_event_t * e);

/* There is no constructor here, so lv_msgbox_create sets the part pointers itself. The instance
   size must be that of lv_msgbox_t, because the functions below cast to it. */
const lv_obj_class_t lv_msgbox_class = {
    .base_class = &lv_obj_class,
    .width_def = LV_DPI_DEF * 2,
    .height_def = LV_SIZE_CONTENT,
    .instance_size = sizeof(lv_msgbox_t),
    .name = "msgbox",
};

const lv_obj_class_t lv_msgbox_header_class = {
    .base_class = &lv_obj_class,
    .width_def = LV_PCT(100),
    .height_def = LV_DPI_DEF / 3,
    .instance_size = sizeof(lv_obj_t),
    .name = "msgbox-header",
};

const lv_obj_class_t lv_msgbox_content_class = {
    .base_class = &lv_obj_class,
    .width_def = LV_PCT(100),
    .height_def = LV_SIZE_CONTENT,
    .instance_size = sizeof(lv_obj_t),
    .name = "msgbox-content",
};

const lv_obj_class_t lv_msgbox_footer_class = {
    .base_class = &lv_obj_class,
    .width_def = LV_PCT(100),
    .height_def = LV_DPI_DEF / 3,
    .instance_size = sizeof(lv_obj_t),
    .name = "msgbox-footer",
};

/* Joins the default group on creation, so keypad or encoder users can reach the button. */
const lv_obj_class_t lv_msgbox_footer_button_class = {
    .base_class = &lv_button_class,
    .width_def = LV_SIZE_CONTENT,
    .height_def = LV_PCT(100),
    .instance_size = sizeof(lv_button_t),
    .group_def = LV_OBJ_CLASS_GROUP_DEF_TRUE,
    .name = "msgbox-footer-button",
};

const lv_obj_class_t lv_msgbox_header_button_class = {
    .base_class = &lv_button_class,
    .width_def = LV_DPI_DEF / 3,
    .height_def = LV_PCT(100),
    .instance_size = sizeof(lv_button_t),
    .group_def = LV_OBJ_CLASS_GROUP_DEF_TRUE,
    .name = "msgbox-header-button",
};

/* Its own class is what lets outermost tell a backdrop from an ordinary parent. */
const lv_obj_class_t lv_msgbox_backdrop_class = {
    .base_class = &lv_obj_class,
    .width_def = LV_PCT(100),
    .height_def = LV_PCT(100),
    .instance_size = sizeof(lv_obj_t),
    .name = "msgbox-backdrop",
};

/* Creation takes two steps: the first allocates the object for its class, the second runs the
   constructors. A part must not be used between them. */
static lv_obj_t * create_part(const lv_obj_class_t * class_p, lv_obj_t * parent)
{
    lv_obj_t * obj = lv_obj_class_create_obj(class_p, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

lv_obj_t * lv_msgbox_create(lv_obj_t * parent)
{
    bool modal = parent == NULL;
    if(modal) {
        /* a clickable cover of the whole screen under the box (the theme dims it) */
        parent = create_part(&lv_msgbox_backdrop_class, lv_layer_top());
        lv_obj_remove_flag(parent, LV_OBJ_FLAG_IGNORE_LAYOUT);
        lv_obj_set_size(parent, LV_PCT(100), LV_PCT(100));
    }

    lv_obj_t * obj = create_part(MY_CLASS, parent);
    lv_msgbox_t * mbox = (lv_msgbox_t *)obj;
    /* NULL here makes the add functions build these parts later; the content is made at once
       because lv_msgbox_add_text relies on it. */
    mbox->header = NULL;
    mbox->footer = NULL;
    mbox->title = NULL;
    lv_obj_set_flex_flow(obj, LV_FLEX_FLOW_COLUMN);

    mbox->content = create_part(&lv_msgbox_content_class, obj);
    lv_obj_set_flex_flow(mbox->content, LV_FLEX_FLOW_COLUMN);
    lv_obj_center(obj);
    return obj;
}

static lv_obj_t * get_header(lv_obj_t * obj)
{
    lv_msgbox_t * mbox = (lv_msgbox_t *)obj;
    if(mbox->header == NULL) {
        mbox->header = create_part(&lv_msgbox_header_class, obj);
        /* Replaces the class height, based on the default DPI, with one for the actual display:
           160 DPI gives 53 px. */
        lv_obj_set_size(mbox->header, lv_pct(100), lv_display_get_dpi(lv_obj_get_display(obj)) / 3);
        lv_obj_set_flex_flow(mbox->header, LV_FLEX_FLOW_ROW);
        lv_obj_set_flex_align(mbox->header, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_CENTER, LV_FLEX_ALIGN_CENTER);
        /* The content already exists when the header is made, so the header has to be moved to the
           top of the column. */
        lv_obj_move_to_index(mbox->header, 0);
    }
    return mbox->header;
}

/* A second call changes the text of the same label instead of adding another. */
lv_obj_t * lv_msgbox_add_title(lv_obj_t * obj, const char * title)
{
    lv_msgbox_t * mbox = (lv_msgbox_t *)obj;
    lv_obj_t * header = get_header(obj);
    if(mbox->title == NULL) {
        mbox->title = lv_label_create(header);
        /* Takes the width left over in the row, which keeps later header buttons at the right
           edge. */
        lv_obj_set_flex_grow(mbox->title, 1);
    }
    lv_label_set_text(mbox->title, title);
    return mbox->title;
}

/* The header is only ever made through lv_msgbox_add_title, so the title precedes the buttons in
   the row. A NULL icon leaves the button empty for the caller to fill. */
lv_obj_t * lv_msgbox_add_header_button(lv_obj_t * obj, const void * icon)
{
    lv_msgbox_t * mbox = (lv_msgbox_t *)obj;
    /* an empty title pushes the buttons to the right */
    if(mbox->header == NULL) lv_msgbox_add_title(obj, "");
    lv_obj_t * btn = create_part(&lv_msgbox_header_button_class, mbox->header);
    if(icon) {
        lv_obj_t * img = lv_image_create(btn);
        lv_image_set_src(img, icon);
        lv_obj_align(img, LV_ALIGN_CENTER, 0, 0);
    }
    return btn;
}

lv_obj_t * lv_msgbox_add_text(lv_obj_t * obj, const char * text)
{
    lv_msgbox_t * mbox = (lv_msgbox_t *)obj;
    lv_obj_t * label = lv_label_create(mbox->content);
    lv_label_set_text(label, text);
    /* Bound to the content's width, a long text wraps instead of widening the label. */
    lv_obj_set_width(label, lv_pct(100));
    return label;
}

lv_obj_t * lv_msgbox_add_footer_button(lv_obj_t * obj, const char * text)
{
    lv_msgbox_t * mbox = (lv_msgbox_t *)obj;
    if(mbox->footer == NULL) {
        /* Made after the content, so it lands below it without being moved. */
        mbox->footer = create_part(&lv_msgbox_footer_class, obj);
        lv_obj_set_flex_flow(mbox->footer, LV_FLEX_FLOW_ROW);
        lv_obj_set_flex_align(mbox->footer, LV_FLEX_ALIGN_SPACE_EVENLY, LV_FLEX_ALIGN_CENTER, LV_FLEX_ALIGN_CENTER);
    }
    lv_obj_t * btn = create_part(&lv_msgbox_footer_button_class, mbox->footer);
    if(text) {
        lv_obj_t * label = lv_label_create(btn);
        lv_label_set_text(label, text);
        lv_obj_align(label, LV_ALIGN_CENTER, 0, 0);
    }
    return btn;
}

lv_obj_t * lv_msgbox_add_close_button(lv_obj_t * obj)
{
    lv_obj_t * btn = lv_msgbox_add_header_button(obj, LV_SYMBOL_CLOSE);
    /* The box is passed as user data. The button is inside the box, so the callback goes away with
       it. */
    lv_obj_add_event_cb(btn, msgbox_close_click_event_cb, LV_EVENT_CLICKED, obj);
    return btn;
}

/* NULL until a title or header button has been added. */
lv_obj_t * lv_msgbox_get_header(lv_obj_t * obj)
{
    return ((lv_msgbox_t *)obj)->header;
}

/* NULL until the first footer button has been added. */
lv_obj_t * lv_msgbox_get_footer(lv_obj_t * obj)
{
    return ((lv_msgbox_t *)obj)->footer;
}

lv_obj_t * lv_msgbox_get_content(lv_obj_t * obj)
{
    return ((lv_msgbox_t *)obj)->content;
}

lv_obj_t * lv_msgbox_get_title(lv_obj_t * obj)
{
    return ((lv_msgbox_t *)obj)->title;
}

/* Gives the object to delete: the backdrop of a modal box, otherwise the box itself, so that a
   caller's own parent is left alone. */
static lv_obj_t * outermost(lv_obj_t * mbox)
{
    lv_obj_t * parent = lv_obj_get_parent(mbox);
    return (parent && lv_obj_check_type(parent, &lv_msgbox_backdrop_class)) ? parent : mbox;
}

void lv_msgbox_close(lv_obj_t * mbox)
{
    lv_obj_delete(outermost(mbox));
}

/* Suits handlers that still use the box after this call. The object to delete is chosen now, not
   when the deletion runs. */
void lv_msgbox_close_async(lv_obj_t * mbox)
{
    lv_obj_delete_async(outermost(mbox));
}

/* The box goes at once, with the button whose click is being handled. */
static void msgbox_close_click_event_cb(lv_event_t * e)
{
    /* The user data is the box; the event's target would be the button. */
    lv_msgbox_close(lv_event_get_user_data(e));
}
