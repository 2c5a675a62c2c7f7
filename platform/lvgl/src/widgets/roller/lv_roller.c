/**
 * @file lv_roller.c
 */
#include "lv_roller_private.h"
#include "../../indev/lv_indev_scroll.h"
#include "../../../lvgl.h"
#include "../../misc/lv_area_private.h"

#include <string.h>

#define MY_CLASS (&lv_roller_class)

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

/* Options in one copy: 45 entries in 9 copies give 5. Callers divide by the result, so they have
   to deal with 0 first. */
static uint32_t real_count(const lv_roller_t * roller)
{
    if(roller->option_cnt == 0) return 0;
    return roller->mode == LV_ROLLER_MODE_INFINITE ? roller->option_cnt / roller->inf_page_cnt : roller->option_cnt;
}

/* Start of option `id` in the options text (and its length in len). */
static const char * option_text(const lv_roller_t * roller, uint32_t id, uint32_t * len)
{
    const char * s = roller->options;
    /* Walks from the start of the text, one newline per option. An id past the end stops at the
       terminator and yields length 0. */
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

/* Distance between the tops of two neighbouring rows. It must equal the step used in
   get_text_area, or the text would jump when a drag snaps. */
static int32_t row_height(lv_obj_t * obj)
{
    const lv_font_t * font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
    return lv_font_get_line_height(font) + lv_obj_get_style_text_line_space(obj, LV_PART_MAIN);
}

/* In infinite mode keep the selection on the middle copy, the options shown
 * in its place. */
static void inf_normalize(lv_roller_t * roller)
{
    if(roller->mode != LV_ROLLER_MODE_INFINITE) return;
    uint32_t real = real_count(roller);
    if(real == 0) return;
    uint32_t middle = (roller->inf_page_cnt / 2) * real;
    roller->sel_opt_id = roller->sel_opt_id % real + middle;
    roller->drag_y = 0;
}

static void offset_anim_cb(void * var, int32_t v);
static void offset_anim_completed_cb(lv_anim_t * a);

/* Top of the options' text relative to the content area's top when the
 * selected option stands in the middle. */
static int32_t rest_y(lv_obj_t * obj)
{
    const lv_roller_t * roller = (const lv_roller_t *)obj;
    const lv_font_t * font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
    int32_t font_h = lv_font_get_line_height(font);
    int32_t mid_y1 = lv_obj_get_content_height(obj) / 2 - font_h / 2;
    return mid_y1 - (int32_t)roller->sel_opt_id * row_height(obj);
}

/* Bring the selected option to the middle: at once, or moving there from
 * where the options are now over the style's animation time, easing out. */
static void refr_position(lv_obj_t * obj, lv_anim_enable_t anim)
{
    lv_roller_t * roller = (lv_roller_t *)obj;
    uint32_t time = lv_obj_get_style_anim_duration(obj, LV_PART_MAIN);
    lv_anim_delete(obj, offset_anim_cb);
    if(anim == LV_ANIM_OFF || time == 0) {
        roller->drag_y = 0;
        inf_normalize(roller);
    }
    else if(roller->drag_y != 0) {
        lv_anim_t a;
        lv_anim_init(&a);
        lv_anim_set_var(&a, obj);
        lv_anim_set_exec_cb(&a, offset_anim_cb);
        lv_anim_set_values(&a, roller->drag_y, 0);
        lv_anim_set_duration(&a, time);
        lv_anim_set_completed_cb(&a, offset_anim_completed_cb);
        lv_anim_set_path_cb(&a, lv_anim_path_ease_out);
        lv_anim_start(&a);
    }
    else {
        inf_normalize(roller);
    }
    lv_obj_invalidate(obj);
}

static void offset_anim_cb(void * var, int32_t v)
{
    ((lv_roller_t *)var)->drag_y = v;
    lv_obj_invalidate((lv_obj_t *)var);
}

static void offset_anim_completed_cb(lv_anim_t * a)
{
    inf_normalize((lv_roller_t *)a->var);
    lv_obj_invalidate((lv_obj_t *)a->var);
}

static void lv_roller_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_roller_t * roller = (lv_roller_t *)obj;
    roller->options = NULL;
    roller->option_cnt = 0;
    roller->sel_opt_id = 0;
    roller->drag_y = 0;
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
    uint32_t copies = 1;
    if(mode == LV_ROLLER_MODE_INFINITE) {
        /* enough copies for about 1000 px of options, an odd number from 3 to 15 */
        const lv_font_t * font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
        int32_t normal_h = (int32_t)cnt * (lv_font_get_line_height(font) +
                                           lv_obj_get_style_text_letter_space(obj, LV_PART_MAIN));
        copies = (uint32_t)LV_CLAMP(3, normal_h > 0 ? 1000 / normal_h : 15, 15);
        if(!(copies & 1)) copies++;
    }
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
    roller->inf_page_cnt = copies;
    roller->sel_opt_id = 0;
    lv_obj_refresh_self_size(obj);
    refr_position(obj, LV_ANIM_OFF);
}

