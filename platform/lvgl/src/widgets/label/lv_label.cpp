/**
 * @file lv_label.cpp
 */
#include "../../lv_internal.h"
#include "lv_label_private.h"

#include <stdio.h>
#include <string.h>

// Implements a text widget: it owns or borrows a string, measures it for the layout, draws it and
// maps between character indices and positions. Changes to the text, the style or the long mode go
// through refresh_text, which drops the cached size and asks for a new layout and redraw; the size
// query then measures again, and the draw event paints the result. Measuring and the letter
// lookups share text_max_width and text_flag, so lines break alike in both. The static_txt flag
// records who owns the string and decides whether it may be freed or edited.
#define MY_CLASS (&lv_label_class)

static void lv_label_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_label_destructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_label_event(const lv_obj_class_t * class_p, lv_event_t * e);

// The content-sized default width here is what width_is_content falls back on when no style sets a
// width, so the two must change together.
const lv_obj_class_t lv_label_class = {
    &lv_obj_class,
    lv_label_constructor,
    lv_label_destructor,
    lv_label_event,
    nullptr,
    "label",
    LV_SIZE_CONTENT,
    LV_SIZE_CONTENT,
    LV_OBJ_CLASS_EDITABLE_INHERIT,
    LV_OBJ_CLASS_GROUP_DEF_INHERIT,
    sizeof(lv_label_t),
    LV_OBJ_CLASS_THEME_INHERITABLE_TRUE,
};

