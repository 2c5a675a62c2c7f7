/**
 * @file lv_dropdown.c
 */
#include "lv_dropdown_private.h"
#include "../../../lvgl.h"

#include <string.h>

#define MY_CLASS (&lv_dropdown_class)

static void lv_dropdown_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_dropdown_destructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_dropdown_event(const lv_obj_class_t * class_p, lv_event_t * e);
static void lv_dropdownlist_destructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_dropdownlist_event(const lv_obj_class_t * class_p, lv_event_t * e);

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

const lv_obj_class_t lv_dropdownlist_class = {
    .destructor_cb = lv_dropdownlist_destructor,
    .event_cb = lv_dropdownlist_event,
    .instance_size = sizeof(lv_dropdown_list_t),
    .base_class = &lv_obj_class,
    .name = "dropdown-list",
};

static uint32_t count_options(const char * s)
{
    if(s == NULL || s[0] == '\0') return 0;
    uint32_t n = 1;
    for(; *s; s++) if(*s == '\n') n++;
    return n;
}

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

static int32_t row_height(lv_obj_t * obj)
{
    const lv_font_t * font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
    return lv_font_get_line_height(font) + lv_obj_get_style_text_line_space(obj, LV_PART_MAIN);
}

static void free_options(lv_dropdown_t * dd)
{
    if(!dd->static_txt) lv_free(dd->options);
    dd->options = NULL;
}

static void lv_dropdown_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    dd->list = NULL;
    dd->text = NULL;
    dd->symbol = LV_SYMBOL_DOWN;
    dd->options = NULL;
    dd->option_cnt = 0;
    dd->sel_opt_id = 0;
    dd->pr_opt_id = 0;
    dd->dir = LV_DIR_BOTTOM;
    dd->static_txt = 0;
    dd->selected_highlight = 1;
    lv_obj_add_flag(obj, LV_OBJ_FLAG_SCROLL_ON_FOCUS);
    lv_obj_remove_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
    lv_dropdown_set_options_static(obj, "Option 1\nOption 2\nOption 3");
}

static void lv_dropdown_destructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    if(dd->list) {
        lv_dropdown_list_t * list = (lv_dropdown_list_t *)dd->list;
        list->dropdown = NULL;
        lv_obj_delete(dd->list);
        dd->list = NULL;
    }
    free_options(dd);
}

lv_obj_t * lv_dropdown_create(lv_obj_t * parent)
{
    lv_obj_t * obj = lv_obj_class_create_obj(MY_CLASS, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

static void options_changed(lv_obj_t * obj)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    dd->option_cnt = count_options(dd->options);
    dd->sel_opt_id = 0;
    dd->pr_opt_id = 0;
    if(dd->list) {
        lv_dropdown_close(obj);
    }
    lv_obj_refresh_self_size(obj);
    lv_obj_invalidate(obj);
}

void lv_dropdown_set_text(lv_obj_t * obj, const char * txt)
{
    ((lv_dropdown_t *)obj)->text = txt;
    lv_obj_invalidate(obj);
}

void lv_dropdown_set_options(lv_obj_t * obj, const char * options)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    if(options == NULL) return;
    char * copy = lv_strdup(options);
    LV_ASSERT_MALLOC(copy);
    if(copy == NULL) return;
    free_options(dd);
    dd->options = copy;
    dd->static_txt = 0;
    options_changed(obj);
}

void lv_dropdown_set_options_static(lv_obj_t * obj, const char * options)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    if(options == NULL) return;
    free_options(dd);
    dd->options = (char *)options;
    dd->static_txt = 1;
    options_changed(obj);
}

void lv_dropdown_add_option(lv_obj_t * obj, const char * option, uint32_t pos)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    const char * old = dd->options ? dd->options : "";
    size_t old_len = strlen(old);
    size_t add_len = strlen(option);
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
            at = (size_t)(option_at(old, pos, &len) - old);
        }
        memcpy(buf, old, at);
        size_t w = at;
        if(pos == cnt) buf[w++] = '\n';
        memcpy(buf + w, option, add_len);
        w += add_len;
        if(pos != cnt) buf[w++] = '\n';
        memcpy(buf + w, old + at, old_len - at + 1);
    }
    uint32_t sel = dd->sel_opt_id;
    free_options(dd);
    dd->options = buf;
    dd->static_txt = 0;
    dd->option_cnt = count_options(buf);
    dd->sel_opt_id = (cnt && pos <= sel) ? sel + 1 : sel;
    lv_obj_refresh_self_size(obj);
    lv_obj_invalidate(obj);
}

void lv_dropdown_clear_options(lv_obj_t * obj)
{
    lv_dropdown_set_options_static(obj, "");
}

void lv_dropdown_set_selected(lv_obj_t * obj, uint32_t sel_opt)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    if(dd->option_cnt == 0) return;
    dd->sel_opt_id = sel_opt < dd->option_cnt ? sel_opt : dd->option_cnt - 1;
    dd->pr_opt_id = dd->sel_opt_id;
    if(dd->list) lv_obj_invalidate(dd->list);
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
    if(buf_size > 0 && len > buf_size - 1) len = buf_size - 1;
    memcpy(buf, s, len);
    buf[len] = '\0';
}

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

