/**
 * @file lv_dropdown.c
 */
#include "lv_dropdown_private.h"
#include "../../../lvgl.h"
#include "../../misc/lv_area_private.h"

#include <string.h>

/* Builds a drop-down from two objects: a button that shows the choice, and a list on the screen
   whose label shows the options. The options are one text with a newline between entries, owned or
   borrowed, and the label points straight at it, so code that replaces the text must also hand the
   new one to the label. Opening measures, sizes and places the list; a release on the list stores
   the option under the pointer, closes the list and then sends LV_EVENT_VALUE_CHANGED to the
   drop-down. The objects point at each other, and each destructor cuts the link so that either may
   go first. */
#define MY_CLASS (&lv_dropdown_class)

static void lv_dropdown_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_dropdown_destructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_dropdown_event(const lv_obj_class_t * class_p, lv_event_t * e);
static void lv_dropdownlist_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_dropdownlist_destructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_dropdownlist_event(const lv_obj_class_t * class_p, lv_event_t * e);
static void position_to_selected(lv_obj_t * obj);

/* Value of pr_opt_id while no option is pressed; draw_option_box draws nothing for it. */
#define PR_NONE 0xFFFFFFFFu

/* The content height comes from the LV_EVENT_GET_SELF_SIZE answer in lv_dropdown_event, which is
   one line of text. */
const lv_obj_class_t lv_dropdown_class = {
    .constructor_cb = lv_dropdown_constructor,
    .destructor_cb = lv_dropdown_destructor,
    .event_cb = lv_dropdown_event,
    .width_def = LV_DPI_DEF,
    .height_def = LV_SIZE_CONTENT,
    .instance_size = sizeof(lv_dropdown_t),
    .editable = LV_OBJ_CLASS_EDITABLE_TRUE,
    .group_def = LV_OBJ_CLASS_GROUP_DEF_TRUE,
    .base_class = &lv_obj_class,
    .name = "dropdown",
};

/* No default size is given, because lv_dropdown_open sets the width and height each time the list
   opens. */
const lv_obj_class_t lv_dropdownlist_class = {
    .constructor_cb = lv_dropdownlist_constructor,
    .destructor_cb = lv_dropdownlist_destructor,
    .event_cb = lv_dropdownlist_event,
    .instance_size = sizeof(lv_dropdown_list_t),
    .base_class = &lv_obj_class,
    .name = "dropdown-list",
};

/* One more than the number of newlines, so "A\nB" counts 2 and a trailing newline adds an empty
   option. NULL and an empty text count 0. */
static uint32_t count_options(const char * s)
{
    if(s == NULL || s[0] == '\0') return 0;
    uint32_t n = 1;
    for(; *s; s++) if(*s == '\n') n++;
    return n;
}

/* Finds option `id` by skipping that many newlines. The result points into `s` and is not
   terminated at the option's end, so callers must use `len`. For "A\nBC\nD" and id 1 it points at
   "BC\nD" with len 2. An id past the last option gives len 0. */
static const char * option_at(const char * s, uint32_t id, uint32_t * len)
{
    for(uint32_t i = 0; i < id && s; i++) {
        s = strchr(s, '\n');
        if(s) s++;
    }
    if(s == NULL) {
        *len = 0;
        return "";
    }
    const char * nl = strchr(s, '\n');
    *len = nl ? (uint32_t)(nl - s) : (uint32_t)strlen(s);
    return s;
}

/* The list's constructor creates the label as its first child, and that position is relied on
   here. Gives NULL before the list exists and after it has been deleted. */
static lv_obj_t * get_label(const lv_obj_t * obj)
{
    const lv_dropdown_t * dd = (const lv_dropdown_t *)obj;
    return dd->list ? lv_obj_get_child(dd->list, 0) : NULL;
}

/* Height of one option in the list: a line of text and the line spacing. */
static int32_t unit_height(lv_obj_t * list, lv_part_t part)
{
    const lv_font_t * font = lv_obj_get_style_text_font(list, part);
    return lv_font_get_line_height(font) + lv_obj_get_style_text_line_space(list, part);
}

/* Frees the text only when it is an owned copy. The caller must set options and static_txt
   together afterwards, since static_txt decides what the next call frees. */
static void free_options(lv_dropdown_t * dd)
{
    if(!dd->static_txt) lv_free(dd->options);
    dd->options = NULL;
}