namespace {
// The cast relies on the instance having been created with the size of lv_label_t, as the class
// asks. Nothing is checked here, so obj must be a label. It also drops const, which lets the const
// getters share it.
lv_label_t * L(const lv_obj_t * obj)
{
    return reinterpret_cast<lv_label_t *>(const_cast<lv_obj_t *>(obj));
}

// Looks for the first main-part style that sets a width and tells whether it is the content size.
// Styles of other parts are passed over.
bool width_is_content(const lv_obj_t * obj)
{
    for(uint32_t i = 0; i < obj->style_cnt; i++) {
        if(lv_obj_style_get_selector_part(obj->styles[i].selector) != LV_PART_MAIN) continue;
        lv_style_value_t v;
        if(lv_style_get_prop(obj->styles[i].style, LV_STYLE_WIDTH, &v) == LV_STYLE_RES_FOUND) return v.num == LV_SIZE_CONTENT;
    }
    return true;
}

// Gives the width at which lines wrap. A content-sized label is limited by its max width alone:
// with 50% of a 200 px parent and 10 px padding on both sides the limit is 100 - 20 = 80. Without
// a max width, LV_COORD_MAX means no limit.
int32_t text_max_width(const lv_obj_t * obj)
{
    if(width_is_content(obj)) {
        int32_t mw = lv_obj_get_style_max_width(obj, LV_PART_MAIN);
        if(mw != LV_COORD_MAX && obj->parent) {
            int32_t pw = lv_obj_get_content_width(obj->parent);
            mw = lv_pct_to_px(mw, pw);
            return mw - lv_obj_get_style_pad_left(obj, 0) - lv_obj_get_style_pad_right(obj, 0);
        }
        return LV_COORD_MAX;
    }
    int32_t w = lv_obj_get_style_width(obj, LV_PART_MAIN);
    // A plain pixel width is taken from the style, so the result doesn't depend on the layout
    // having run. Special widths such as percentages can only be read from the laid-out
    // coordinates.
    if(!LV_COORD_IS_SPEC(w)) {
        w -= lv_obj_get_style_pad_left(obj, 0) + lv_obj_get_style_pad_right(obj, 0) +
             2 * lv_obj_get_style_border_width(obj, 0);
        return LV_MAX(w, 0);
    }
    return LV_MAX(lv_obj_get_content_width(obj), 0);
}

lv_text_flag_t text_flag(const lv_obj_t * obj)
{
    uint32_t f = LV_TEXT_FLAG_NONE;
    // With nothing to limit the width, only newlines may break a line. As soon as a max width is
    // set the flag must go, or the text would run past it.
    if(width_is_content(obj) && lv_obj_get_style_max_width(obj, LV_PART_MAIN) == LV_COORD_MAX) f |= LV_TEXT_FLAG_EXPAND;
    return static_cast<lv_text_flag_t>(f);
}

/* Where a line of width line_w starts in the content box, by the text align. */
int32_t line_start_x(const lv_obj_t * obj, const char * txt, int32_t line_w)
{
    lv_text_align_t al = lv_obj_calculate_style_text_align(obj, LV_PART_MAIN, txt);
    int32_t cw = lv_obj_get_content_width(obj);
    // In a content box of 100 px a 60 px line starts at 20 when centred and at 40 when right
    // aligned. A line wider than the box gets a negative start.
    if(al == LV_TEXT_ALIGN_CENTER) return (cw - line_w) / 2;
    if(al == LV_TEXT_ALIGN_RIGHT) return cw - line_w;
    return 0;
}

// Common last step of the setters that can change the measured size. The cache is dropped first,
// so that the layout asked for next can't pick up the old size.
void refresh_text(lv_obj_t * obj)
{
    L(obj)->invalid_size_cache = 1;
    lv_obj_mark_layout_as_dirty(obj);
    lv_obj_invalidate(obj);
}

void draw_text(lv_obj_t * obj, lv_layer_t * layer)
{
    lv_label_t * l = L(obj);
    if(l->text == nullptr || l->text[0] == '\0') return;
    lv_draw_label_dsc_t d;
    lv_draw_label_dsc_init(&d);
    lv_obj_init_draw_label_dsc(obj, LV_PART_MAIN, &d);
    d.flag = text_flag(obj);
    d.align = lv_obj_calculate_style_text_align(obj, LV_PART_MAIN, l->text);
    d.sel_start = l->sel_start;
    d.sel_end = l->sel_end;
    if(d.sel_start != LV_DRAW_LABEL_NO_TXT_SEL) {
        d.sel_color = lv_obj_get_style_text_color(obj, LV_PART_SELECTED);
        d.sel_bg_color = lv_obj_get_style_bg_color(obj, LV_PART_SELECTED);
    }
    lv_area_t txt;
    lv_obj_get_content_coords(obj, &txt);
    char * dotted = nullptr;
    d.text = l->text;
    if(l->long_mode == LV_LABEL_LONG_DOT) {
        lv_point_t sz;
        int32_t w = lv_area_get_width(&txt);
        lv_text_get_size(&sz, l->text, d.font, d.letter_space, d.line_space, w, d.flag);
        int32_t h = lv_area_get_height(&txt);
        if(sz.y > h) {
            int32_t line_h = lv_font_get_line_height(d.font);
            // The last line needs no spacing below it, so one spacing is added to the height
            // before dividing: 45 px with 20 px lines and 5 px spacing gives 50 / 25 = 2 lines. At
            // least one line is kept even in a box lower than a line.
            int32_t lines = LV_MAX((h + d.line_space) / (line_h + d.line_space), 1);
            uint32_t ofs = 0, total = static_cast<uint32_t>(strlen(l->text));
            // Skips the lines that stay whole; ofs then points at the start of the line that gets
            // the dots.
            for(int32_t i = 0; i < lines - 1 && ofs < total; i++)
                ofs += lv_text_get_next_line(l->text + ofs, d.font, d.letter_space, w, nullptr, d.flag);
            int32_t dot_w = lv_text_get_width("...", 3, d.font, d.letter_space);
            uint32_t end = ofs;
            int32_t used = 0;
            // Takes whole characters while the dots still fit after them. With 100 px, 10 px
            // letters and 12 px dots, eight letters stay (80 + 12 = 92), as a ninth would need
            // 102. A newline ends the line early.
            while(end < total) {
                uint32_t n = end;
                uint32_t c = lv_text_encoded_next(l->text, &n);
                if(c == '\n') break;
                int32_t cw = lv_font_get_glyph_width(d.font, c, 0) + d.letter_space;
                if(used + cw + dot_w > w) break;
                used += cw;
                end = n;
            }
            // Four extra bytes hold the three dots and the terminator. If the allocation fails,
            // d.text still points at the full text, which is then drawn and clipped.
            dotted = static_cast<char *>(lv_malloc(end + 4));
            if(dotted) {
                memcpy(dotted, l->text, end);
                memcpy(dotted + end, "...", 4);
                d.text = dotted;
            }
        }
    }
    lv_area_t clip_ori = layer->_clip_area;
    lv_area_t clip;
    lv_area_t obj_area = obj->coords;
    // Wrapped text may be drawn a quarter of a line height outside the label, 5 px for a 20 px
    // line, while the other modes are cut exactly at its edges.
    int32_t ext = lv_font_get_line_height(d.font) / 4;
    if(l->long_mode != LV_LABEL_LONG_WRAP) ext = 0;
    lv_area_increase(&obj_area, ext, ext);
    if(lv_area_intersect(&clip, &clip_ori, &obj_area)) {
        layer->_clip_area = clip;
        lv_draw_label(layer, &d, &txt);
    }
    // The layer is shared with whatever is drawn next, so its clip area is put back whether or not
    // anything was drawn.
    layer->_clip_area = clip_ori;
    lv_free(dotted);
}
} // namespace

