/**
 * @file lv_buttonmatrix.c
 */
#include "lv_buttonmatrix_private.h"
#include "../../../lvgl.h"

#include <string.h>

/* Draws and handles a whole grid of buttons as one object. A button's id is its position in the
   text map with the row breaks left out, and it indexes both the areas and the control flags.
   Changes of map, width, size or style lead to update_areas, and drawing and hit tests then read
   the stored areas. Press events pick the selected button, which release, repeat and drawing look
   up again; the result goes out as VALUE_CHANGED with the id as parameter. */
#define LV_BUTTONMATRIX_WIDTH_MASK 0x000F /* the relative width in the control bits */
#define MY_CLASS (&lv_buttonmatrix_class)

static void lv_buttonmatrix_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_buttonmatrix_destructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_buttonmatrix_event(const lv_obj_class_t * class_p, lv_event_t * e);

static const char * const default_map[] = {"Btn1", "Btn2", "Btn3", "\n", "Btn4", "Btn5", ""};

const lv_obj_class_t lv_buttonmatrix_class = {
    .constructor_cb = lv_buttonmatrix_constructor,
    .destructor_cb = lv_buttonmatrix_destructor,
    .event_cb = lv_buttonmatrix_event,
    .width_def = LV_DPI_DEF * 2,
    .height_def = LV_DPI_DEF,
    .instance_size = sizeof(lv_buttonmatrix_t),
    .editable = LV_OBJ_CLASS_EDITABLE_TRUE,
    .group_def = LV_OBJ_CLASS_GROUP_DEF_TRUE,
    .base_class = &lv_obj_class,
    .name = "buttonmatrix",
};

static bool is_row_break(const char * txt)
{
    return txt[0] == '\n' && txt[1] == '\0';
}

static bool is_end(const char * txt)
{
    return txt[0] == '\0';
}

/* An unset width of 0 counts as 1, so buttons with cleared flags share a row evenly. */
static uint32_t button_width_units(lv_buttonmatrix_ctrl_t ctrl)
{
    uint32_t w = ctrl & LV_BUTTONMATRIX_WIDTH_MASK;
    return w ? w : 1;
}

static bool button_is_inactive(lv_buttonmatrix_ctrl_t ctrl)
{
    return (ctrl & (LV_BUTTONMATRIX_CTRL_DISABLED | LV_BUTTONMATRIX_CTRL_HIDDEN)) != 0;
}

/* Lay the buttons out in the content area: rows of equal height, buttons
 * sharing a row's width by their width units. */
static void update_areas(lv_obj_t * obj)
{
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    if(btnm->btn_cnt == 0 || btnm->map_p == NULL) return;

    int32_t bw = lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    int32_t pleft = lv_obj_get_style_pad_left(obj, LV_PART_MAIN) + bw;
    int32_t ptop = lv_obj_get_style_pad_top(obj, LV_PART_MAIN) + bw;
    int32_t prow = lv_obj_get_style_pad_row(obj, LV_PART_MAIN);
    int32_t pcol = lv_obj_get_style_pad_column(obj, LV_PART_MAIN);
    int32_t max_w = lv_obj_get_content_width(obj);
    int32_t max_h = lv_obj_get_content_height(obj);
    /* The gaps come off first, so only the remaining height is split; set_map counts at least one
       row, so the divisor below is not zero. */
    int32_t max_h_no_gap = max_h - prow * ((int32_t)btnm->row_cnt - 1);

    const char * const * map = btnm->map_p;
    uint32_t btn = 0;
    uint32_t row = 0;
    uint32_t m = 0;
    while(1) {
        /* one row: from m up to the next break or the end */
        uint32_t first_btn = btn;
        uint32_t units = 0;
        uint32_t cnt = 0;
        uint32_t k = m;
        /* Hidden buttons are counted too, so hiding one leaves a hole and does not move its
           neighbours. */
        while(!is_row_break(map[k]) && !is_end(map[k])) {
            units += button_width_units(btnm->ctrl_bits[first_btn + cnt]);
            cnt++;
            k++;
        }
        /* Both edges are derived from the total height, so rounding does not add up: 100 pixels in
           three rows without gaps give 0 to 32, 33 to 65 and 66 to 99, relative to ptop. */
        int32_t y1 = ptop + (max_h_no_gap * (int32_t)row) / (int32_t)btnm->row_cnt + (int32_t)row * prow;
        int32_t y2 = ptop + (max_h_no_gap * ((int32_t)row + 1)) / (int32_t)btnm->row_cnt + (int32_t)row * prow - 1;
        /* An empty row, made by two breaks in sequence, takes its height but places no button. */
        int32_t max_w_no_gap = LV_MAX(max_w - pcol * ((int32_t)cnt - 1), 0);
        uint32_t unit_acc = 0;
        for(uint32_t i = 0; i < cnt; i++) {
            uint32_t u = button_width_units(btnm->ctrl_bits[first_btn + i]);
            /* With 206 pixels, gaps of 3 and widths 1, 2 and 1, the remaining 200 pixels make 4
               units: 0 to 49, 53 to 152 and 156 to 205, relative to pleft. */
            int32_t x1 = pleft + (max_w_no_gap * (int32_t)unit_acc) / (int32_t)(units ? units : 1) + (int32_t)i * pcol;
            int32_t x2 = pleft + (max_w_no_gap * (int32_t)(unit_acc + u)) / (int32_t)(units ? units : 1) +
                         (int32_t)i * pcol - 1;
            lv_area_set(&btnm->button_areas[first_btn + i], x1, y1, x2, y2);
            unit_acc += u;
        }
        btn += cnt;
        row++;
        if(is_end(map[k])) break;
        m = k + 1; /* skip the break */
    }
    lv_obj_invalidate(obj);
}