static void lv_dropdown_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    /* The list and options must be NULL before the default options are set below: that call frees
       the old options and looks for the label of the list. */
    dd->list = NULL;
    dd->text = NULL;
    dd->symbol = LV_SYMBOL_DOWN;
    dd->options = NULL;
    dd->option_cnt = 0;
    dd->sel_opt_id = 0;
    dd->sel_opt_id_orig = 0;
    dd->pr_opt_id = PR_NONE;
    dd->dir = LV_DIR_BOTTOM;
    dd->static_txt = 0;
    dd->selected_highlight = 1;
    lv_obj_add_flag(obj, LV_OBJ_FLAG_SCROLL_ON_FOCUS);
    lv_dropdown_set_options_static(obj, "Option 1\nOption 2\nOption 3");
    /* the list waits hidden on the screen until it is opened */
    lv_obj_t * list = lv_obj_class_create_obj(&lv_dropdownlist_class, lv_obj_get_screen(obj));
    ((lv_dropdown_list_t *)list)->dropdown = obj;
    /* The list is linked both ways before it is initialised, because its constructor reads the
       options through the drop-down to fill its label. */
    dd->list = list;
    lv_obj_class_init_obj(list);
}

static void lv_dropdown_destructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    /* The list is gone already if it was deleted first, for example together with the screen.
       Otherwise both links are cut before the deletion, so the list's destructor does not reach
       back into this object. */
    if(dd->list) {
        lv_obj_t * list = dd->list;
        ((lv_dropdown_list_t *)list)->dropdown = NULL;
        dd->list = NULL;
        lv_obj_delete(list);
    }
    /* Comes after the list's deletion, because the list's label points at this text. */
    free_options(dd);
}

lv_obj_t * lv_dropdown_create(lv_obj_t * parent)
{
    lv_obj_t * obj = lv_obj_class_create_obj(MY_CLASS, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

/* Common end of replacing the whole text: recounts the options and goes back to the first one. No
   LV_EVENT_VALUE_CHANGED is sent. */
static void options_changed(lv_obj_t * obj)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    dd->option_cnt = count_options(dd->options);
    dd->sel_opt_id = 0;
    dd->sel_opt_id_orig = 0;
    lv_obj_t * label = get_label(obj);
    /* The label keeps the pointer instead of a copy, so it has to be given the new text each time
       the old one is released. */
    if(label) lv_label_set_text_static(label, dd->options);
    lv_obj_refresh_self_size(obj);
    lv_obj_invalidate(obj);
}

/* Shows a fixed text instead of the selected option; NULL brings the option back. Only the pointer
   is kept, so the text must stay valid while it is set. */
void lv_dropdown_set_text(lv_obj_t * obj, const char * txt)
{
    ((lv_dropdown_t *)obj)->text = txt;
    lv_obj_invalidate(obj);
}

void lv_dropdown_set_options(lv_obj_t * obj, const char * options)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    if(options == NULL) return;
    /* Copied before the old text is freed, so `options` may be the drop-down's current text, and a
       failed allocation leaves the old options in place. */
    char * copy = lv_strdup(options);
    LV_ASSERT_MALLOC(copy);
    if(copy == NULL) return;
    free_options(dd);
    dd->options = copy;
    dd->static_txt = 0;
    options_changed(obj);
}

/* Borrows the text: it must stay valid until other options are set or the drop-down is deleted. It
   is never written to, as lv_dropdown_add_option builds a new buffer. */
void lv_dropdown_set_options_static(lv_obj_t * obj, const char * options)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    if(options == NULL) return;
    free_options(dd);
    dd->options = (char *)options;
    dd->static_txt = 1;
    options_changed(obj);
}

/* Inserts before option `pos`; a position past the end appends. The result is always an owned
   copy, even if the options were borrowed before. */