static void lv_label_constructor(const lv_obj_class_t *, lv_obj_t * obj)
{
    lv_label_t * l = L(obj);
    // Text and ownership flag must be set before lv_label_set_text below, which reads both to
    // decide what to free.
    l->text = nullptr;
    l->static_txt = 0;
    l->long_mode = LV_LABEL_LONG_WRAP;
    l->sel_start = LV_DRAW_LABEL_NO_TXT_SEL;
    l->sel_end = LV_DRAW_LABEL_NO_TXT_SEL;
    lv_obj_remove_flag(obj, LV_OBJ_FLAG_CLICKABLE);
    lv_label_set_text(obj, "Text");
}

static void lv_label_destructor(const lv_obj_class_t *, lv_obj_t * obj)
{
    lv_label_t * l = L(obj);
    // Only a string the label allocated is freed; a static one belongs to the caller.
    if(!l->static_txt) lv_free(l->text);
    l->text = nullptr;
}

static void lv_label_event(const lv_obj_class_t *, lv_event_t * e)
{
    // The base class handles the event first. Any result but OK ends the handling, since the
    // object may no longer exist.
    if(lv_obj_event_base(MY_CLASS, e) != LV_RESULT_OK) return;
    lv_event_code_t code = lv_event_get_code(e);
    lv_obj_t * obj = lv_event_get_current_target_obj(e);
    switch(code) {
        case LV_EVENT_STYLE_CHANGED:
            refresh_text(obj);
            break;
        case LV_EVENT_SIZE_CHANGED: {
            const lv_area_t * old = lv_event_get_old_size(e);
            // Only a new width can move the line breaks. A content-sized label is left out because
            // its width comes from the measurement itself, and refreshing here would ask for yet
            // another layout.
            if(old && lv_area_get_width(old) != lv_obj_get_width(obj) && !width_is_content(obj)) refresh_text(obj);
            break;
        }
        case LV_EVENT_GET_SELF_SIZE: {
            lv_point_t * p = lv_event_get_self_size_info(e);
            lv_label_t * l = L(obj);
            /* measured again after a change of the text, its style or the label's width */
            bool parent_bound = width_is_content(obj) && LV_COORD_IS_PCT(lv_obj_get_style_max_width(obj, LV_PART_MAIN));
            if(l->invalid_size_cache || parent_bound) {
                const lv_font_t * font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
                lv_text_get_size(&l->size_cache, l->text ? l->text : "", font, lv_obj_get_style_text_letter_space(obj, 0),
                                 lv_obj_get_style_text_line_space(obj, 0), text_max_width(obj), text_flag(obj));
                l->invalid_size_cache = 0;
            }
            lv_point_t sz = l->size_cache;
            p->x = LV_MAX(p->x, sz.x);
            p->y = LV_MAX(p->y, sz.y);
            break;
        }
        case LV_EVENT_DRAW_MAIN:
            draw_text(obj, lv_event_get_layer(e));
            break;
        default:
            break;
    }
}

