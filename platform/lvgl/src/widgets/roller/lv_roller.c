/**
 * @file lv_roller.c
 */
#include "lv_roller_private.h"
#include "../../../lvgl.h"

#include <string.h>

#define MY_CLASS (&lv_roller_class)
/* pixels a press must move before it drags instead of tapping */
#define DRAG_LIMIT 10

static void lv_roller_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_roller_destructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_roller_event(const lv_obj_class_t * class_p, lv_event_t * e);

const lv_obj_class_t lv_roller_class = {
    .constructor_cb = lv_roller_constructor,
    .destructor_cb = lv_roller_destructor,
    .event_cb = lv_roller_event,
    .width_def = LV_SIZE_CONTENT,
    .height_def = LV_DPI_DEF,
    .instance_size = sizeof(lv_roller_t),
    .editable = LV_OBJ_CLASS_EDITABLE_TRUE,
    .group_def = LV_OBJ_CLASS_GROUP_DEF_TRUE,
    .base_class = &lv_obj_class,
    .name = "roller",
};

static uint32_t real_count(const lv_roller_t * roller)
{
    if(roller->option_cnt == 0) return 0;
    return roller->mode == LV_ROLLER_MODE_INFINITE ? roller->option_cnt / LV_ROLLER_INF_PAGES : roller->option_cnt;
}

/* Start of option `id` in the options text (and its length in len). */
static const char * option_text(const lv_roller_t * roller, uint32_t id, uint32_t * len)
{
    const char * s = roller->options;
    for(uint32_t i = 0; i < id && *s; i++) {
        const char * nl = strchr(s, '\n');
        if(nl == NULL) {
            s += strlen(s);
            break;
        }
        s = nl + 1;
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

/* In infinite mode keep the selection on the middle copy. */
static void inf_normalize(lv_roller_t * roller)
{
    if(roller->mode != LV_ROLLER_MODE_INFINITE) return;
    uint32_t real = real_count(roller);
    if(real == 0) return;
    roller->sel_opt_id = roller->sel_opt_id % real + (LV_ROLLER_INF_PAGES / 2) * real;
}

static void lv_roller_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_roller_t * roller = (lv_roller_t *)obj;
    roller->options = NULL;
    roller->option_cnt = 0;
    roller->sel_opt_id = 0;
    roller->sel_opt_id_ori = 0;
    roller->drag_y = 0;
    roller->drag_total = 0;
    roller->mode = LV_ROLLER_MODE_NORMAL;
    roller->moved = 0;
    lv_obj_remove_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_remove_flag(obj, LV_OBJ_FLAG_SCROLL_CHAIN_VER);
    lv_roller_set_options(obj, "Option 1\nOption 2\nOption 3\nOption 4\nOption 5", LV_ROLLER_MODE_NORMAL);
}

static void lv_roller_destructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_roller_t * roller = (lv_roller_t *)obj;
    lv_free(roller->options);
    roller->options = NULL;
}