/* In infinite mode an index of the options (below their count) is taken on
 * the copy shown, or on the next or previous copy when that is fewer rows
 * away: from the last option to the first goes one row on. The options keep
 * where they are and move from there. */
void lv_roller_set_selected(lv_obj_t * obj, uint32_t sel_opt, lv_anim_enable_t anim)
{
    lv_roller_t * roller = (lv_roller_t *)obj;
    if(roller->option_cnt == 0) return;
    uint32_t real = real_count(roller);
    if(roller->mode == LV_ROLLER_MODE_INFINITE && sel_opt < real) {
        /* The same option on the copy shown, moved one copy on or back
         * when it lies more than half the options away. */
        int32_t shown = (int32_t)roller->sel_opt_id;
        int32_t target = shown - shown % (int32_t)real + (int32_t)sel_opt;
        int32_t half = (int32_t)real / 2;
        if(target - shown > half) target -= (int32_t)real;
        else if(shown - target > half) target += (int32_t)real;
        sel_opt = (uint32_t)target;
    }
    int32_t y_before = rest_y(obj) + roller->drag_y;
    roller->sel_opt_id = sel_opt < roller->option_cnt ? sel_opt : roller->option_cnt - 1;
    roller->drag_y = y_before - rest_y(obj);
    refr_position(obj, anim);
}

/* Uses the styles of the moment, so call it again after changing the font or line space. Three
   rows of 20 px with 10 px spacing and a 2 px border give 3 * 30 + 4 = 94. */
void lv_roller_set_visible_row_count(lv_obj_t * obj, uint32_t row_cnt)
{
    /* rows of text and line spacing; the paddings are not counted, so the outer rows are cut */
    int32_t h = row_height(obj) * (int32_t)row_cnt + 2 * lv_obj_get_style_border_width(obj, LV_PART_MAIN);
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
    /* Leaves room for the terminator: a buf_size of 4 cuts "Option 1" to "Opt". With 0 nothing is
       cut, so buf must hold the whole option and its terminator. */
    if(buf_size > 0 && len > buf_size - 1) len = buf_size - 1;
    memcpy(buf, s, len);
    buf[len] = '\0';
}

/* The roller keeps ownership; the pointer is valid until the options are set again or the object
   is deleted. */
const char * lv_roller_get_options(const lv_obj_t * obj)
{
    return ((const lv_roller_t *)obj)->options;
}

uint32_t lv_roller_get_option_count(const lv_obj_t * obj)
{
    return real_count((const lv_roller_t *)obj);
}