void lv_dropdown_add_option(lv_obj_t * obj, const char * option, uint32_t pos)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    const char * old = dd->options ? dd->options : "";
    size_t old_len = strlen(old);
    size_t add_len = strlen(option);
    /* Two extra bytes: one for the newline between options and one for the terminator. */
    char * buf = lv_malloc(old_len + add_len + 2);
    LV_ASSERT_MALLOC(buf);
    if(buf == NULL) return;
    uint32_t cnt = dd->option_cnt;
    if(pos > cnt) pos = cnt;
    if(cnt == 0) {
        memcpy(buf, option, add_len + 1);
    }
    else {
        size_t at;
        if(pos == cnt) at = old_len;
        else {
            uint32_t len;
            /* Byte offset where option `pos` starts. Adding "X" to "A\nB" at 1 gives offset 2 and
               "A\nX\nB"; adding it at 2 takes the whole old text and gives "A\nB\nX". */
            at = (size_t)(option_at(old, pos, &len) - old);
        }
        memcpy(buf, old, at);
        size_t w = at;
        if(pos == cnt) buf[w++] = '\n';
        memcpy(buf + w, option, add_len);
        w += add_len;
        if(pos != cnt) buf[w++] = '\n';
        /* The extra byte copies the old terminator, which is all that is left to copy when
           appending. */
        memcpy(buf + w, old + at, old_len - at + 1);
    }
    uint32_t sel = dd->sel_opt_id;
    /* `old` may be this very text, so it is released only once the new buffer is complete. */
    free_options(dd);
    dd->options = buf;
    dd->static_txt = 0;
    dd->option_cnt = count_options(buf);
    /* Keeps the same option selected: one inserted at or before it moves its index up by one. With
       option 2 selected, inserting at 2 selects 3, while inserting at 3 leaves 2. The first option
       of an empty drop-down keeps index 0. */
    dd->sel_opt_id = (cnt && pos <= sel) ? sel + 1 : sel;
    dd->sel_opt_id_orig = dd->sel_opt_id;
    lv_obj_t * label = get_label(obj);
    if(label) lv_label_set_text_static(label, dd->options);
    lv_obj_refresh_self_size(obj);
    lv_obj_invalidate(obj);
}

void lv_dropdown_clear_options(lv_obj_t * obj)
{
    lv_dropdown_set_options_static(obj, "");
}

/* Selects from code, without sending LV_EVENT_VALUE_CHANGED. Does nothing while there are no
   options. */
void lv_dropdown_set_selected(lv_obj_t * obj, uint32_t sel_opt)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    if(dd->option_cnt == 0) return;
    /* An index past the end selects the last option: with 12 options, 12 and 4294967295 both give
       11. */
    dd->sel_opt_id = sel_opt < dd->option_cnt ? sel_opt : dd->option_cnt - 1;
    /* The two ids are kept equal, so a later release on the button does not report this choice as
       a change. */
    dd->sel_opt_id_orig = dd->sel_opt_id;
    if(lv_dropdown_is_open(obj)) position_to_selected(obj);
    lv_obj_invalidate(obj);
}

void lv_dropdown_set_dir(lv_obj_t * obj, lv_dir_t dir)
{
    ((lv_dropdown_t *)obj)->dir = dir;
}

void lv_dropdown_set_symbol(lv_obj_t * obj, const void * symbol)
{
    ((lv_dropdown_t *)obj)->symbol = symbol;
    lv_obj_invalidate(obj);
}

void lv_dropdown_set_selected_highlight(lv_obj_t * obj, bool en)
{
    ((lv_dropdown_t *)obj)->selected_highlight = en;
}

lv_obj_t * lv_dropdown_get_list(lv_obj_t * obj)
{
    return ((lv_dropdown_t *)obj)->list;
}

const char * lv_dropdown_get_text(lv_obj_t * obj)
{
    return ((lv_dropdown_t *)obj)->text;
}

/* Never gives NULL, so callers can scan the result directly. The pointer is valid only until the
   options are next changed. */
const char * lv_dropdown_get_options(const lv_obj_t * obj)
{
    const lv_dropdown_t * dd = (const lv_dropdown_t *)obj;
    return dd->options ? dd->options : "";
}

uint32_t lv_dropdown_get_selected(const lv_obj_t * obj)
{
    return ((const lv_dropdown_t *)obj)->sel_opt_id;
}

uint32_t lv_dropdown_get_option_count(const lv_obj_t * obj)
{
    return ((const lv_dropdown_t *)obj)->option_cnt;
}

void lv_dropdown_get_selected_str(const lv_obj_t * obj, char * buf, uint32_t buf_size)
{
    const lv_dropdown_t * dd = (const lv_dropdown_t *)obj;
    uint32_t len;
    const char * s = option_at(lv_dropdown_get_options(obj), dd->sel_opt_id, &len);
    /* Leaves room for the terminator: with buf_size 4, "Option 1" becomes "Opt". */
    if(buf_size > 0 && len > buf_size - 1) len = buf_size - 1;
    memcpy(buf, s, len);
    buf[len] = '\0';
}

/* Index of the first option equal to the whole text, or -1. Comparing lengths first keeps "Opt"
   from matching "Option 1". */
int32_t lv_dropdown_get_option_index(lv_obj_t * obj, const char * option)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    size_t want = strlen(option);
    for(uint32_t i = 0; i < dd->option_cnt; i++) {
        uint32_t len;
        const char * s = option_at(dd->options, i, &len);
        if(len == want && memcmp(s, option, len) == 0) return (int32_t)i;
    }
    return -1;
}

const char * lv_dropdown_get_symbol(lv_obj_t * obj)
{
    return ((lv_dropdown_t *)obj)->symbol;
}

