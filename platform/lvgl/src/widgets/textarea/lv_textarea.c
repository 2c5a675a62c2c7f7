/**
 * @file lv_textarea.c
 */
#include "lv_textarea_private.h"
#include "../../../lvgl.h"
#include "../../misc/lv_text_private.h"

#include <string.h>

/* Keeps an editable text in a child label and adds a cursor, input limits and a placeholder to it.
   An edit copies the label's text, changes the copy at the byte where the cursor's character index
   falls, hands it back to the label, then moves the cursor and reports the change. Apart from a
   reset to 0, cursor moves go through lv_textarea_set_cursor_pos, which keeps the index within the
   text and restarts the blink. The blink animation only flips cursor.show; draw_cursor reads that
   flag when the event handler is told to draw. */
#define MY_CLASS (&lv_textarea_class)

static void lv_textarea_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_textarea_destructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_textarea_event(const lv_obj_class_t * class_p, lv_event_t * e);

/* instance_size makes the core allocate a whole lv_textarea_t; since its first member is the
   lv_obj_t, the casts from obj to lv_textarea_t in this widget are valid. */
const lv_obj_class_t lv_textarea_class = {
    .constructor_cb = lv_textarea_constructor,
    .destructor_cb = lv_textarea_destructor,
    .event_cb = lv_textarea_event,
    .width_def = LV_DPI_DEF * 2,
    .height_def = LV_DPI_DEF,
    .instance_size = sizeof(lv_textarea_t),
    .editable = LV_OBJ_CLASS_EDITABLE_TRUE,
    .group_def = LV_OBJ_CLASS_GROUP_DEF_TRUE,
    .base_class = &lv_obj_class,
    .name = "textarea",
};

/* A content-sized label grows with its text, so a single line never wraps; at 100 % the label has
   the width of the text area and wraps there. */
static void refresh_label_size(lv_obj_t * obj)
{
    lv_textarea_t * ta = (lv_textarea_t *)obj;
    if(ta->one_line) {
        lv_obj_set_width(ta->label, LV_SIZE_CONTENT);
    }
    else {
        lv_obj_set_width(ta->label, lv_pct(100));
    }
}

static void lv_textarea_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_textarea_t * ta = (lv_textarea_t *)obj;
    ta->placeholder_txt = NULL;
    ta->accepted_chars = NULL;
    ta->max_length = 0;
    ta->cursor.pos = 0;
    ta->cursor.valid_x = 0;
    ta->cursor.show = 1;
    ta->cursor.click_pos = 1;
    ta->one_line = 0;

    ta->label = lv_label_create(obj);
    /* Same width as refresh_label_size gives when one_line is 0, so that call is not needed here. */
    lv_obj_set_width(ta->label, lv_pct(100));
    /* A new label starts with a default text of its own, which would otherwise count as user
       input. */
    lv_label_set_text(ta->label, "");
    lv_obj_add_flag(obj, LV_OBJ_FLAG_SCROLL_ON_FOCUS);
}

/* Only the placeholder is a private copy. The accepted character list belongs to the caller, and
   the label is deleted as a child object. */
static void lv_textarea_destructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_textarea_t * ta = (lv_textarea_t *)obj;
    lv_free(ta->placeholder_txt);
    ta->placeholder_txt = NULL;
}