lv_obj_t * lv_label_create(lv_obj_t * parent)
{
    lv_obj_t * obj = lv_obj_class_create_obj(MY_CLASS, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

void lv_label_set_text(lv_obj_t * obj, const char * text)
{
    LV_ASSERT_MSG(lv_obj_has_class(obj, MY_CLASS), "not a label");
    lv_label_t * l = L(obj);
    // Null falls back on the current text, which makes the pointers equal below: nothing is
    // copied, the ownership stays as it is and only the refresh runs.
    if(text == nullptr) text = l->text ? l->text : "";
    if(text != l->text) {
        // The copy is made before the old text is freed, so the new text may be a piece of the old
        // one, and a failed allocation leaves the label unchanged.
        char * copy = lv_strdup(text);
        LV_ASSERT_MALLOC(copy);
        if(copy == nullptr) return;
        if(!l->static_txt) lv_free(l->text);
        l->text = copy;
        l->static_txt = 0;
    }
    refresh_text(obj);
}

void lv_label_set_text_fmt(lv_obj_t * obj, const char * fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // Formatting also comes before the free, so an argument may be the label's current text.
    char * t = lv_text_set_text_vfmt(fmt, args);
    va_end(args);
    LV_ASSERT_MALLOC(t);
    if(t == nullptr) return;
    lv_label_t * l = L(obj);
    if(!l->static_txt) lv_free(l->text);
    l->text = t;
    l->static_txt = 0;
    refresh_text(obj);
}

void lv_label_set_text_static(lv_obj_t * obj, const char * text)
{
    lv_label_t * l = L(obj);
    if(!l->static_txt) lv_free(l->text);
    l->static_txt = 1;
    // The const is cast away only to fit the field; with static_txt set, the insert and cut
    // functions leave the string alone.
    l->text = const_cast<char *>(text ? text : "");
    refresh_text(obj);
}

void lv_label_set_long_mode(lv_obj_t * obj, lv_label_long_mode_t long_mode)
{
    L(obj)->long_mode = long_mode;
    refresh_text(obj);
}

void lv_label_set_text_selection_start(lv_obj_t * obj, uint32_t index)
{
    L(obj)->sel_start = index;
    // A selection changes colours, not sizes, so a redraw is enough and the size cache stays
    // valid.
    lv_obj_invalidate(obj);
}

void lv_label_set_text_selection_end(lv_obj_t * obj, uint32_t index)
{
    L(obj)->sel_end = index;
    lv_obj_invalidate(obj);
}

// Returns the label's own pointer, not a copy. Setting or inserting text can free or move the
// buffer, so don't keep it across such calls.
char * lv_label_get_text(const lv_obj_t * obj) { return L(obj)->text; }
lv_label_long_mode_t lv_label_get_long_mode(const lv_obj_t * obj) { return L(obj)->long_mode; }
uint32_t lv_label_get_text_selection_start(const lv_obj_t * obj) { return L(obj)->sel_start; }
uint32_t lv_label_get_text_selection_end(const lv_obj_t * obj) { return L(obj)->sel_end; }

// Walks the wrapped lines until one holds the character, then adds the width of the text before it
// to the line's aligned start. The index counts characters, so it is turned into a byte offset
// first.
void lv_label_get_letter_pos(const lv_obj_t * obj, uint32_t char_id, lv_point_t * pos)
{
    const lv_label_t * l = L(obj);
    pos->x = 0;
    pos->y = 0;
    const char * txt = l->text;
    if(txt == nullptr) return;
    const lv_font_t * font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
    int32_t ls = lv_obj_get_style_text_letter_space(obj, 0), line_sp = lv_obj_get_style_text_line_space(obj, 0);
    int32_t line_h = lv_font_get_line_height(font);
    int32_t max_w = text_max_width(obj);
    lv_text_flag_t flag = text_flag(obj);
    uint32_t byte_id = lv_text_encoded_get_byte_id(txt, char_id);
    uint32_t total = static_cast<uint32_t>(strlen(txt));
    uint32_t ofs = 0;
    int32_t y = 0;
    while(ofs < total) {
        uint32_t n = lv_text_get_next_line(txt + ofs, font, ls, max_w, nullptr, flag);
        // An empty step would never advance ofs and the loop would not end.
        if(n == 0) break;
        bool last = ofs + n >= total;
        bool ends_nl = txt[ofs + n - 1] == '\n';
        // The index just past the last character belongs to the last line, as for a cursor after
        // "ab". After "ab\n" it does not: the loop ends and the position is the start of the line
        // below.
        if(byte_id < ofs + n || (last && byte_id == ofs + n && !ends_nl)) {
            int32_t x = lv_text_get_width(txt + ofs, byte_id - ofs, font, ls);
            // The measured width leaves out the spacing after its last letter. After two 10 px
            // letters with 2 px spacing it is 22, and the next letter starts at 24.
            if(byte_id > ofs) x += ls;
            x += line_start_x(obj, txt, lv_text_get_width(txt + ofs, n, font, ls));
            pos->x = x;
            pos->y = y;
            return;
        }
        ofs += n;
        y += line_h + line_sp;
    }
    /* past the end of the text (or in an empty one): where an empty line starts */
    pos->x = line_start_x(obj, txt, 0);
    pos->y = y;
}

// Finds the line by y, then the letter by x. The result can equal the character count, meaning the
// position after the last one.
uint32_t lv_label_get_letter_on(const lv_obj_t * obj, lv_point_t * pos_in, bool bidi)
{
    (void)bidi;
    const lv_label_t * l = L(obj);
    const char * txt = l->text;
    if(txt == nullptr) return 0;
    const lv_font_t * font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
    int32_t ls = lv_obj_get_style_text_letter_space(obj, 0), line_sp = lv_obj_get_style_text_line_space(obj, 0);
    int32_t line_h = lv_font_get_line_height(font);
    int32_t max_w = text_max_width(obj);
    lv_text_flag_t flag = text_flag(obj);
    uint32_t total = static_cast<uint32_t>(strlen(txt));
    uint32_t ofs = 0;
    int32_t y = 0;
    while(ofs < total) {
        uint32_t n = lv_text_get_next_line(txt + ofs, font, ls, max_w, nullptr, flag);
        if(n == 0) break;
        // The spacing below a line counts as part of it. Points above the text fall on the first
        // line and points below it on the last.
        if(pos_in->y < y + line_h + line_sp || ofs + n >= total) {
            int32_t x = line_start_x(obj, txt, lv_text_get_width(txt + ofs, n, font, ls));
            uint32_t i = ofs;
            while(i < ofs + n) {
                uint32_t prev = i;
                uint32_t c, next;
                lv_text_encoded_letter_next_2(txt, &c, &next, &i);
                // Right of a line's text the newline's own index is returned; one more would
                // already be on the next line.
                if(c == '\n') return lv_text_encoded_get_char_id(txt, prev);
                int32_t cw2 = lv_font_get_glyph_width(font, c, next);
                // The middle of a glyph is the border: on 10 px letters starting at 0 without
                // spacing, x = 4 gives the first and x = 6 the second. This suits placing a
                // cursor.
                if(pos_in->x < x + cw2 / 2) return lv_text_encoded_get_char_id(txt, prev);
                x += cw2 + ls;
            }
            return lv_text_encoded_get_char_id(txt, ofs + n);
        }
        ofs += n;
        y += line_h + line_sp;
    }
    return lv_text_get_encoded_length(txt);
}

bool lv_label_is_char_under_pos(const lv_obj_t * obj, lv_point_t * pos)
{
    uint32_t id = lv_label_get_letter_on(obj, pos, false);
    return id < lv_text_get_encoded_length(L(obj)->text);
}

void lv_label_ins_text(lv_obj_t * obj, uint32_t pos, const char * txt)
{
    lv_label_t * l = L(obj);
    // A static text is not the label's to resize or write to, so the call does nothing.
    if(txt == nullptr || l->static_txt) return;
    size_t old_len = strlen(l->text);
    size_t ins_len = strlen(txt);
    char * n = static_cast<char *>(lv_realloc(l->text, old_len + ins_len + 1));
    LV_ASSERT_MALLOC(n);
    if(n == nullptr) return;
    // The buffer may have moved, so the new pointer is stored before the text is read again for
    // the byte offset. Had the allocation failed, the old text would still be in place.
    l->text = n;
    uint32_t byte = pos == LV_LABEL_POS_LAST ? static_cast<uint32_t>(old_len) : lv_text_encoded_get_byte_id(l->text, pos);
    lv_text_ins(l->text, byte, txt);
    refresh_text(obj);
}

void lv_label_cut_text(lv_obj_t * obj, uint32_t pos, uint32_t cnt)
{
    lv_label_t * l = L(obj);
    if(l->static_txt || l->text == nullptr) return;
    uint32_t b1 = lv_text_encoded_get_byte_id(l->text, pos);
    // Both ends are converted to bytes, so characters of several bytes go as a whole: cutting one
    // character at index 1 of "aéb" in UTF-8 gives offsets 1 and 3 and removes two bytes.
    uint32_t b2 = lv_text_encoded_get_byte_id(l->text, pos + cnt);
    lv_text_cut(l->text, b1, b2 - b1);
    refresh_text(obj);
}