bool lv_dropdown_get_selected_highlight(lv_obj_t * obj)
{
    return ((lv_dropdown_t *)obj)->selected_highlight;
}

lv_dir_t lv_dropdown_get_dir(const lv_obj_t * obj)
{
    return ((const lv_dropdown_t *)obj)->dir;
}

/* The hidden flag of the list is the only record of being open, so showing or hiding the list in
   another way changes the answer too. */
bool lv_dropdown_is_open(lv_obj_t * obj)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    return dd->list && !lv_obj_has_flag(dd->list, LV_OBJ_FLAG_HIDDEN);
}

void lv_dropdown_open(lv_obj_t * obj)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    lv_obj_t * list = dd->list;
    if(list == NULL) return;
    lv_obj_add_state(obj, LV_STATE_CHECKED);
    /* The drop-down may have moved to another screen since the list was created. As the last child
       the list is drawn above its siblings. */
    lv_obj_set_parent(list, lv_obj_get_screen(obj));
    lv_obj_move_to_index(list, -1);
    lv_obj_remove_flag(list, LV_OBJ_FLAG_HIDDEN);
    /* lets the application style the list */
    lv_obj_send_event(obj, LV_EVENT_READY, NULL);

    lv_obj_t * label = get_label(obj);
    lv_label_set_text_static(label, dd->options);
    /* The width is set back to the content and the layout updated, so that the sizes read below
       fit the current options and styles and not the previous opening. */
    lv_obj_set_width(list, LV_SIZE_CONTENT);
    lv_obj_update_layout(label);
    /* at least as wide as the drop-down */
    if(lv_obj_get_width(list) <= lv_obj_get_width(obj) && (dd->dir == LV_DIR_TOP || dd->dir == LV_DIR_BOTTOM))
        lv_obj_set_width(list, lv_obj_get_width(obj));

    int32_t bw = lv_obj_get_style_border_width(list, LV_PART_MAIN);
    /* The height at which all options show without scrolling; the steps below can only make the
       list smaller. */
    int32_t fit_h = lv_obj_get_height(label) + lv_obj_get_style_pad_top(list, LV_PART_MAIN) +
                    lv_obj_get_style_pad_bottom(list, LV_PART_MAIN) + 2 * bw;
    int32_t list_h = fit_h;
    int32_t ver_res = lv_display_get_vertical_resolution(lv_obj_get_display(obj));
    lv_dir_t dir = dd->dir;
    /* With a screen height of 240, a button from 150 to 180 and a list of 100, 280 exceeds 240.
       Above there are 150 pixels and below 60, so the list opens upward. With the button from 100
       to 130 and a list of 150 it stays below and is cut to 109. */
    if(dir == LV_DIR_BOTTOM && obj->coords.y2 + list_h > ver_res) {
        /* no room below: open upward if there is more room above */
        if(obj->coords.y1 > ver_res - obj->coords.y2) {
            dir = LV_DIR_TOP;
            list_h = obj->coords.y1 - 1;
        }
        else {
            list_h = ver_res - obj->coords.y2 - 1;
        }
    }
    else if(dir == LV_DIR_TOP && obj->coords.y1 - list_h < 0) {
        if(obj->coords.y1 < ver_res - obj->coords.y2) {
            dir = LV_DIR_BOTTOM;
            list_h = ver_res - obj->coords.y2;
        }
        else {
            list_h = obj->coords.y1;
        }
    }
    /* The room found above can exceed what the options need, so the list never grows past its full
       height. */
    if(list_h > fit_h) list_h = fit_h;
    lv_obj_set_height(list, list_h);

    /* Done after the height is set, because the height decides how far the list can scroll. */
    position_to_selected(obj);

    if(dir == LV_DIR_BOTTOM) lv_obj_align_to(list, obj, LV_ALIGN_OUT_BOTTOM_LEFT, 0, 0);
    else if(dir == LV_DIR_TOP) lv_obj_align_to(list, obj, LV_ALIGN_OUT_TOP_LEFT, 0, 0);
    else if(dir == LV_DIR_LEFT) lv_obj_align_to(list, obj, LV_ALIGN_OUT_LEFT_TOP, 0, 0);
    else if(dir == LV_DIR_RIGHT) lv_obj_align_to(list, obj, LV_ALIGN_OUT_RIGHT_TOP, 0, 0);
    lv_obj_update_layout(list);

    /* A list at the side starts level with the button's top and can run off the bottom. If y2 is
       250 on a 240 pixel screen it moves up by 11, so that its last row is 239. */
    if(dd->dir == LV_DIR_LEFT || dd->dir == LV_DIR_RIGHT) {
        int32_t y1 = lv_obj_get_y(list);
        int32_t y2 = lv_obj_get_y2(list);
        if(y2 >= ver_res) lv_obj_set_y(list, y1 - (y2 - ver_res) - 1);
    }

    /* The list can be wider than its text, so the label itself is moved to the side that its text
       alignment asks for. */
    lv_text_align_t align = lv_obj_calculate_style_text_align(label, LV_PART_MAIN, dd->options);
    if(align == LV_TEXT_ALIGN_RIGHT) lv_obj_align(label, LV_ALIGN_TOP_RIGHT, 0, 0);
    else if(align == LV_TEXT_ALIGN_CENTER) lv_obj_align(label, LV_ALIGN_TOP_MID, 0, 0);
    else lv_obj_align(label, LV_ALIGN_TOP_LEFT, 0, 0);
}