/* The stored areas count from the object's outer corner, as border and padding are already in
   them, so adding the object's position is enough and moving the object needs no new layout. The
   id is not checked here and must be below btn_cnt. */
static void get_abs_area(lv_obj_t * obj, uint32_t btn_id, lv_area_t * out)
{
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    lv_area_t coords;
    lv_obj_get_coords(obj, &coords);
    *out = btnm->button_areas[btn_id];
    out->x1 += coords.x1;
    out->x2 += coords.x1;
    out->y1 += coords.y1;
    out->y2 += coords.y1;
}

/* Does nothing for the none id or an id out of range, so callers can pass the former selection
   unchecked. */
static void invalidate_button(lv_obj_t * obj, uint32_t btn_id)
{
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    if(btn_id == LV_BUTTONMATRIX_BUTTON_NONE || btn_id >= btnm->btn_cnt) return;
    lv_area_t a;
    get_abs_area(obj, btn_id, &a);
    lv_obj_invalidate_area(obj, &a);
}

/* The edges count as inside; a point in a gap or on a hidden button gives
   LV_BUTTONMATRIX_BUTTON_NONE. Disabled buttons are still found, so callers must test for them. */
static uint32_t button_from_point(lv_obj_t * obj, const lv_point_t * p)
{
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    for(uint32_t i = 0; i < btnm->btn_cnt; i++) {
        if(btnm->ctrl_bits[i] & LV_BUTTONMATRIX_CTRL_HIDDEN) continue;
        lv_area_t a;
        get_abs_area(obj, i, &a);
        if(p->x >= a.x1 && p->x <= a.x2 && p->y >= a.y1 && p->y <= a.y2) return i;
    }
    return LV_BUTTONMATRIX_BUTTON_NONE;
}

/* The fields must be set before set_map runs, because it compares the new count with btn_cnt and
   frees the arrays it finds. */
static void lv_buttonmatrix_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    btnm->btn_cnt = 0;
    btnm->row_cnt = 0;
    btnm->btn_id_sel = LV_BUTTONMATRIX_BUTTON_NONE;
    btnm->button_areas = NULL;
    btnm->ctrl_bits = NULL;
    btnm->map_p = NULL;
    btnm->one_check = 0;
    lv_buttonmatrix_set_map(obj, default_map);
}

static void lv_buttonmatrix_destructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    lv_free(btnm->button_areas);
    lv_free(btnm->ctrl_bits);
    btnm->button_areas = NULL;
    btnm->ctrl_bits = NULL;
}