lv_obj_t * lv_roller_create(lv_obj_t * parent)
{
    lv_obj_t * obj = lv_obj_class_create_obj(MY_CLASS, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

void lv_roller_set_options(lv_obj_t * obj, const char * options, lv_roller_mode_t mode)
{
    lv_roller_t * roller = (lv_roller_t *)obj;
    if(options == NULL) return;
    uint32_t cnt = 1;
    for(const char * p = options; *p; p++) if(*p == '\n') cnt++;
    size_t len = strlen(options);
    uint32_t copies = mode == LV_ROLLER_MODE_INFINITE ? LV_ROLLER_INF_PAGES : 1;
    char * buf = lv_malloc((len + 1) * copies);
    LV_ASSERT_MALLOC(buf);
    if(buf == NULL) return;
    char * w = buf;
    for(uint32_t i = 0; i < copies; i++) {
        memcpy(w, options, len);
        w += len;
        *w++ = (i + 1 < copies) ? '\n' : '\0';
    }
    lv_free(roller->options);
    roller->options = buf;
    roller->mode = mode;
    roller->option_cnt = cnt * copies;
    roller->sel_opt_id = 0;
    inf_normalize(roller);
    roller->sel_opt_id_ori = roller->sel_opt_id;
    lv_obj_refresh_self_size(obj);
    lv_obj_invalidate(obj);
}

void lv_roller_set_selected(lv_obj_t * obj, uint32_t sel_opt, lv_anim_enable_t anim)
{
    LV_UNUSED(anim);
    lv_roller_t * roller = (lv_roller_t *)obj;
    if(roller->option_cnt == 0) return;
    uint32_t real = real_count(roller);
    if(roller->mode == LV_ROLLER_MODE_INFINITE && sel_opt < real) {
        uint32_t page = roller->sel_opt_id / real;
        roller->sel_opt_id = page * real + sel_opt;
    }
    else {
        roller->sel_opt_id = sel_opt < roller->option_cnt ? sel_opt : roller->option_cnt - 1;
    }
    roller->sel_opt_id_ori = roller->sel_opt_id;
    roller->drag_y = 0;
    lv_obj_invalidate(obj);
}

void lv_roller_set_visible_row_count(lv_obj_t * obj, uint32_t row_cnt)
{
    int32_t h = row_height(obj) * (int32_t)row_cnt - lv_obj_get_style_text_line_space(obj, LV_PART_MAIN);
    h += lv_obj_get_style_pad_top(obj, LV_PART_MAIN) + lv_obj_get_style_pad_bottom(obj, LV_PART_MAIN);
    h += 2 * lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    lv_obj_set_height(obj, h);
}

uint32_t lv_roller_get_selected(const lv_obj_t * obj)
{
    const lv_roller_t * roller = (const lv_roller_t *)obj;
    uint32_t real = real_count(roller);
    if(real == 0) return 0;
    return roller->mode == LV_ROLLER_MODE_INFINITE ? roller->sel_opt_id % real : roller->sel_opt_id;
}

void lv_roller_get_selected_str(const lv_obj_t * obj, char * buf, uint32_t buf_size)
{
    const lv_roller_t * roller = (const lv_roller_t *)obj;
    uint32_t len;
    const char * s = option_text(roller, roller->sel_opt_id, &len);
    if(buf_size > 0 && len > buf_size - 1) len = buf_size - 1;
    memcpy(buf, s, len);
    buf[len] = '\0';
}

const char * lv_roller_get_options(const lv_obj_t * obj)
{
    return ((const lv_roller_t *)obj)->options;
}

uint32_t lv_roller_get_option_count(const lv_obj_t * obj)
{
    return real_count((const lv_roller_t *)obj);
}

/* The widest option decides the content width. */
static int32_t content_width(lv_obj_t * obj)
{
    lv_roller_t * roller = (lv_roller_t *)obj;
    const lv_font_t * font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
    int32_t letter_space = lv_obj_get_style_text_letter_space(obj, LV_PART_MAIN);
    int32_t w = 0;
    uint32_t real = real_count(roller);
    for(uint32_t i = 0; i < real; i++) {
        uint32_t len;
        const char * s = option_text(roller, i, &len);
        int32_t ow = lv_text_get_width(s, len, font, letter_space);
        if(ow > w) w = ow;
    }
    return w;
}

static void draw_options(lv_event_t * e, bool selected_part)
{
    lv_obj_t * obj = lv_event_get_current_target(e);
    lv_roller_t * roller = (lv_roller_t *)obj;
    lv_layer_t * layer = lv_event_get_layer(e);
    lv_area_t coords;
    lv_obj_get_content_coords(obj, &coords);
    int32_t row_h = row_height(obj);
    const lv_font_t * font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
    int32_t font_h = lv_font_get_line_height(font);
    int32_t mid_y = coords.y1 + lv_area_get_height(&coords) / 2;

    lv_area_t sel_area;
    sel_area.x1 = coords.x1;
    sel_area.x2 = coords.x2;
    sel_area.y1 = mid_y - font_h / 2 - lv_obj_get_style_text_line_space(obj, LV_PART_MAIN) / 2;
    sel_area.y2 = sel_area.y1 + row_h - 1;

    if(selected_part) {
        lv_draw_rect_dsc_t rect;
        lv_draw_rect_dsc_init(&rect);
        lv_obj_init_draw_rect_dsc(obj, LV_PART_SELECTED, &rect);
        lv_area_t a = sel_area;
        lv_area_t full;
        lv_obj_get_coords(obj, &full);
        a.x1 = full.x1;
        a.x2 = full.x2;
        lv_draw_rect(layer, &rect, &a);
    }

    lv_draw_label_dsc_t label;
    lv_draw_label_dsc_init(&label);
    lv_obj_init_draw_label_dsc(obj, selected_part ? LV_PART_SELECTED : LV_PART_MAIN, &label);
    if(label.align == LV_TEXT_ALIGN_AUTO) label.align = LV_TEXT_ALIGN_CENTER;

    int32_t half_rows = lv_area_get_height(&coords) / (2 * row_h) + 2;
    int32_t shift = roller->drag_y / row_h;
    int32_t center = (int32_t)roller->sel_opt_id - shift;
    for(int32_t i = center - half_rows; i <= center + half_rows; i++) {
        if(i < 0 || i >= (int32_t)roller->option_cnt) continue;
        int32_t y1 = mid_y - font_h / 2 + (i - (int32_t)roller->sel_opt_id) * row_h + roller->drag_y;
        lv_area_t a = {coords.x1, y1, coords.x2, y1 + font_h - 1};
        bool in_sel = a.y1 < sel_area.y2 && a.y2 > sel_area.y1;
        /* main part: every row outside the band; selected part: rows touching it */
        if(selected_part != in_sel) continue;
        uint32_t len;
        const char * s = option_text(roller, (uint32_t)i, &len);
        char tmp[64];
        if(len >= sizeof(tmp)) len = sizeof(tmp) - 1;
        memcpy(tmp, s, len);
        tmp[len] = '\0';
        label.text = tmp;
        label.text_local = 1;
        lv_draw_label(layer, &label, &a);
    }
}

static void select_by_offset(lv_obj_t * obj, int32_t rows)
{
    lv_roller_t * roller = (lv_roller_t *)obj;
    int32_t id = (int32_t)roller->sel_opt_id + rows;
    if(roller->mode == LV_ROLLER_MODE_INFINITE) {
        int32_t total = (int32_t)roller->option_cnt;
        id = ((id % total) + total) % total;
    }
    else {
        if(id < 0) id = 0;
        if(id >= (int32_t)roller->option_cnt) id = (int32_t)roller->option_cnt - 1;
    }
    roller->sel_opt_id = (uint32_t)id;
    inf_normalize(roller);
}

static void lv_roller_event(const lv_obj_class_t * class_p, lv_event_t * e)
{
    LV_UNUSED(class_p);
    lv_result_t res = lv_obj_event_base(MY_CLASS, e);
    if(res != LV_RESULT_OK) return;
    lv_event_code_t code = lv_event_get_code(e);
    lv_obj_t * obj = lv_event_get_current_target(e);
    lv_roller_t * roller = (lv_roller_t *)obj;

    if(code == LV_EVENT_GET_SELF_SIZE) {
        lv_point_t * p = lv_event_get_param(e);
        p->x = content_width(obj);
    }
    else if(code == LV_EVENT_PRESSED) {
        roller->moved = 0;
        roller->drag_y = 0;
        roller->drag_total = 0;
        roller->sel_opt_id_ori = roller->sel_opt_id;
    }
    else if(code == LV_EVENT_PRESSING) {
        lv_indev_t * indev = lv_indev_active();
        if(indev == NULL) return;
        lv_point_t v;
        lv_indev_get_vect(indev, &v);
        roller->drag_total += v.y;
        roller->drag_y += v.y;
        if(LV_ABS(roller->drag_total) > DRAG_LIMIT) roller->moved = 1;
        lv_obj_invalidate(obj);
    }
    else if(code == LV_EVENT_RELEASED || code == LV_EVENT_PRESS_LOST) {
        int32_t row_h = row_height(obj);
        if(roller->moved) {
            /* snap to the row nearest to the middle */
            int32_t rows = roller->drag_y >= 0 ? (roller->drag_y + row_h / 2) / row_h
                                               : -((-roller->drag_y + row_h / 2) / row_h);
            select_by_offset(obj, -rows);
        }
        else if(code == LV_EVENT_RELEASED) {
            /* a tap selects the row under it */
            lv_indev_t * indev = lv_indev_active();
            if(indev) {
                lv_point_t p;
                lv_indev_get_point(indev, &p);
                lv_area_t coords;
                lv_obj_get_content_coords(obj, &coords);
                int32_t dy = p.y - (coords.y1 + lv_area_get_height(&coords) / 2);
                int32_t rows = dy >= 0 ? (dy + row_h / 2) / row_h : -((-dy + row_h / 2) / row_h);
                select_by_offset(obj, rows);
            }
        }
        roller->drag_y = 0;
        roller->moved = 0;
        lv_obj_invalidate(obj);
        uint32_t real = real_count(roller);
        bool changed = real && roller->sel_opt_id % real != roller->sel_opt_id_ori % real;
        roller->sel_opt_id_ori = roller->sel_opt_id;
        if(changed) {
            uint32_t id = lv_roller_get_selected(obj);
            lv_obj_send_event(obj, LV_EVENT_VALUE_CHANGED, &id);
        }
    }
    else if(code == LV_EVENT_DRAW_MAIN) {
        draw_options(e, false);
    }
    else if(code == LV_EVENT_DRAW_POST) {
        draw_options(e, true);
    }
}