/* Leaves the selection as it is. LV_EVENT_CANCEL is sent on every call, after a choice and even if
   the list was already hidden. */
void lv_dropdown_close(lv_obj_t * obj)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    lv_obj_remove_state(obj, LV_STATE_CHECKED);
    dd->pr_opt_id = PR_NONE;
    if(dd->list) lv_obj_add_flag(dd->list, LV_OBJ_FLAG_HIDDEN);
    lv_obj_send_event(obj, LV_EVENT_CANCEL, NULL);
}

/* Scroll the list so the selected option is at its top (as far as it scrolls). */
static void position_to_selected(lv_obj_t * obj)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    lv_obj_t * label = get_label(obj);
    if(label == NULL) return;
    if(lv_obj_get_height(label) <= lv_obj_get_content_height(obj)) return;
    int32_t unit = unit_height(label, LV_PART_MAIN);
    /* Option n starts n line units below the first: with 20 pixels per unit, option 3 scrolls to
       60. */
    lv_obj_scroll_to_y(dd->list, (int32_t)dd->sel_opt_id * unit, LV_ANIM_OFF);
    lv_obj_invalidate(dd->list);
}

static void draw_main(lv_event_t * e)
{
    lv_obj_t * obj = lv_event_get_current_target(e);
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    lv_layer_t * layer = lv_event_get_layer(e);
    int32_t bw = lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    int32_t left = lv_obj_get_style_pad_left(obj, LV_PART_MAIN) + bw;
    int32_t right = lv_obj_get_style_pad_right(obj, LV_PART_MAIN) + bw;

    char buf[128];
    const char * txt = dd->text;
    if(txt == NULL) {
        /* Without a fixed text the selected option is copied to the local buffer, which cuts it to
           127 bytes. */
        lv_dropdown_get_selected_str(obj, buf, sizeof(buf));
        txt = buf;
    }

    /* the arrow at the right (at the left when the list opens to the left) */
    bool symbol_left = dd->dir == LV_DIR_LEFT;
    int32_t symbol_w = -1;
    if(dd->symbol) {
        lv_draw_label_dsc_t sd;
        lv_draw_label_dsc_init(&sd);
        lv_obj_init_draw_label_dsc(obj, LV_PART_INDICATOR, &sd);
        lv_image_src_t type = lv_image_src_get_type(dd->symbol);
        int32_t symbol_h = -1;
        lv_image_header_t header;
        if(type == LV_IMAGE_SRC_SYMBOL) {
            lv_point_t size;
            lv_text_get_size(&size, dd->symbol, sd.font, sd.letter_space, sd.line_space, LV_COORD_MAX, sd.flag);
            symbol_w = size.x;
            symbol_h = size.y;
        }
        else if(type == LV_IMAGE_SRC_VARIABLE) {
            header = ((const lv_image_dsc_t *)dd->symbol)->header;
            symbol_w = header.w;
            symbol_h = header.h;
        }
        /* Areas include their last pixel, hence the - 1. Only the size matters here, as the
           alignment below moves the area to its place. */
        lv_area_t sa = {obj->coords.x1, obj->coords.y1, obj->coords.x1 + symbol_w - 1, obj->coords.y1 + symbol_h - 1};
        if(symbol_left) lv_area_align(&obj->coords, &sa, LV_ALIGN_LEFT_MID, left, 0);
        else lv_area_align(&obj->coords, &sa, LV_ALIGN_RIGHT_MID, -right, 0);
        if(type == LV_IMAGE_SRC_SYMBOL) {
            sd.text = dd->symbol;
            lv_draw_label(layer, &sd, &sa);
        }
        else if(type == LV_IMAGE_SRC_VARIABLE) {
            lv_draw_image_dsc_t id;
            lv_draw_image_dsc_init(&id);
            lv_obj_init_draw_image_dsc(obj, LV_PART_INDICATOR, &id);
            id.src = dd->symbol;
            lv_draw_image(layer, &id, &sa);
        }
    }

    lv_draw_label_dsc_t d;
    lv_draw_label_dsc_init(&d);
    lv_obj_init_draw_label_dsc(obj, LV_PART_MAIN, &d);
    /* Keeps a long text from being wrapped, so the measured height does not depend on the width of
       the button. */
    d.flag = (lv_text_flag_t)(d.flag | LV_TEXT_FLAG_EXPAND);
    lv_point_t size;
    lv_text_get_size(&size, txt, d.font, d.letter_space, d.line_space, LV_COORD_MAX, d.flag);
    lv_area_t ta = {obj->coords.x1 + left, obj->coords.y1, obj->coords.x2 - right, obj->coords.y1 + size.y - 1};
    lv_area_align(&obj->coords, &ta, LV_ALIGN_CENTER, 0, 0);
    if(dd->symbol == NULL && d.align == LV_TEXT_ALIGN_AUTO) {
        d.align = LV_TEXT_ALIGN_CENTER;
    }
    else {
        /* From here on symbol_w includes the gap to the text. In a button 100 wide with 10 on each
           side, a symbol of 14 and a gap of 6, the text area 10..89 shrinks to 10..69 and the
           symbol takes 76..89. */
        symbol_w += lv_obj_get_style_pad_column(obj, LV_PART_MAIN);
        if(symbol_left) {
            if(d.align == LV_TEXT_ALIGN_AUTO) d.align = LV_TEXT_ALIGN_RIGHT;
            ta.x1 += symbol_w;
            lv_area_align(&obj->coords, &ta, LV_ALIGN_RIGHT_MID, -right, 0);
        }
        else {
            if(d.align == LV_TEXT_ALIGN_AUTO) d.align = LV_TEXT_ALIGN_LEFT;
            ta.x2 -= symbol_w;
            lv_area_align(&obj->coords, &ta, LV_ALIGN_LEFT_MID, left, 0);
        }
    }
    d.text = txt;
    /* Label drawing can be deferred until after this function returns, so a text in the local
       buffer must be copied by the draw task. */
    d.text_local = dd->text == NULL;
    lv_draw_label(layer, &d, &ta);
}