lv_obj_t * lv_buttonmatrix_create(lv_obj_t * parent)
{
    lv_obj_t * obj = lv_obj_class_create_obj(MY_CLASS, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

void lv_buttonmatrix_set_map(lv_obj_t * obj, const char * const map[])
{
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    if(map == NULL) return;
    uint32_t btn_cnt = 0;
    /* Starts at 1 because the last row is closed by the end marker, not by a break. */
    uint32_t row_cnt = 1;
    for(uint32_t i = 0; !is_end(map[i]); i++) {
        if(is_row_break(map[i])) row_cnt++;
        else btn_cnt++;
    }
    if(btn_cnt != btnm->btn_cnt) {
        lv_free(btnm->button_areas);
        lv_free(btnm->ctrl_bits);
        btnm->button_areas = btn_cnt ? lv_malloc(sizeof(lv_area_t) * btn_cnt) : NULL;
        btnm->ctrl_bits = btn_cnt ? lv_malloc(sizeof(lv_buttonmatrix_ctrl_t) * btn_cnt) : NULL;
        /* One allocation may succeed alone, so both are released. With a count of 0 the loops over
           the buttons do not touch the missing arrays; map_p still holds the previous map. */
        if(btn_cnt && (btnm->button_areas == NULL || btnm->ctrl_bits == NULL)) {
            lv_free(btnm->button_areas);
            lv_free(btnm->ctrl_bits);
            btnm->button_areas = NULL;
            btnm->ctrl_bits = NULL;
            btnm->btn_cnt = 0;
            return;
        }
        for(uint32_t i = 0; i < btn_cnt; i++) btnm->ctrl_bits[i] = 0;
        btnm->btn_id_sel = LV_BUTTONMATRIX_BUTTON_NONE;
    }
    btnm->btn_cnt = btn_cnt;
    btnm->row_cnt = row_cnt;
    btnm->map_p = map;
    if(btnm->btn_id_sel != LV_BUTTONMATRIX_BUTTON_NONE && btnm->btn_id_sel >= btn_cnt) {
        btnm->btn_id_sel = LV_BUTTONMATRIX_BUTTON_NONE;
    }
    update_areas(obj);
}

/* Overwrites the flags completely, width bits included, so ctrl_map needs btn_cnt entries and a
   new layout follows. */
void lv_buttonmatrix_set_ctrl_map(lv_obj_t * obj, const lv_buttonmatrix_ctrl_t ctrl_map[])
{
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    for(uint32_t i = 0; i < btnm->btn_cnt; i++) btnm->ctrl_bits[i] = ctrl_map[i];
    update_areas(obj);
}

/* Redraws the former and the new button, as the pressed look depends on the selection.
   LV_BUTTONMATRIX_BUTTON_NONE clears the selection; no event is sent. */
void lv_buttonmatrix_set_selected_button(lv_obj_t * obj, uint32_t btn_id)
{
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    if(btn_id != LV_BUTTONMATRIX_BUTTON_NONE && btn_id >= btnm->btn_cnt) return;
    invalidate_button(obj, btnm->btn_id_sel);
    btnm->btn_id_sel = btn_id;
    invalidate_button(obj, btn_id);
}

static void uncheck_others(lv_obj_t * obj, uint32_t keep)
{
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    for(uint32_t i = 0; i < btnm->btn_cnt; i++) {
        if(i != keep && (btnm->ctrl_bits[i] & LV_BUTTONMATRIX_CTRL_CHECKED)) {
            btnm->ctrl_bits[i] &= ~LV_BUTTONMATRIX_CTRL_CHECKED;
            invalidate_button(obj, i);
        }
    }
}

/* Adds flags to those already set. Width bits are ORed as well, so a width of 1 combined with 2
   becomes 3; lv_buttonmatrix_set_button_width replaces the width instead. */
void lv_buttonmatrix_set_button_ctrl(lv_obj_t * obj, uint32_t btn_id, lv_buttonmatrix_ctrl_t ctrl)
{
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    if(btn_id >= btnm->btn_cnt) return;
    if(btnm->one_check && (ctrl & LV_BUTTONMATRIX_CTRL_CHECKED)) uncheck_others(obj, btn_id);
    /* Taken before the change, because a new layout is needed only when the effective width
       differs; 0 and 1 are the same width. */
    uint32_t old_w = button_width_units(btnm->ctrl_bits[btn_id]);
    btnm->ctrl_bits[btn_id] |= ctrl;
    if(button_width_units(btnm->ctrl_bits[btn_id]) != old_w) update_areas(obj);
    invalidate_button(obj, btn_id);
    if(ctrl & LV_BUTTONMATRIX_CTRL_HIDDEN) lv_obj_invalidate(obj);
}

/* Width bits in ctrl are cleared too; if none remain, the button falls back to one unit. */
void lv_buttonmatrix_clear_button_ctrl(lv_obj_t * obj, uint32_t btn_id, lv_buttonmatrix_ctrl_t ctrl)
{
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    if(btn_id >= btnm->btn_cnt) return;
    uint32_t old_w = button_width_units(btnm->ctrl_bits[btn_id]);
    btnm->ctrl_bits[btn_id] &= ~ctrl;
    if(button_width_units(btnm->ctrl_bits[btn_id]) != old_w) update_areas(obj);
    invalidate_button(obj, btn_id);
    if(ctrl & LV_BUTTONMATRIX_CTRL_HIDDEN) lv_obj_invalidate(obj);
}

/* With one_check on, passing the checked flag leaves only the last button checked, since each call
   unchecks the others. */
void lv_buttonmatrix_set_button_ctrl_all(lv_obj_t * obj, lv_buttonmatrix_ctrl_t ctrl)
{
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    for(uint32_t i = 0; i < btnm->btn_cnt; i++) lv_buttonmatrix_set_button_ctrl(obj, i, ctrl);
}

void lv_buttonmatrix_clear_button_ctrl_all(lv_obj_t * obj, lv_buttonmatrix_ctrl_t ctrl)
{
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    for(uint32_t i = 0; i < btnm->btn_cnt; i++) lv_buttonmatrix_clear_button_ctrl(obj, i, ctrl);
}

void lv_buttonmatrix_set_button_width(lv_obj_t * obj, uint32_t btn_id, uint32_t width)
{
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    if(btn_id >= btnm->btn_cnt) return;
    /* The old width must be cleared first, or the OR would mix both. Only 4 bits are kept: 15 is
       the widest, and 16 becomes 0, which counts as one unit. */
    btnm->ctrl_bits[btn_id] &= ~LV_BUTTONMATRIX_WIDTH_MASK;
    btnm->ctrl_bits[btn_id] |= (lv_buttonmatrix_ctrl_t)(width & LV_BUTTONMATRIX_WIDTH_MASK);
    update_areas(obj);
}

void lv_buttonmatrix_set_one_checked(lv_obj_t * obj, bool en)
{
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    btnm->one_check = en;
    if(en) {
        /* keep only the first checked button */
        for(uint32_t i = 0; i < btnm->btn_cnt; i++) {
            if(btnm->ctrl_bits[i] & LV_BUTTONMATRIX_CTRL_CHECKED) {
                uncheck_others(obj, i);
                break;
            }
        }
    }
}

const char * const * lv_buttonmatrix_get_map(const lv_obj_t * obj)
{
    return ((const lv_buttonmatrix_t *)obj)->map_p;
}

uint32_t lv_buttonmatrix_get_selected_button(const lv_obj_t * obj)
{
    return ((const lv_buttonmatrix_t *)obj)->btn_id_sel;
}

/* Walks the map because ids skip the row breaks: in the default map id 3 sits at index 4, after
   the break, and gives "Btn4". */
const char * lv_buttonmatrix_get_button_text(const lv_obj_t * obj, uint32_t btn_id)
{
    const lv_buttonmatrix_t * btnm = (const lv_buttonmatrix_t *)obj;
    if(btn_id == LV_BUTTONMATRIX_BUTTON_NONE || btn_id >= btnm->btn_cnt) return NULL;
    uint32_t b = 0;
    for(uint32_t i = 0; !is_end(btnm->map_p[i]); i++) {
        if(is_row_break(btnm->map_p[i])) continue;
        if(b == btn_id) return btnm->map_p[i];
        b++;
    }
    return NULL;
}

/* All flags in ctrl must be set, not just one of them. */
bool lv_buttonmatrix_has_button_ctrl(lv_obj_t * obj, uint32_t btn_id, lv_buttonmatrix_ctrl_t ctrl)
{
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    if(btn_id >= btnm->btn_cnt) return false;
    return (btnm->ctrl_bits[btn_id] & ctrl) == ctrl;
}

bool lv_buttonmatrix_get_one_checked(const lv_obj_t * obj)
{
    return ((const lv_buttonmatrix_t *)obj)->one_check;
}

/* The parameter points to a local copy, so handlers must read the id during the event. A handler
   may delete the object, which is why the callers send this as their last step. */
static lv_result_t send_value_changed(lv_obj_t * obj, uint32_t btn_id)
{
    uint32_t b = btn_id;
    return lv_obj_send_event(obj, LV_EVENT_VALUE_CHANGED, &b);
}

static void draw_main(lv_event_t * e)
{
    lv_obj_t * obj = lv_event_get_current_target(e);
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    if(btnm->btn_cnt == 0) return;
    lv_layer_t * layer = lv_event_get_layer(e);

    lv_state_t state_ori = obj->state;
    /* Stays set for the whole loop and is cleared after it, so the loop must not return early. */
    obj->skip_trans = 1;
    uint32_t b = 0;
    for(uint32_t m = 0; !is_end(btnm->map_p[m]); m++) {
        if(is_row_break(btnm->map_p[m])) continue;
        /* Counted before the hidden test, so that the ids stay in step with ctrl_bits. */
        uint32_t btn_i = b++;
        lv_buttonmatrix_ctrl_t ctrl = btnm->ctrl_bits[btn_i];
        if(ctrl & LV_BUTTONMATRIX_CTRL_HIDDEN) continue;

        lv_area_t area;
        get_abs_area(obj, btn_i, &area);

        /* The style lookups below depend on obj->state, so each button gets its own: the object's
           other states stay, checked and disabled come from the button's flags, and pressed goes
           to the selected button only. */
        lv_state_t st = state_ori & ~(LV_STATE_PRESSED | LV_STATE_CHECKED | LV_STATE_DISABLED);
        if(ctrl & LV_BUTTONMATRIX_CTRL_CHECKED) st |= LV_STATE_CHECKED;
        if(ctrl & LV_BUTTONMATRIX_CTRL_DISABLED) st |= LV_STATE_DISABLED;
        if(btn_i == btnm->btn_id_sel && (state_ori & LV_STATE_PRESSED)) st |= LV_STATE_PRESSED;
        obj->state = st;

        lv_draw_rect_dsc_t rect_dsc;
        lv_draw_rect_dsc_init(&rect_dsc);
        lv_obj_init_draw_rect_dsc(obj, LV_PART_ITEMS, &rect_dsc);
        /* Lets handlers of draw task events tell which button a task belongs to. */
        rect_dsc.base.id1 = btn_i;
        lv_draw_label_dsc_t label_dsc;
        lv_draw_label_dsc_init(&label_dsc);
        lv_obj_init_draw_label_dsc(obj, LV_PART_ITEMS, &label_dsc);
        label_dsc.base.id1 = btn_i;
        /* The real state must be back before the draw calls, which can run draw task event
           handlers. */
        obj->state = state_ori;

        lv_draw_rect(layer, &rect_dsc, &area);

        const char * txt = btnm->map_p[m];
        lv_point_t size;
        lv_text_get_size(&size, txt, label_dsc.font, label_dsc.letter_space, label_dsc.line_space, LV_COORD_MAX,
                         label_dsc.flag);
        /* the text centred in the button; its area one pixel larger than the text */
        lv_area_t txt_area;
        /* A 40 pixel wide text in a 100 pixel wide button starts 30 pixels in. A text wider than
           the button gives a negative offset and sticks out on both sides. */
        txt_area.x1 = area.x1 + (lv_area_get_width(&area) - size.x) / 2;
        txt_area.y1 = area.y1 + (lv_area_get_height(&area) - size.y) / 2;
        txt_area.x2 = txt_area.x1 + size.x;
        txt_area.y2 = txt_area.y1 + size.y;
        label_dsc.text = txt;
        label_dsc.align = LV_TEXT_ALIGN_CENTER;
        lv_draw_label(layer, &label_dsc, &txt_area);
    }
    obj->skip_trans = 0;
}

/* Select the button under the pointer; a newly selected active button
 * reports VALUE_CHANGED unless it triggers on release. */
static void select_at_pointer(lv_obj_t * obj, bool new_press)
{
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;
    lv_indev_t * indev = lv_indev_active();
    if(indev == NULL) return;
    lv_point_t p;
    lv_indev_get_point(indev, &p);
    uint32_t id = button_from_point(obj, &p);
    /* While the pointer is held, nothing happens until it reaches another button or leaves them
       all. A new press always goes on, so pressing the same button again reports it again. */
    if(!new_press && id == btnm->btn_id_sel) return;
    invalidate_button(obj, btnm->btn_id_sel);
    btnm->btn_id_sel = id;
    /* The hold time starts over for the button the pointer slid onto. */
    if(!new_press) lv_indev_reset_long_press(indev);
    if(id == LV_BUTTONMATRIX_BUTTON_NONE) return;
    invalidate_button(obj, id);
    lv_buttonmatrix_ctrl_t ctrl = btnm->ctrl_bits[id];
    /* A disabled button does become the selection, but reports nothing. */
    if(!button_is_inactive(ctrl) && !(ctrl & LV_BUTTONMATRIX_CTRL_CLICK_TRIG)) send_value_changed(obj, id);
}

static void lv_buttonmatrix_event(const lv_obj_class_t * class_p, lv_event_t * e)
{
    LV_UNUSED(class_p);
    /* The base class goes first; a result other than LV_RESULT_OK can mean that the object was
       deleted, so it is not touched after that. */
    lv_result_t res = lv_obj_event_base(MY_CLASS, e);
    if(res != LV_RESULT_OK) return;

    lv_event_code_t code = lv_event_get_code(e);
    lv_obj_t * obj = lv_event_get_current_target(e);
    lv_buttonmatrix_t * btnm = (lv_buttonmatrix_t *)obj;

    if(code == LV_EVENT_SIZE_CHANGED || code == LV_EVENT_STYLE_CHANGED) {
        update_areas(obj);
    }
    else if(code == LV_EVENT_PRESSED || code == LV_EVENT_PRESSING) {
        select_at_pointer(obj, code == LV_EVENT_PRESSED);
    }
    else if(code == LV_EVENT_RELEASED) {
        uint32_t id = btnm->btn_id_sel;
        if(id == LV_BUTTONMATRIX_BUTTON_NONE) return;
        lv_buttonmatrix_ctrl_t ctrl = btnm->ctrl_bits[id];
        if(button_is_inactive(ctrl)) return;
        if(ctrl & LV_BUTTONMATRIX_CTRL_CHECKABLE) {
            /* With one_check a checked button stays checked when pressed again, like a radio
               button; otherwise it toggles. */
            if((ctrl & LV_BUTTONMATRIX_CTRL_CHECKED) && !btnm->one_check) {
                btnm->ctrl_bits[id] &= ~LV_BUTTONMATRIX_CTRL_CHECKED;
            }
            else {
                if(btnm->one_check) uncheck_others(obj, id);
                btnm->ctrl_bits[id] |= LV_BUTTONMATRIX_CTRL_CHECKED;
            }
        }
        invalidate_button(obj, id);
        /* Sent after the toggle, so the handler sees the new checked state. Without CLICK_TRIG the
           event already went out at the press, before the toggle. */
        if(ctrl & LV_BUTTONMATRIX_CTRL_CLICK_TRIG) send_value_changed(obj, id);
    }
    else if(code == LV_EVENT_LONG_PRESSED_REPEAT) {
        uint32_t id = btnm->btn_id_sel;
        if(id == LV_BUTTONMATRIX_BUTTON_NONE) return;
        lv_buttonmatrix_ctrl_t ctrl = btnm->ctrl_bits[id];
        /* A button that reports on release must not report while it is held. */
        if(button_is_inactive(ctrl) || (ctrl & (LV_BUTTONMATRIX_CTRL_NO_REPEAT | LV_BUTTONMATRIX_CTRL_CLICK_TRIG))) return;
        send_value_changed(obj, id);
    }
    else if(code == LV_EVENT_PRESS_LOST) {
        /* Only the pressed look has to go; the selection stays and no event is sent. */
        invalidate_button(obj, btnm->btn_id_sel);
    }
    else if(code == LV_EVENT_DRAW_MAIN) {
        draw_main(e);
    }
}