lv_obj_t * lv_textarea_create(lv_obj_t * parent)
{
    lv_obj_t * obj = lv_obj_class_create_obj(MY_CLASS, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

/* Animation callback, run on each animation step. It returns early while the value is unchanged,
   so the widget is redrawn only when the cursor really appears or disappears. */
static void cursor_blink_cb(void * var, int32_t show)
{
    lv_textarea_t * ta = (lv_textarea_t *)var;
    if((int32_t)ta->cursor.show == show) return;
    ta->cursor.show = show ? 1 : 0;
    lv_obj_invalidate((lv_obj_t *)ta);
}

/* The cursor blinks anew, shown first: on and off for the cursor part's
 * animation duration each (in the current state), or shown steadily when
 * that is 0. */
static void start_cursor_blink(lv_obj_t * obj)
{
    /* The variable and callback pair identifies the animation, so deleting it first leaves at most
       one blink running per text area. */
    lv_anim_delete(obj, cursor_blink_cb);
    cursor_blink_cb(obj, 1);
    uint32_t blink_time = lv_obj_get_style_anim_duration(obj, LV_PART_CURSOR);
    if(blink_time == 0) return;
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_var(&a, obj);
    lv_anim_set_exec_cb(&a, cursor_blink_cb);
    lv_anim_set_duration(&a, blink_time);
    lv_anim_set_playback_duration(&a, blink_time);
    lv_anim_set_values(&a, 1, 0);
    /* The step path holds the start value until the time is up and then jumps to the end value, so
       the cursor switches without values in between. With a duration of 500 ms it is shown for 500
       ms and hidden for 500 ms. */
    lv_anim_set_path_cb(&a, lv_anim_path_step);
    lv_anim_set_repeat_count(&a, LV_ANIM_REPEAT_INFINITE);
    lv_anim_start(&a);
}

/* The length limit is tested first, so a full text refuses even a listed character. With
   max_length 4 and the text "1234", the next character is refused. An empty but non-NULL list
   refuses everything. */
static bool char_is_accepted(lv_obj_t * obj, uint32_t c)
{
    lv_textarea_t * ta = (lv_textarea_t *)obj;
    if(ta->max_length > 0 && lv_text_get_encoded_length(lv_label_get_text(ta->label)) >= ta->max_length) return false;
    if(ta->accepted_chars == NULL) return true;
    uint32_t i = 0;
    while(ta->accepted_chars[i] != '\0') {
        /* This call moves i on by the bytes of one character, so multi-byte entries in the list
           are compared as whole code points. */
        uint32_t a = lv_text_encoded_next(ta->accepted_chars, &i);
        if(a == c) return true;
    }
    return false;
}

/* Handlers of the event run inside this call and may read the widget, so callers set the label and
   the cursor first. */
static void text_changed(lv_obj_t * obj)
{
    lv_obj_invalidate(obj);
    lv_obj_send_event(obj, LV_EVENT_VALUE_CHANGED, NULL);
}

/* Insert the UTF-8 text `txt` at the cursor. */
static void insert_at_cursor(lv_obj_t * obj, const char * txt)
{
    lv_textarea_t * ta = (lv_textarea_t *)obj;
    const char * old = lv_label_get_text(ta->label);
    size_t old_len = strlen(old);
    size_t add_len = strlen(txt);
    /* lv_text_ins works in place, so the buffer needs room for both texts and the terminator. */
    char * buf = lv_malloc(old_len + add_len + 1);
    LV_ASSERT_MALLOC(buf);
    if(buf == NULL) return;
    memcpy(buf, old, old_len + 1);
    /* The cursor counts characters but the insertion needs bytes: in "aé" cursor position 2 is
       byte 3, as é takes two bytes. */
    uint32_t byte_pos = lv_text_encoded_get_byte_id(buf, ta->cursor.pos);
    lv_text_ins(buf, byte_pos, txt);
    lv_label_set_text(ta->label, buf);
    lv_free(buf);
    /* Must follow lv_label_set_text, because the new position is limited to the length of the text
       the label holds at that moment. */
    lv_textarea_set_cursor_pos(obj, (int32_t)(ta->cursor.pos + lv_text_get_encoded_length(txt)));
}

/* Encodes the code point as UTF-8 and inserts it. A refused character changes nothing and sends no
   event. Example: 0x20AC takes the three-byte branch and becomes E2 82 AC. */
void lv_textarea_add_char(lv_obj_t * obj, uint32_t c)
{
    if(!char_is_accepted(obj, c)) return;
    lv_textarea_t * ta = (lv_textarea_t *)obj;
    if(ta->one_line && (c == '\n' || c == '\r')) return;
    /* Four bytes at most plus the terminator; zero filling ends the shorter forms as well. */
    char letter[5] = {0};
    if(c < 0x80) letter[0] = (char)c;
    else if(c < 0x800) {
        letter[0] = (char)(0xC0 | (c >> 6));
        letter[1] = (char)(0x80 | (c & 0x3F));
    }
    else if(c < 0x10000) {
        letter[0] = (char)(0xE0 | (c >> 12));
        letter[1] = (char)(0x80 | ((c >> 6) & 0x3F));
        letter[2] = (char)(0x80 | (c & 0x3F));
    }
    else {
        letter[0] = (char)(0xF0 | (c >> 18));
        letter[1] = (char)(0x80 | ((c >> 12) & 0x3F));
        letter[2] = (char)(0x80 | ((c >> 6) & 0x3F));
        letter[3] = (char)(0x80 | (c & 0x3F));
    }
    insert_at_cursor(obj, letter);
    text_changed(obj);
}

void lv_textarea_add_text(lv_obj_t * obj, const char * txt)
{
    if(txt == NULL) return;
    lv_textarea_t * ta = (lv_textarea_t *)obj;
    if(ta->max_length > 0 || ta->accepted_chars != NULL || ta->one_line) {
        /* one character at a time, so the limits apply to each */
        uint32_t i = 0;
        /* Each accepted character advances the cursor and sends its own VALUE_CHANGED. With
           max_length 5 and "abc" in place, adding "xyz" at the end gives "abcxy" and two events. */
        while(txt[i] != '\0') {
            uint32_t c = lv_text_encoded_next(txt, &i);
            lv_textarea_add_char(obj, c);
        }
        return;
    }
    insert_at_cursor(obj, txt);
    text_changed(obj);
}

void lv_textarea_delete_char(lv_obj_t * obj)
{
    lv_textarea_t * ta = (lv_textarea_t *)obj;
    /* Besides having nothing to delete, position 0 would lead to a new position of -1, which means
       the end of the text. */
    if(ta->cursor.pos == 0) return;
    const char * old = lv_label_get_text(ta->label);
    char * buf = lv_strdup(old);
    LV_ASSERT_MALLOC(buf);
    if(buf == NULL) return;
    uint32_t byte_pos = lv_text_encoded_get_byte_id(buf, ta->cursor.pos);
    uint32_t prev = byte_pos;
    /* Steps back to the start of the previous character, so all its bytes are cut. In "aé" with
       the cursor at 2, byte_pos is 3 and prev becomes 1, which removes two bytes. */
    lv_text_encoded_prev(buf, &prev);
    lv_text_cut(buf, prev, byte_pos - prev);
    lv_label_set_text(ta->label, buf);
    lv_free(buf);
    lv_textarea_set_cursor_pos(obj, (int32_t)ta->cursor.pos - 1);
    text_changed(obj);
}

/* Steps over the next character and deletes backwards. In "abc" with the cursor at 1, it moves to
   2, "b" is removed and the cursor returns to 1. The single event comes from
   lv_textarea_delete_char. */
void lv_textarea_delete_char_forward(lv_obj_t * obj)
{
    lv_textarea_t * ta = (lv_textarea_t *)obj;
    uint32_t len = lv_text_get_encoded_length(lv_label_get_text(ta->label));
    if(ta->cursor.pos >= len) return;
    lv_textarea_set_cursor_pos(obj, (int32_t)ta->cursor.pos + 1);
    lv_textarea_delete_char(obj);
}

void lv_textarea_set_text(lv_obj_t * obj, const char * txt)
{
    lv_textarea_t * ta = (lv_textarea_t *)obj;
    if(txt == NULL) return;
    /* With a limit or a list set, the text is emptied and refilled through lv_textarea_add_text,
       so it is filtered like typed input and events come per character. Otherwise it is replaced
       at once with one event. */
    if(ta->max_length > 0 || ta->accepted_chars != NULL) {
        lv_label_set_text(ta->label, "");
        ta->cursor.pos = 0;
        lv_textarea_add_text(obj, txt);
    }
    else {
        lv_label_set_text(ta->label, txt);
        lv_textarea_set_cursor_pos(obj, LV_TEXTAREA_CURSOR_LAST);
        text_changed(obj);
    }
}

void lv_textarea_set_placeholder_text(lv_obj_t * obj, const char * txt)
{
    lv_textarea_t * ta = (lv_textarea_t *)obj;
    lv_free(ta->placeholder_txt);
    /* An empty text is stored as NULL, so draw_placeholder has one value to test; the getter turns
       NULL back into "". */
    ta->placeholder_txt = (txt && txt[0]) ? lv_strdup(txt) : NULL;
    lv_obj_invalidate(obj);
}

void lv_textarea_set_cursor_pos(lv_obj_t * obj, int32_t pos)
{
    lv_textarea_t * ta = (lv_textarea_t *)obj;
    int32_t len = (int32_t)lv_text_get_encoded_length(lv_label_get_text(ta->label));
    /* -1 gives len, behind the last character, and -2 gives the place before it. With 5
       characters, -2 becomes 4, while -9 becomes -3 and is then raised to 0. */
    if(pos < 0) pos = len + pos + 1;
    if(pos < 0) pos = 0;
    if(pos > len || pos == LV_TEXTAREA_CURSOR_LAST) pos = len;
    ta->cursor.pos = (uint32_t)pos;
    lv_obj_invalidate(obj);
    /* Restarting the blink keeps the cursor visible right after every move or edit. */
    start_cursor_blink(obj);
}

void lv_textarea_set_cursor_click_pos(lv_obj_t * obj, bool en)
{
    ((lv_textarea_t *)obj)->cursor.click_pos = en;
}

/* Changes the label's layout and makes lv_textarea_add_char drop line breaks from now on; the text
   already held is not rewritten. */
void lv_textarea_set_one_line(lv_obj_t * obj, bool en)
{
    lv_textarea_t * ta = (lv_textarea_t *)obj;
    ta->one_line = en;
    refresh_label_size(obj);
    lv_obj_invalidate(obj);
}

/* Only the pointer is kept, so the list must stay valid as long as it is set. NULL lifts the
   restriction. */
void lv_textarea_set_accepted_chars(lv_obj_t * obj, const char * list)
{
    ((lv_textarea_t *)obj)->accepted_chars = list;
}

/* A longer text already present is not cut; further characters are refused until enough are
   deleted. 0 lifts the limit. */
void lv_textarea_set_max_length(lv_obj_t * obj, uint32_t num)
{
    ((lv_textarea_t *)obj)->max_length = num;
}

/* Returns the label's own buffer, not a copy, so do not hold on to it across an edit. */
const char * lv_textarea_get_text(const lv_obj_t * obj)
{
    return lv_label_get_text(((const lv_textarea_t *)obj)->label);
}

const char * lv_textarea_get_placeholder_text(lv_obj_t * obj)
{
    lv_textarea_t * ta = (lv_textarea_t *)obj;
    return ta->placeholder_txt ? ta->placeholder_txt : "";
}

/* Changing the text through this label bypasses the limits, the cursor update and VALUE_CHANGED. */
lv_obj_t * lv_textarea_get_label(const lv_obj_t * obj)
{
    return ((const lv_textarea_t *)obj)->label;
}

uint32_t lv_textarea_get_cursor_pos(const lv_obj_t * obj)
{
    return ((const lv_textarea_t *)obj)->cursor.pos;
}

bool lv_textarea_get_cursor_click_pos(lv_obj_t * obj)
{
    return ((lv_textarea_t *)obj)->cursor.click_pos;
}

bool lv_textarea_get_one_line(const lv_obj_t * obj)
{
    return ((const lv_textarea_t *)obj)->one_line;
}

const char * lv_textarea_get_accepted_chars(lv_obj_t * obj)
{
    return ((lv_textarea_t *)obj)->accepted_chars;
}

uint32_t lv_textarea_get_max_length(lv_obj_t * obj)
{
    return ((lv_textarea_t *)obj)->max_length;
}

/* At the end of the text the position is one too large and lv_textarea_set_cursor_pos brings it
   back to the length. */
void lv_textarea_cursor_right(lv_obj_t * obj)
{
    lv_textarea_set_cursor_pos(obj, (int32_t)lv_textarea_get_cursor_pos(obj) + 1);
}

void lv_textarea_cursor_left(lv_obj_t * obj)
{
    uint32_t pos = lv_textarea_get_cursor_pos(obj);
    /* Without this test, moving left from 0 would pass -1 and jump to the end. */
    if(pos > 0) lv_textarea_set_cursor_pos(obj, (int32_t)pos - 1);
}

/* The cursor, shown while the text area is focused: the cursor part's
 * box around the character at the cursor position (the theme draws only its
 * left border, a bar before the character); at the right end of a line that
 * is not right-aligned it goes to the start of the next line. */
static void draw_cursor(lv_event_t * e)
{
    lv_obj_t * obj = lv_event_get_current_target(e);
    lv_textarea_t * ta = (lv_textarea_t *)obj;
    if(!ta->cursor.show || !lv_obj_has_state(obj, LV_STATE_FOCUSED)) return;
    lv_layer_t * layer = lv_event_get_layer(e);

    const lv_font_t * font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
    int32_t line_space = lv_obj_get_style_text_line_space(obj, LV_PART_MAIN);
    const char * txt = lv_label_get_text(ta->label);
    uint32_t byte_pos = lv_text_encoded_get_byte_id(txt, ta->cursor.pos);
    uint32_t letter = lv_text_encoded_next(&txt[byte_pos], NULL);
    int32_t letter_h = lv_font_get_line_height(font);
    /* Line breaks and the end of the text have no visible glyph, so the box takes the width of a
       space there. */
    uint32_t shown = (letter == '\n' || letter == '\r' || letter == '\0') ? ' ' : letter;
    int32_t letter_w = lv_font_get_glyph_width(font, shown, 0);
    lv_point_t pos;
    lv_label_get_letter_pos(ta->label, ta->cursor.pos, &pos);
    lv_area_t label_coords;
    lv_obj_get_coords(ta->label, &label_coords);
    lv_text_align_t align = lv_obj_calculate_style_text_align(ta->label, LV_PART_MAIN, txt);
    /* The letter's box would pass the label's right edge: with x1 10, x2 109, pos.x 95 and a width
       of 8, 113 exceeds 109. A one-line label is only as wide as its text, so its end would meet
       this test without being a full line. */
    if(pos.x + label_coords.x1 + letter_w > label_coords.x2 && !ta->one_line && align != LV_TEXT_ALIGN_RIGHT) {
        pos.x = 0;
        pos.y += letter_h + line_space;
        /* At the terminator there is no following character, so stepping on would read past the
           text. */
        if(letter != '\0') {
            byte_pos += lv_text_encoded_size(&txt[byte_pos]);
            letter = lv_text_encoded_next(&txt[byte_pos], NULL);
        }
        shown = (letter == '\n' || letter == '\r' || letter == '\0') ? ' ' : letter;
        letter_w = lv_font_get_glyph_width(font, shown, 0);
    }

    /* Padding and border are added outside the letter box, so they enlarge the cursor instead of
       covering the letter. */
    int32_t bw = lv_obj_get_style_border_width(obj, LV_PART_CURSOR);
    int32_t top = lv_obj_get_style_pad_top(obj, LV_PART_CURSOR) + bw;
    int32_t bottom = lv_obj_get_style_pad_bottom(obj, LV_PART_CURSOR) + bw;
    int32_t left = lv_obj_get_style_pad_left(obj, LV_PART_CURSOR) + bw;
    int32_t right = lv_obj_get_style_pad_right(obj, LV_PART_CURSOR) + bw;
    lv_area_t area;
    area.x1 = label_coords.x1 + pos.x - left;
    area.y1 = label_coords.y1 + pos.y - top;
    /* Area edges are inclusive, hence the -1. A letter 8 wide with 2 added on each side spans 12
       pixels. */
    area.x2 = label_coords.x1 + pos.x + right + letter_w - 1;
    area.y2 = label_coords.y1 + pos.y + bottom + letter_h - 1;

    lv_draw_rect_dsc_t dsc;
    lv_draw_rect_dsc_init(&dsc);
    lv_obj_init_draw_rect_dsc(obj, LV_PART_CURSOR, &dsc);
    lv_draw_rect(layer, &dsc, &area);
}

static void draw_placeholder(lv_event_t * e)
{
    lv_obj_t * obj = lv_event_get_current_target(e);
    lv_textarea_t * ta = (lv_textarea_t *)obj;
    /* The text itself decides, so the placeholder returns as soon as the last character is
       deleted. */
    if(ta->placeholder_txt == NULL || lv_textarea_get_text(obj)[0] != '\0') return;
    lv_layer_t * layer = lv_event_get_layer(e);
    lv_draw_label_dsc_t dsc;
    lv_draw_label_dsc_init(&dsc);
    lv_obj_init_draw_label_dsc(obj, LV_PART_TEXTAREA_PLACEHOLDER, &dsc);
    dsc.text = ta->placeholder_txt;
    lv_area_t a;
    lv_obj_get_coords(ta->label, &a);
    lv_draw_label(layer, &dsc, &a);
}

static void lv_textarea_event(const lv_obj_class_t * class_p, lv_event_t * e)
{
    LV_UNUSED(class_p);
    lv_result_t res = lv_obj_event_base(MY_CLASS, e);
    /* Any other result can mean that the object was deleted while the event was handled, so it
       must not be touched further. */
    if(res != LV_RESULT_OK) return;
    lv_event_code_t code = lv_event_get_code(e);
    lv_obj_t * obj = lv_event_get_current_target(e);

    if(code == LV_EVENT_FOCUSED || code == LV_EVENT_DEFOCUSED) {
        /* draw_cursor tests the focused state, so losing focus needs a redraw to remove the
           cursor. */
        lv_obj_invalidate(obj);
        if(code == LV_EVENT_FOCUSED) start_cursor_blink(obj);
    }
    else if(code == LV_EVENT_STYLE_CHANGED) {
        /* a new state may blink at another pace, or not at all */
        start_cursor_blink(obj);
    }
    else if(code == LV_EVENT_DRAW_MAIN) {
        /* The main draw phase comes before the children, so this lies beneath the label. */
        draw_placeholder(e);
    }
    else if(code == LV_EVENT_DRAW_POST) {
        /* The post phase comes after the children, so the cursor lies over the text. */
        draw_cursor(e);
    }
}