/* A release on the drop-down opens the list, or closes it keeping the choice. */
static void button_released(lv_obj_t * obj)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    lv_indev_t * indev = lv_indev_active();
    /* A release that ends a scroll is not a click: the stored choice is restored and the list is
       neither opened nor closed. */
    if(indev && lv_indev_get_scroll_obj(indev) != NULL) {
        dd->sel_opt_id = dd->sel_opt_id_orig;
        lv_obj_invalidate(obj);
        return;
    }
    if(!lv_dropdown_is_open(obj)) {
        lv_dropdown_open(obj);
        return;
    }
    lv_dropdown_close(obj);
    if(dd->sel_opt_id_orig != dd->sel_opt_id) {
        /* Stored before the event is sent, so a handler already finds the new choice settled. */
        dd->sel_opt_id_orig = dd->sel_opt_id;
        uint32_t id = dd->sel_opt_id;
        /* A handler may delete the drop-down; any other result than LV_RESULT_OK means that obj
           must not be touched again. */
        if(lv_obj_send_event(obj, LV_EVENT_VALUE_CHANGED, &id) != LV_RESULT_OK) return;
        lv_obj_invalidate(obj);
    }
}

static void lv_dropdown_event(const lv_obj_class_t * class_p, lv_event_t * e)
{
    LV_UNUSED(class_p);
    /* The base class runs first, so the background is drawn before the text and the arrow. A
       failed result means the object may be gone. */
    lv_result_t res = lv_obj_event_base(MY_CLASS, e);
    if(res != LV_RESULT_OK) return;
    lv_event_code_t code = lv_event_get_code(e);
    lv_obj_t * obj = lv_event_get_current_target(e);

    if(code == LV_EVENT_RELEASED) {
        button_released(obj);
    }
    else if(code == LV_EVENT_DEFOCUSED || code == LV_EVENT_LEAVE) {
        lv_dropdown_close(obj);
    }
    else if(code == LV_EVENT_STYLE_CHANGED || code == LV_EVENT_SIZE_CHANGED) {
        /* The text's height depends on the font, so the content size is asked for again. */
        lv_obj_refresh_self_size(obj);
    }
    else if(code == LV_EVENT_GET_SELF_SIZE) {
        lv_point_t * p = lv_event_get_param(e);
        const lv_font_t * font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
        /* Only the height is answered; the width comes from the class default or the application. */
        p->y = lv_font_get_line_height(font);
    }
    else if(code == LV_EVENT_DRAW_MAIN) {
        draw_main(e);
    }
}