bool lv_dropdown_is_open(lv_obj_t * obj)
{
    return ((lv_dropdown_t *)obj)->list != NULL;
}

void lv_dropdown_open(lv_obj_t * obj)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    if(dd->list || dd->option_cnt == 0) return;
    lv_obj_t * list = lv_obj_class_create_obj(&lv_dropdownlist_class, lv_layer_top());
    lv_obj_class_init_obj(list);
    ((lv_dropdown_list_t *)list)->dropdown = obj;
    dd->list = list;
    dd->pr_opt_id = dd->sel_opt_id;

    /* the list uses the drop-down's font */
    lv_obj_set_style_text_font(list, lv_obj_get_style_text_font(obj, LV_PART_MAIN), 0);
    lv_obj_t * label = lv_label_create(list);
    lv_label_set_text_static(label, dd->options);
    lv_obj_remove_flag(label, LV_OBJ_FLAG_CLICKABLE);
    lv_obj_add_flag(list, LV_OBJ_FLAG_CLICKABLE);
    lv_obj_set_scroll_dir(list, LV_DIR_VER);

    lv_area_t c;
    lv_obj_get_coords(obj, &c);
    lv_obj_t * top = lv_layer_top();
    int32_t scr_h = lv_obj_get_height(top);
    int32_t rows_h = row_height(list) * (int32_t)dd->option_cnt +
                     lv_obj_get_style_pad_top(list, LV_PART_MAIN) + lv_obj_get_style_pad_bottom(list, LV_PART_MAIN) +
                     2 * lv_obj_get_style_border_width(list, LV_PART_MAIN);
    int32_t below = scr_h - c.y2 - 1;
    int32_t above = c.y1;
    bool down = dd->dir != LV_DIR_TOP && (below >= rows_h || below >= above);
    int32_t room = down ? below : above;
    int32_t h = rows_h < room ? rows_h : room;
    if(h < row_height(list) * 3) h = LV_MIN(rows_h, row_height(list) * 3);
    lv_obj_set_size(list, lv_area_get_width(&c), h);
    lv_obj_set_pos(list, c.x1, down ? c.y2 + 1 : c.y1 - h);
    lv_obj_update_layout(list);

    /* scroll the selected option into view */
    int32_t sel_y = row_height(list) * (int32_t)dd->sel_opt_id;
    int32_t view_h = lv_obj_get_content_height(list);
    if(sel_y + row_height(list) > view_h) lv_obj_scroll_to_y(list, sel_y - view_h / 2, LV_ANIM_OFF);
    lv_obj_send_event(obj, LV_EVENT_READY, NULL);
}

void lv_dropdown_close(lv_obj_t * obj)
{
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    if(dd->list == NULL) return;
    lv_obj_t * list = dd->list;
    dd->list = NULL;
    ((lv_dropdown_list_t *)list)->dropdown = NULL;
    lv_obj_delete_async(list);
    lv_obj_invalidate(obj);
    lv_obj_send_event(obj, LV_EVENT_CANCEL, NULL);
}

static void draw_main(lv_event_t * e)
{
    lv_obj_t * obj = lv_event_get_current_target(e);
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;
    lv_layer_t * layer = lv_event_get_layer(e);
    lv_area_t c;
    lv_obj_get_content_coords(obj, &c);

    lv_draw_label_dsc_t d;
    lv_draw_label_dsc_init(&d);
    lv_obj_init_draw_label_dsc(obj, LV_PART_MAIN, &d);

    /* the arrow symbol at the right */
    int32_t sym_w = 0;
    if(dd->symbol && lv_image_src_get_type(dd->symbol) == LV_IMAGE_SRC_SYMBOL) {
        lv_point_t s;
        lv_text_get_size(&s, dd->symbol, d.font, d.letter_space, d.line_space, LV_COORD_MAX, d.flag);
        lv_area_t a = {c.x2 - s.x + 1, c.y1 + (lv_area_get_height(&c) - s.y) / 2, c.x2, 0};
        a.y2 = a.y1 + s.y - 1;
        d.text = dd->symbol;
        lv_draw_label(layer, &d, &a);
        sym_w = s.x + lv_obj_get_style_pad_column(obj, LV_PART_MAIN);
        lv_draw_label_dsc_init(&d);
        lv_obj_init_draw_label_dsc(obj, LV_PART_MAIN, &d);
    }

    char buf[64];
    const char * txt = dd->text;
    if(txt == NULL) {
        lv_dropdown_get_selected_str(obj, buf, sizeof(buf));
        txt = buf;
        d.text_local = 1;
    }
    lv_point_t s;
    lv_text_get_size(&s, txt, d.font, d.letter_space, d.line_space, LV_COORD_MAX, d.flag);
    lv_area_t a = {c.x1, c.y1 + (lv_area_get_height(&c) - s.y) / 2, c.x2 - sym_w, 0};
    a.y2 = a.y1 + s.y - 1;
    d.text = txt;
    lv_draw_label(layer, &d, &a);
}