/* The widest option in a font: the width of the options' text. */
static int32_t text_width(lv_obj_t * obj, lv_part_t part)
{
    lv_roller_t * roller = (lv_roller_t *)obj;
    const lv_font_t * font = lv_obj_get_style_text_font(obj, part);
    int32_t letter_space = lv_obj_get_style_text_letter_space(obj, part);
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

/* The band of the selected option across the middle of the roller. */
static void get_sel_area(lv_obj_t * obj, lv_area_t * a)
{
    int32_t main_h = lv_font_get_line_height(lv_obj_get_style_text_font(obj, LV_PART_MAIN));
    int32_t sel_h = lv_font_get_line_height(lv_obj_get_style_text_font(obj, LV_PART_SELECTED));
    /* One average row with its spacing. Fonts of 20 and 30 px with 10 px spacing give d = 35, and
       in a roller 135 px high the band starts at 67 - 17 = 50. */
    int32_t d = (sel_h + main_h) / 2 + lv_obj_get_style_text_line_space(obj, LV_PART_MAIN);
    lv_obj_get_coords(obj, a);
    a->y1 = a->y1 + lv_obj_get_height(obj) / 2 - d / 2;
    a->y2 = a->y1 + d;
}

/* The options are laid out as one text block (a label) that moves up and down:
 * its top and left edge and its size. */
static void get_text_area(lv_obj_t * obj, lv_area_t * a)
{
    lv_roller_t * roller = (lv_roller_t *)obj;
    lv_area_t content;
    lv_obj_get_content_coords(obj, &content);
    const lv_font_t * font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
    int32_t font_h = lv_font_get_line_height(font);
    int32_t line_space = lv_obj_get_style_text_line_space(obj, LV_PART_MAIN);
    int32_t w = text_width(obj, LV_PART_MAIN);
    int32_t n = (int32_t)roller->option_cnt;
    int32_t h = n * font_h + (n > 0 ? n - 1 : 0) * line_space;
    a->x1 = content.x1 + (lv_area_get_width(&content) - w) / 2;
    a->y1 = content.y1 + rest_y(obj) + roller->drag_y;
    a->x2 = a->x1 + w - 1;
    a->y2 = a->y1 + h - 1;
}

/* Draw the lines of the options' text in `part`'s font, the first line's top
 * at y1, each centred in [x1, x2]; only what `clip` shows. */
static void draw_lines(lv_obj_t * obj, lv_layer_t * layer, lv_part_t part, int32_t x1, int32_t x2, int32_t y1,
                       const lv_area_t * clip)
{
    lv_roller_t * roller = (lv_roller_t *)obj;
    /* The layer's clip is narrowed for these lines and must be restored on both ways out, or later
       drawing on the layer would be cut. */
    lv_area_t clip_ori = layer->_clip_area;
    if(!lv_area_intersect(&layer->_clip_area, &clip_ori, clip)) {
        layer->_clip_area = clip_ori;
        return;
    }
    lv_draw_label_dsc_t label;
    lv_draw_label_dsc_init(&label);
    lv_obj_init_draw_label_dsc(obj, part, &label);
    label.flag = (lv_text_flag_t)(label.flag | LV_TEXT_FLAG_EXPAND);
    int32_t font_h = lv_font_get_line_height(label.font);
    int32_t unit = font_h + lv_obj_get_style_text_line_space(obj, LV_PART_MAIN);
    /* Skips rows out of sight, which matters with many copies. The division truncates toward zero,
       so a spare row is taken at both ends before the limits below. */
    int32_t first = (layer->_clip_area.y1 - y1) / unit - 1;
    int32_t last = (layer->_clip_area.y2 - y1) / unit + 1;
    if(first < 0) first = 0;
    if(last >= (int32_t)roller->option_cnt) last = (int32_t)roller->option_cnt - 1;
    for(int32_t i = first; i <= last; i++) {
        lv_area_t a = {x1, y1 + i * unit, x2, y1 + i * unit + font_h - 1};
        uint32_t len;
        const char * s = option_text(roller, (uint32_t)i, &len);
        char tmp[64];
        if(len >= sizeof(tmp)) len = sizeof(tmp) - 1;
        memcpy(tmp, s, len);
        tmp[len] = '\0';
        label.text = tmp;
        /* tmp is reused by the next row and drawing may happen later, so the label has to keep its
           own copy of the text. */
        label.text_local = 1;
        lv_draw_label(layer, &label, &a);
    }
    layer->_clip_area = clip_ori;
}

/* Main part: the selected band and the options above and below it. */
static void draw_main(lv_event_t * e)
{
    lv_obj_t * obj = lv_event_get_current_target(e);
    lv_layer_t * layer = lv_event_get_layer(e);
    lv_area_t sel_area;
    get_sel_area(obj, &sel_area);
    lv_draw_rect_dsc_t rect;
    lv_draw_rect_dsc_init(&rect);
    lv_obj_init_draw_rect_dsc(obj, LV_PART_SELECTED, &rect);
    /* The band is drawn first; the main text is then clipped to the space above and below it,
       which leaves the middle to draw_selected. */
    lv_draw_rect(layer, &rect, &sel_area);

    lv_area_t text;
    get_text_area(obj, &text);
    lv_area_t clip = obj->coords;
    clip.y2 = sel_area.y1;
    draw_lines(obj, layer, LV_PART_MAIN, text.x1, text.x2, text.y1, &clip);
    clip = obj->coords;
    clip.y1 = sel_area.y2;
    draw_lines(obj, layer, LV_PART_MAIN, text.x1, text.x2, text.y1, &clip);
}

/* Selected part: the options in the band again, in the selected style, moved
 * in proportion with the main text (the fonts may differ in size). */
static void draw_selected(lv_event_t * e)
{
    lv_obj_t * obj = lv_event_get_current_target(e);
    lv_roller_t * roller = (lv_roller_t *)obj;
    lv_layer_t * layer = lv_event_get_layer(e);
    lv_area_t sel_area;
    get_sel_area(obj, &sel_area);
    lv_area_t text;
    get_text_area(obj, &text);

    const lv_font_t * main_font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
    const lv_font_t * sel_font = lv_obj_get_style_text_font(obj, LV_PART_SELECTED);
    int32_t line_space = lv_obj_get_style_text_line_space(obj, LV_PART_MAIN);
    int32_t n = (int32_t)roller->option_cnt;
    int32_t sel_text_h = n * lv_font_get_line_height(sel_font) + (n > 0 ? n - 1 : 0) * line_space;
    int32_t roller_h = lv_obj_get_height(obj);
    int32_t prop = (text.y1 + main_font->line_height / 2) - (roller_h / 2 + obj->coords.y1);
    int32_t remain_h = lv_area_get_height(&text) - main_font->line_height;
    /* Turns the distance into a fraction of the main text's full travel, in units of 1 / 16384. A
       single option has no travel, so the division is skipped. */
    if(remain_h > 0) prop = prop * (1 << 14) / remain_h;
    int32_t corr = sel_font->line_height;
    int32_t y1 = roller_h / 2 + obj->coords.y1 + (((sel_text_h - corr) * prop) >> 14) - corr / 2;

    int32_t bw = lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    int32_t x1 = obj->coords.x1 + lv_obj_get_style_pad_left(obj, LV_PART_MAIN) + bw;
    int32_t x2 = obj->coords.x2 - lv_obj_get_style_pad_right(obj, LV_PART_MAIN) - bw;
    draw_lines(obj, layer, LV_PART_SELECTED, x1, x2, y1, &sel_area);
}

/* The option a released press picks. A press that did not move the options
 * picks the line of the options' text under it: each line owns its own rows
 * and the line space above them. A drag picks the option whose line holds the
 * roller's middle once the options have run on by the throw of the finger. */
static uint32_t released_option(lv_obj_t * obj, lv_indev_t * indev)
{
    lv_roller_t * roller = (lv_roller_t *)obj;
    const lv_font_t * font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
    int32_t font_h = lv_font_get_line_height(font);
    int32_t unit = row_height(obj);
    lv_area_t content;
    lv_obj_get_content_coords(obj, &content);
    int32_t text_y1 = content.y1 + rest_y(obj) + roller->drag_y;
    int32_t last = (int32_t)roller->option_cnt - 1;
    int32_t id;
    if(!roller->moved) {
        lv_point_t p;
        lv_indev_get_point(indev, &p);
        int32_t y = p.y - text_y1;
        id = y <= font_h ? 0 : (y - font_h + unit - 1) / unit;
    }
    else {
        int32_t mid = obj->coords.y1 + (obj->coords.y2 - obj->coords.y1) / 2;
        id = (mid - (text_y1 + lv_indev_scroll_throw_predict(indev, LV_DIR_VER))) / unit;
        if(id < 0) id = 0;
    }
    return (uint32_t)(id > last ? last : id);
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
        p->x = text_width(obj, LV_PART_SELECTED);
    }
    else if(code == LV_EVENT_SIZE_CHANGED) {
        /* a new size stops a move: the selected option stands in the new middle */
        refr_position(obj, LV_ANIM_OFF);
    }
    else if(code == LV_EVENT_PRESSED) {
        if(roller->option_cnt <= 1) return;
        /* the options stop where they are */
        roller->moved = 0;
        lv_anim_delete(obj, offset_anim_cb);
    }
    else if(code == LV_EVENT_PRESSING) {
        if(roller->option_cnt <= 1) return;
        lv_indev_t * indev = lv_indev_active();
        if(indev == NULL) return;
        lv_point_t v;
        lv_indev_get_vect(indev, &v);
        if(v.y) {
            roller->drag_y += v.y;
            roller->moved = 1;
            lv_obj_invalidate(obj);
        }
    }
    else if(code == LV_EVENT_RELEASED || code == LV_EVENT_PRESS_LOST) {
        if(roller->option_cnt <= 1) return;
        lv_indev_t * indev = lv_indev_active();
        if(indev && (lv_indev_get_type(indev) == LV_INDEV_TYPE_POINTER ||
                     lv_indev_get_type(indev) == LV_INDEV_TYPE_BUTTON)) {
            lv_roller_set_selected(obj, released_option(obj, indev), LV_ANIM_ON);
        }
        roller->moved = 0;
        /* told at every release, whether the selection changed or not */
        uint32_t id = roller->sel_opt_id;
        lv_obj_send_event(obj, LV_EVENT_VALUE_CHANGED, &id);
    }
    else if(code == LV_EVENT_DRAW_MAIN) {
        draw_main(e);
    }
    else if(code == LV_EVENT_DRAW_POST) {
        draw_selected(e);
    }
}