static void lv_dropdownlist_constructor(const lv_obj_class_t * class_p, lv_obj_t * list)
{
    LV_UNUSED(class_p);
    lv_obj_remove_flag(list, LV_OBJ_FLAG_SCROLL_ON_FOCUS);
    /* A press on the list must not take the focus from the drop-down: its LV_EVENT_DEFOCUSED would
       close the list before the release could choose an option. */
    lv_obj_remove_flag(list, LV_OBJ_FLAG_CLICK_FOCUSABLE);
    /* Keeps a layout on the screen from placing the list, which lv_dropdown_open positions itself. */
    lv_obj_add_flag(list, LV_OBJ_FLAG_IGNORE_LAYOUT);
    lv_obj_add_flag(list, LV_OBJ_FLAG_HIDDEN);
    lv_obj_t * label = lv_label_create(list);
    lv_dropdown_list_t * l = (lv_dropdown_list_t *)list;
    /* The link is set between creating and initialising the list, so it is already there when the
       list belongs to a drop-down. */
    if(l->dropdown) lv_label_set_text_static(label, ((lv_dropdown_t *)l->dropdown)->options);
}

static void lv_dropdownlist_destructor(const lv_obj_class_t * class_p, lv_obj_t * list)
{
    LV_UNUSED(class_p);
    lv_dropdown_list_t * l = (lv_dropdown_list_t *)list;
    /* When the list is deleted on its own, the drop-down forgets it; lv_dropdown_open then returns
       at once. */
    if(l->dropdown) ((lv_dropdown_t *)l->dropdown)->list = NULL;
    l->dropdown = NULL;
}

/* The option under a y coordinate of the list. */
static uint32_t option_at_y(lv_obj_t * dd_obj, int32_t y)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)dd_obj;
    lv_obj_t * label = get_label(dd_obj);
    if(label == NULL || dd->option_cnt == 0) return 0;
    int32_t line_space = lv_obj_get_style_text_line_space(label, LV_PART_MAIN);
    /* Half the line spacing is added so that the border between two options lies in the middle of
       their gap. With a 16 pixel font, a spacing of 4 and the label at 50, y 89 gives 41 / 20 = 2,
       and option 2 covers 88..107, the same band that draw_option_box fills. */
    y = y - label->coords.y1 + line_space / 2;
    int32_t id = y / unit_height(label, LV_PART_MAIN);
    /* Points in the padding above or below the text count as the first or last option. */
    if(id < 0) id = 0;
    if(id >= (int32_t)dd->option_cnt) id = (int32_t)dd->option_cnt - 1;
    return (uint32_t)id;
}

/* The band of option `id` and the options' text clipped to it, drawn in the
 * list's selected part as in `state`. */
static void draw_option_box(lv_obj_t * dd_obj, lv_layer_t * layer, uint32_t id, lv_state_t state)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)dd_obj;
    if(id == PR_NONE) return;
    lv_obj_t * list = dd->list;
    lv_obj_t * label = get_label(dd_obj);
    if(label == NULL) return;
    lv_state_t state_ori = list->state;
    /* Style lookups use the object's current state. It is set directly and put back at the end, so
       the list gets the styles of `state` without a real state change and its redraw. */
    list->state = state;

    int32_t line_space = lv_obj_get_style_text_line_space(list, LV_PART_SELECTED);
    int32_t font_h = lv_font_get_line_height(lv_obj_get_style_text_font(list, LV_PART_SELECTED));
    lv_area_t band;
    band.y1 = label->coords.y1 + (int32_t)id * (font_h + line_space) - line_space / 2;
    band.y2 = band.y1 + font_h + line_space - 1;
    band.x1 = list->coords.x1;
    band.x2 = list->coords.x2;
    lv_draw_rect_dsc_t rect;
    lv_draw_rect_dsc_init(&rect);
    lv_obj_init_draw_rect_dsc(list, LV_PART_SELECTED, &rect);
    lv_draw_rect(layer, &rect, &band);

    lv_draw_label_dsc_t text;
    lv_draw_label_dsc_init(&text);
    lv_obj_init_draw_label_dsc(list, LV_PART_SELECTED, &text);
    /* The same spacing as in the band's position; with another one the text lines would drift away
       from their bands. */
    text.line_space = line_space;
    lv_area_t clip_ori = layer->_clip_area;
    /* The whole options text is drawn at the label's place and clipped to the band, so the
       restyled line lands exactly over the normal one. */
    if(lv_area_intersect(&layer->_clip_area, &clip_ori, &band)) {
        text.text = lv_label_get_text(label);
        lv_draw_label(layer, &text, &label->coords);
    }
    layer->_clip_area = clip_ori;
    list->state = state_ori;
}