static void lv_dropdown_event(const lv_obj_class_t * class_p, lv_event_t * e)
{
    LV_UNUSED(class_p);
    lv_result_t res = lv_obj_event_base(MY_CLASS, e);
    if(res != LV_RESULT_OK) return;
    lv_event_code_t code = lv_event_get_code(e);
    lv_obj_t * obj = lv_event_get_current_target(e);
    lv_dropdown_t * dd = (lv_dropdown_t *)obj;

    if(code == LV_EVENT_CLICKED) {
        if(dd->list) lv_dropdown_close(obj);
        else lv_dropdown_open(obj);
    }
    else if(code == LV_EVENT_GET_SELF_SIZE) {
        lv_point_t * p = lv_event_get_param(e);
        const lv_font_t * font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
        p->y = lv_font_get_line_height(font);
    }
    else if(code == LV_EVENT_DRAW_MAIN) {
        draw_main(e);
    }
}

static void lv_dropdownlist_destructor(const lv_obj_class_t * class_p, lv_obj_t * list)
{
    LV_UNUSED(class_p);
    lv_dropdown_list_t * l = (lv_dropdown_list_t *)list;
    if(l->dropdown) ((lv_dropdown_t *)l->dropdown)->list = NULL;
    l->dropdown = NULL;
}

/* The option under the pointer, or -1. */
static int32_t option_at_point(lv_obj_t * list)
{
    lv_dropdown_list_t * l = (lv_dropdown_list_t *)list;
    lv_indev_t * indev = lv_indev_active();
    if(indev == NULL || l->dropdown == NULL) return -1;
    lv_point_t p;
    lv_indev_get_point(indev, &p);
    lv_obj_t * label = lv_obj_get_child(list, 0);
    if(label == NULL) return -1;
    lv_area_t a;
    lv_obj_get_coords(label, &a);
    int32_t id = (p.y - a.y1) / row_height(list);
    lv_dropdown_t * dd = (lv_dropdown_t *)l->dropdown;
    if(p.y < a.y1 || id >= (int32_t)dd->option_cnt) return -1;
    return id;
}

static void lv_dropdownlist_event(const lv_obj_class_t * class_p, lv_event_t * e)
{
    LV_UNUSED(class_p);
    lv_result_t res = lv_obj_event_base(&lv_dropdownlist_class, e);
    if(res != LV_RESULT_OK) return;
    lv_event_code_t code = lv_event_get_code(e);
    lv_obj_t * list = lv_event_get_current_target(e);
    lv_dropdown_list_t * l = (lv_dropdown_list_t *)list;
    lv_obj_t * dd_obj = l->dropdown;
    if(dd_obj == NULL) return;
    lv_dropdown_t * dd = (lv_dropdown_t *)dd_obj;

    if(code == LV_EVENT_PRESSED) {
        int32_t id = option_at_point(list);
        if(id >= 0) {
            dd->pr_opt_id = (uint32_t)id;
            lv_obj_invalidate(list);
        }
    }
    else if(code == LV_EVENT_RELEASED) {
        lv_indev_t * indev = lv_indev_active();
        if(indev && lv_indev_get_scroll_obj(indev) != NULL) return; /* a scroll, not a choice */
        int32_t id = option_at_point(list);
        if(id < 0) return;
        uint32_t old = dd->sel_opt_id;
        dd->sel_opt_id = (uint32_t)id;
        lv_dropdown_close(dd_obj);
        if(old != dd->sel_opt_id) {
            uint32_t sel = dd->sel_opt_id;
            lv_obj_send_event(dd_obj, LV_EVENT_VALUE_CHANGED, &sel);
        }
    }
    else if(code == LV_EVENT_DRAW_MAIN && dd->selected_highlight) {
        lv_obj_t * label = lv_obj_get_child(list, 0);
        if(label == NULL) return;
        lv_area_t a;
        lv_obj_get_coords(label, &a);
        lv_area_t c;
        lv_obj_get_coords(list, &c);
        int32_t rh = row_height(list);
        int32_t ls = lv_obj_get_style_text_line_space(list, LV_PART_MAIN);
        lv_area_t r = {c.x1, a.y1 + rh * (int32_t)dd->sel_opt_id - ls / 2, c.x2, 0};
        r.y2 = r.y1 + rh - 1;
        lv_draw_rect_dsc_t d;
        lv_draw_rect_dsc_init(&d);
        lv_obj_init_draw_rect_dsc(list, LV_PART_SELECTED, &d);
        if(d.bg_opa <= LV_OPA_MIN) {
            d.bg_color = lv_palette_main(LV_PALETTE_BLUE);
            d.bg_opa = LV_OPA_COVER;
        }
        lv_draw_rect(lv_event_get_layer(e), &d, &r);
    }
}