static void draw_list(lv_event_t * e)
{
    lv_obj_t * list = lv_event_get_current_target(e);
    lv_obj_t * dd_obj = ((lv_dropdown_list_t *)list)->dropdown;
    lv_dropdown_t * dd = (lv_dropdown_t *)dd_obj;
    lv_layer_t * layer = lv_event_get_layer(e);
    lv_area_t clip_ori = layer->_clip_area;
    /* Limits drawing to the list, since the band of an option that is scrolled out lies beyond its
       edges. */
    if(!lv_area_intersect(&layer->_clip_area, &clip_ori, &list->coords)) {
        layer->_clip_area = clip_ori;
        return;
    }
    if(dd->selected_highlight) {
        /* An option both pressed and selected is drawn once with both states, so that a style for
           the combination applies. */
        if(dd->pr_opt_id == dd->sel_opt_id) {
            draw_option_box(dd_obj, layer, dd->pr_opt_id, LV_STATE_CHECKED | LV_STATE_PRESSED);
        }
        else {
            draw_option_box(dd_obj, layer, dd->pr_opt_id, LV_STATE_PRESSED);
            draw_option_box(dd_obj, layer, dd->sel_opt_id, LV_STATE_CHECKED);
        }
    }
    else {
        draw_option_box(dd_obj, layer, dd->pr_opt_id, LV_STATE_PRESSED);
    }
    layer->_clip_area = clip_ori;
}

static void lv_dropdownlist_event(const lv_obj_class_t * class_p, lv_event_t * e)
{
    LV_UNUSED(class_p);
    lv_event_code_t code = lv_event_get_code(e);
    lv_obj_t * list = lv_event_get_current_target(e);
    lv_dropdown_list_t * l = (lv_dropdown_list_t *)list;
    /* the options are drawn before the border and the scroll bar */
    if(code != LV_EVENT_DRAW_POST) {
        if(lv_obj_event_base(&lv_dropdownlist_class, e) != LV_RESULT_OK) return;
    }
    lv_obj_t * dd_obj = l->dropdown;
    if(dd_obj == NULL) {
        /* Without a drop-down there are no options to mark, but the base class still has to draw
           its part, which was skipped above for this event. */
        if(code == LV_EVENT_DRAW_POST) lv_obj_event_base(&lv_dropdownlist_class, e);
        return;
    }
    lv_dropdown_t * dd = (lv_dropdown_t *)dd_obj;
    lv_indev_t * indev = lv_indev_active();

    if(code == LV_EVENT_PRESSED) {
        if(indev) {
            lv_point_t p;
            lv_indev_get_point(indev, &p);
            /* Only marks the option for drawing; the choice is made on release. */
            dd->pr_opt_id = option_at_y(dd_obj, p.y);
            lv_obj_invalidate(list);
        }
    }
    else if(code == LV_EVENT_RELEASED) {
        /* The release ended a scroll, so the list stays open and the choice is kept. */
        if(indev && lv_indev_get_scroll_obj(indev) != NULL) return;
        if(indev) {
            lv_point_t p;
            lv_indev_get_point(indev, &p);
            /* The option under the release point counts, even if the press began on another one.
               Both ids are set, so the button has no change left to report. */
            dd->sel_opt_id = option_at_y(dd_obj, p.y);
            dd->sel_opt_id_orig = dd->sel_opt_id;
        }
        lv_dropdown_close(dd_obj);
        if(dd->text == NULL) lv_obj_invalidate(dd_obj);
        uint32_t id = dd->sel_opt_id;
        /* Sent last, when the list is closed and the choice stored, and also when the same option
           was chosen again. The parameter points to a local copy that is valid only during the
           event. */
        lv_obj_send_event(dd_obj, LV_EVENT_VALUE_CHANGED, &id);
    }
    else if(code == LV_EVENT_SCROLL_BEGIN) {
        /* The press has turned into a scroll, so the option under it no longer counts as pressed. */
        dd->pr_opt_id = PR_NONE;
        lv_obj_invalidate(list);
    }
    else if(code == LV_EVENT_DRAW_POST) {
        draw_list(e);
        lv_obj_event_base(&lv_dropdownlist_class, e);
    }
}
