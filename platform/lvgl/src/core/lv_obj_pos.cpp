/**
 * @file lv_obj_pos.cpp
 * Geometry: the layout update that turns the size/position styles into
 * coordinates, alignment, flex rows and columns, invalidation, scrolling and
 * hit testing.
 */
#include "../lv_internal.h"

#include <string.h>

#include <vector>

namespace {

// A width_def of 0 means the class sets none, so the search climbs the base classes to the first
// non-zero value. With a null class, or a chain of zeros, the result is LV_DPI_DEF.
int32_t class_w_def(const lv_obj_class_t * c)
{
    while(c && c->width_def == 0) c = c->base_class;
    return c ? c->width_def : LV_DPI_DEF;
}

// Searched separately from the width, so one object can take its default width from its own class
// and its default height from a base class.
int32_t class_h_def(const lv_obj_class_t * c)
{
    while(c && c->height_def == 0) c = c->base_class;
    return c ? c->height_def : LV_DPI_DEF;
}

// Tells whether a style sets the property at all for the main part in the current state. style_w()
// and style_h() need this because a plain style getter returns a value without saying whether it
// was set, and an unset size must fall back to the class default.
bool has_style(const lv_obj_t * obj, lv_style_prop_t prop)
{
    lv_state_t state_inv = static_cast<lv_state_t>(~obj->state);
    for(uint32_t i = 0; i < obj->style_cnt; i++) {
        const lv_obj_style_t * os = &obj->styles[i];
        if(lv_obj_style_get_selector_part(os->selector) != LV_PART_MAIN) continue;
        // A style applies when all the states in its selector are active on the object. A selector
        // for PRESSED is skipped while the object is not pressed; one with no state bits passes in
        // all states.
        if((lv_obj_style_get_selector_state(os->selector) & state_inv) != 0) continue;
        lv_style_value_t v;
        if(lv_style_get_prop(os->style, prop, &v) == LV_STYLE_RES_FOUND) return true;
    }
    return false;
}

// The result is still a raw style value: pixels, a percentage or LV_SIZE_CONTENT. calc_w() turns
// it into pixels, while flex_place() compares it with LV_SIZE_CONTENT directly.
int32_t style_w(const lv_obj_t * obj)
{
    return has_style(obj, LV_STYLE_WIDTH) ? lv_obj_get_style_width(obj, LV_PART_MAIN) : class_w_def(obj->class_p);
}

int32_t style_h(const lv_obj_t * obj)
{
    return has_style(obj, LV_STYLE_HEIGHT) ? lv_obj_get_style_height(obj, LV_PART_MAIN) : class_h_def(obj->class_p);
}

// Decides who places a child of a flex container: flex_place() takes the children that pass, and
// the loop in layout_obj_and_children() takes the others. Both must use this same test, or a child
// would be placed twice or not at all.
bool in_layout(const lv_obj_t * child)
{
    return !lv_obj_has_flag_any(child, static_cast<lv_obj_flag_t>(LV_OBJ_FLAG_HIDDEN | LV_OBJ_FLAG_IGNORE_LAYOUT | LV_OBJ_FLAG_FLOATING));
}

bool is_flex(const lv_obj_t * obj)
{
    return lv_obj_get_style_layout(obj, LV_PART_MAIN) == LV_LAYOUT_FLEX;
}

// Declared ahead because the two levels call each other: calc_w() asks content_w() for a
// content-sized object, and content_w() asks calc_w() for its children.
int32_t calc_w(lv_obj_t * obj, int32_t parent_cw);
int32_t calc_h(lv_obj_t * obj, int32_t parent_ch);

// The point starts at zero because handlers take the maximum of their size and what is already
// there. A widget that does not answer the event therefore reports 0 x 0.
void self_size(lv_obj_t * obj, lv_point_t * p)
{
    p->x = 0;
    p->y = 0;
    lv_obj_send_event(obj, LV_EVENT_GET_SELF_SIZE, p);
}

/* Width of the content: the widget's own content and the children, padding and border included. */
int32_t content_w(lv_obj_t * obj)
{
    int32_t pl = lv_obj_get_style_pad_left(obj, 0), pr = lv_obj_get_style_pad_right(obj, 0);
    int32_t bw = lv_obj_get_style_border_width(obj, 0);
    lv_point_t self;
    self_size(obj, &self);
    int32_t w = self.x;
    uint32_t cnt = lv_obj_get_child_count(obj);
    bool flex = is_flex(obj);
    bool row = flex && !(lv_obj_get_style_flex_flow(obj, 0) & LV_FLEX_COLUMN);
    int32_t gap = lv_obj_get_style_pad_column(obj, 0);
    int32_t sum = 0, n = 0;
    for(uint32_t i = 0; i < cnt; i++) {
        lv_obj_t * c = obj->spec_attr->children[i];
        if(lv_obj_has_flag(c, LV_OBJ_FLAG_HIDDEN)) continue;
        // The width of obj is still being worked out, so there is nothing to take percentages of
        // and 0 is passed. A child with a percentage width counts as 0 here, unless its minimum
        // width in pixels raises it.
        int32_t cw = calc_w(c, 0);
        // In a row the widths add up; in a column the widest child decides. Children outside the
        // layout fall through to the alignment rules below.
        if(flex && in_layout(c)) {
            if(row) {
                sum += cw;
                n++;
            }
            else if(cw > w) w = cw;
            continue;
        }
        int32_t x = lv_pct_to_px(lv_obj_get_style_x(c, 0), 0);
        lv_align_t a = lv_obj_get_style_align(c, 0);
        int32_t need;
        switch(a) {
            case LV_ALIGN_DEFAULT: case LV_ALIGN_TOP_LEFT: case LV_ALIGN_LEFT_MID: case LV_ALIGN_BOTTOM_LEFT:
                need = x + cw; break;
            case LV_ALIGN_TOP_RIGHT: case LV_ALIGN_RIGHT_MID: case LV_ALIGN_BOTTOM_RIGHT:
                // On the right side a negative offset moves the child inwards, so it adds to the
                // need: a 40 wide child with x = -10 needs 50.
                need = cw - x; break;
            default:
                // A centred child moved by x needs the room on both sides. With cw = 40 and x =
                // -10 the need is 60: centring puts the child at 10 and the offset brings it to 0,
                // just inside.
                need = cw + 2 * LV_ABS(x); break;
        }
        if(need > w) w = need;
    }
    // n items have n - 1 gaps between them: three items of 30 with a gap of 10 need 110. The
    // result replaces w only when larger, so the widget's own content and the children outside the
    // layout still fit.
    if(row && n > 0 && sum + gap * (n - 1) > w) w = sum + gap * (n - 1);
    return w + pl + pr + 2 * bw;
}

int32_t content_h(lv_obj_t * obj)
{
    int32_t pt = lv_obj_get_style_pad_top(obj, 0), pb = lv_obj_get_style_pad_bottom(obj, 0);
    int32_t bw = lv_obj_get_style_border_width(obj, 0);
    lv_point_t self;
    self_size(obj, &self);
    int32_t h = self.y;
    uint32_t cnt = lv_obj_get_child_count(obj);
    bool flex = is_flex(obj);
    // The mirror of content_w(): heights add up in a column, while in a row the tallest child
    // decides.
    bool col = flex && (lv_obj_get_style_flex_flow(obj, 0) & LV_FLEX_COLUMN);
    int32_t gap = lv_obj_get_style_pad_row(obj, 0);
    int32_t sum = 0, n = 0;
    for(uint32_t i = 0; i < cnt; i++) {
        lv_obj_t * c = obj->spec_attr->children[i];
        if(lv_obj_has_flag(c, LV_OBJ_FLAG_HIDDEN)) continue;
        int32_t ch = calc_h(c, 0);
        if(flex && in_layout(c)) {
            if(col) {
                sum += ch;
                n++;
            }
            else if(ch > h) h = ch;
            continue;
        }
        int32_t y = lv_pct_to_px(lv_obj_get_style_y(c, 0), 0);
        lv_align_t a = lv_obj_get_style_align(c, 0);
        int32_t need;
        switch(a) {
            case LV_ALIGN_DEFAULT: case LV_ALIGN_TOP_LEFT: case LV_ALIGN_TOP_MID: case LV_ALIGN_TOP_RIGHT:
                need = y + ch; break;
            case LV_ALIGN_BOTTOM_LEFT: case LV_ALIGN_BOTTOM_MID: case LV_ALIGN_BOTTOM_RIGHT:
                need = ch - y; break;
            // The remaining alignments are vertically centred, so the offset counts on both sides.
            default:
                need = ch + 2 * LV_ABS(y); break;
        }
        if(need > h) h = need;
    }
    if(col && n > 0 && sum + gap * (n - 1) > h) h = sum + gap * (n - 1);
    return h + pt + pb + 2 * bw;
}

// Final outer width in pixels. parent_cw is the parent's content width and serves as the reference
// for percentages in the width, minimum and maximum styles.
int32_t calc_w(lv_obj_t * obj, int32_t parent_cw)
{
    // An object without a parent is a screen: it fills the display, whatever its size styles say.
    if(obj->parent == nullptr) return lv_display_get_horizontal_resolution(lv_obj_get_display(obj));
    int32_t w = style_w(obj);
    if(w == LV_SIZE_CONTENT) w = content_w(obj);
    else w = lv_pct_to_px(w, parent_cw);
    int32_t minw = lv_pct_to_px(lv_obj_get_style_min_width(obj, 0), parent_cw);
    int32_t maxw = lv_pct_to_px(lv_obj_get_style_max_width(obj, 0), parent_cw);
    // The maximum is applied before the minimum, so the minimum wins when they conflict: with a
    // maximum of 50 and a minimum of 80 the width is 80. A negative result becomes 0.
    if(w > maxw) w = maxw;
    if(w < minw) w = minw;
    return w < 0 ? 0 : w;
}

// Same steps as calc_w(), with parent_ch as the reference for percentages.
int32_t calc_h(lv_obj_t * obj, int32_t parent_ch)
{
    if(obj->parent == nullptr) return lv_display_get_vertical_resolution(lv_obj_get_display(obj));
    int32_t h = style_h(obj);
    if(h == LV_SIZE_CONTENT) h = content_h(obj);
    else h = lv_pct_to_px(h, parent_ch);
    int32_t minh = lv_pct_to_px(lv_obj_get_style_min_height(obj, 0), parent_ch);
    int32_t maxh = lv_pct_to_px(lv_obj_get_style_max_height(obj, 0), parent_ch);
    if(h > maxh) h = maxh;
    if(h < minh) h = minh;
    return h < 0 ? 0 : h;
}

// Stores new coordinates and tells the display and the object about the change. Unchanged
// coordinates return at once, so a repeated layout pass causes no redraw and no event for objects
// that stay put.
void set_coords(lv_obj_t * obj, const lv_area_t * n)
{
    if(memcmp(&obj->coords, n, sizeof(lv_area_t)) == 0) return;
    lv_area_t old = obj->coords;
    bool size_changed = lv_area_get_width(&old) != lv_area_get_width(n) || lv_area_get_height(&old) != lv_area_get_height(n);
    // Invalidated once with the old coordinates and once with the new ones, because both the place
    // the object leaves and the place it reaches must be redrawn. The first call has to come
    // before the assignment.
    lv_obj_invalidate(obj);
    obj->coords = *n;
    lv_obj_invalidate(obj);
    // A pure move stops here. On a size change the flag makes layout_obj() check the scroll
    // position after the children are placed, and the event carries the old area so that handlers
    // can compare.
    if(size_changed) {
        obj->readjust_scroll_after_layout = 1;
        lv_obj_send_event(obj, LV_EVENT_SIZE_CHANGED, &old);
    }
}

// Placing is recursive: layout_obj() places the children of an object through flex_place() or
// directly, and both call layout_obj() for each child they place.
void flex_place(lv_obj_t * obj, int32_t cx, int32_t cy, int32_t cw, int32_t ch);

void layout_obj(lv_obj_t * obj, int32_t w, int32_t h, int32_t x1, int32_t y1);

/* Compute the coordinates of obj (its size already known as w x h) and of its children. */
void layout_obj_and_children(lv_obj_t * obj, int32_t w, int32_t h, int32_t x1, int32_t y1)
{
    // Areas include their last pixel, hence the - 1: 100 pixels from x1 = 10 end at 109. A size of
    // 0 gives x2 = x1 - 1, which lv_obj_invalidate() treats as empty.
    lv_area_t n = {x1, y1, x1 + w - 1, y1 + h - 1};
    set_coords(obj, &n);
    obj->layout_inv = 0;

    uint32_t cnt = lv_obj_get_child_count(obj);
    // Leaving here for an object without children also keeps the code below from reading
    // spec_attr, which holds the child list and the scroll position and may be null otherwise.
    if(cnt == 0) return;
    int32_t bw = lv_obj_get_style_border_width(obj, 0);
    // cx, cy, cw and ch describe the content box, inside border and padding. Positions,
    // percentages and alignments of the children refer to it.
    int32_t cx = obj->coords.x1 + bw + lv_obj_get_style_pad_left(obj, 0);
    int32_t cy = obj->coords.y1 + bw + lv_obj_get_style_pad_top(obj, 0);
    int32_t cw = w - 2 * bw - lv_obj_get_style_pad_left(obj, 0) - lv_obj_get_style_pad_right(obj, 0);
    int32_t ch = h - 2 * bw - lv_obj_get_style_pad_top(obj, 0) - lv_obj_get_style_pad_bottom(obj, 0);
    int32_t sx = obj->spec_attr->scroll.x, sy = obj->spec_attr->scroll.y;

    if(is_flex(obj)) {
        // The scroll offset is already taken off the origin, so flex_place() needs to know nothing
        // about scrolling.
        flex_place(obj, cx - sx, cy - sy, cw, ch);
    }
    for(uint32_t i = 0; i < lv_obj_get_child_count(obj); i++) {
        lv_obj_t * c = obj->spec_attr->children[i];
        // Already placed by flex_place(). Hidden, floating and layout-ignoring children of a flex
        // container still get coordinates from the steps below.
        if(is_flex(obj) && in_layout(c)) continue;
        int32_t ww = calc_w(c, cw);
        int32_t hh = calc_h(c, ch);
        int32_t x = lv_pct_to_px(lv_obj_get_style_x(c, 0), cw);
        int32_t y = lv_pct_to_px(lv_obj_get_style_y(c, 0), ch);
        lv_align_t a = lv_obj_get_style_align(c, 0);
        // Offsets that the alignment adds to the child's own x and y. In a content width of 200, a
        // 50 wide child starts at 75 when centred and at 150 when right-aligned.
        int32_t ax = 0, ay = 0;
        switch(a) {
            case LV_ALIGN_TOP_MID: ax = cw / 2 - ww / 2; break;
            case LV_ALIGN_TOP_RIGHT: ax = cw - ww; break;
            case LV_ALIGN_BOTTOM_LEFT: ay = ch - hh; break;
            case LV_ALIGN_BOTTOM_MID: ax = cw / 2 - ww / 2; ay = ch - hh; break;
            case LV_ALIGN_BOTTOM_RIGHT: ax = cw - ww; ay = ch - hh; break;
            case LV_ALIGN_LEFT_MID: ay = ch / 2 - hh / 2; break;
            case LV_ALIGN_RIGHT_MID: ax = cw - ww; ay = ch / 2 - hh / 2; break;
            case LV_ALIGN_CENTER: ax = cw / 2 - ww / 2; ay = ch / 2 - hh / 2; break;
            default: break;
        }
        // A percentage in translate refers to the child's own size, while one in x or y refers to
        // the parent's content size. A translate of -50 % on an 80 wide child moves it by -40.
        x += ax + lv_pct_to_px(lv_obj_get_style_translate_x(c, 0), ww);
        y += ay + lv_pct_to_px(lv_obj_get_style_translate_y(c, 0), hh);
        int32_t ox = cx - sx, oy = cy - sy;
        // A floating child is placed from the unscrolled origin, so it stays in place while its
        // siblings scroll. lv_obj_scroll_by_raw() keeps to the same rule by leaving floating
        // children out.
        if(lv_obj_has_flag(c, LV_OBJ_FLAG_FLOATING)) {
            ox = cx;
            oy = cy;
        }
        layout_obj(c, ww, hh, ox + x, oy + y);
    }
}

/* ... then, once its children are placed, take back a scroll the content no longer fills. */
void layout_obj(lv_obj_t * obj, int32_t w, int32_t h, int32_t x1, int32_t y1)
{
    // The children must have their new coordinates first, since the scroll check measures how far
    // they reach.
    layout_obj_and_children(obj, w, h, x1, y1);
    if(obj->readjust_scroll_after_layout) {
        // Cleared before the call, because the scroll correction sends events and a handler may
        // cause the flag to be set again.
        obj->readjust_scroll_after_layout = 0;
        lv_obj_readjust_scroll(obj, LV_ANIM_OFF);
    }
}

/* Start offset and extra gap of `cnt` items of `content` size placed in `max` by `place`. */
void place_content(lv_flex_align_t place, int32_t max, int32_t content, int32_t cnt, int32_t * start, int32_t * gap)
{
    // With fewer than two items there is nothing to spread, so these two modes centre instead.
    // This also keeps the count used as divisor for SPACE_AROUND at two or more.
    if(cnt <= 1 && (place == LV_FLEX_ALIGN_SPACE_AROUND || place == LV_FLEX_ALIGN_SPACE_EVENLY))
        place = LV_FLEX_ALIGN_CENTER;
    switch(place) {
        case LV_FLEX_ALIGN_CENTER:
            *gap = 0;
            *start += (max - content) / 2;
            break;
        case LV_FLEX_ALIGN_END:
            *gap = 0;
            *start += max - content;
            break;
        case LV_FLEX_ALIGN_SPACE_BETWEEN:
            // With max = 300 and three items filling 180, the free 120 is split into two gaps of
            // 60 and the first item stays at the start. A single item also stays at the start.
            if(cnt > 1) *gap = (max - content) / (cnt - 1);
            break;
        // Each item gets an equal share of the free space, half of it on either side. For 300, 180
        // and three items the gap grows by 120 / 3 = 40 and the start moves by 20.
        case LV_FLEX_ALIGN_SPACE_AROUND:
            *gap += (max - content) / cnt;
            *start += *gap / 2;
            break;
        // The spaces at both ends equal those between the items: for 300, 180 and three items, 120
        // / 4 = 30 each.
        case LV_FLEX_ALIGN_SPACE_EVENLY:
            *gap = (max - content) / (cnt + 1);
            *start += *gap;
            break;
        default:
            *gap = 0;
            break;
    }
}

// Working record for one child taking part in the flex layout. It lives for one flex_place() call.
struct FlexItem {
    lv_obj_t * obj;
    int32_t w, h;        /* size before growing */
    // Share of the free main-axis space; 0 keeps the calculated size, and min and max are then
    // left unset.
    uint8_t grow;
    int32_t min, max;    /* main-axis bounds of a growing item */
    // Main-axis size of a growing item once the free space is shared out; it stays 0 for the
    // others.
    int32_t final_size;
    // Set when the item's share hit one of its bounds. Its size is then settled and it takes no
    // further part in the sharing.
    bool clamped;
};

// One row or column of items, as measured by find_track().
struct FlexTrack {
    uint32_t first, end; /* items [first, end) of the list */
    int32_t fix_main;    /* fixed items and gaps */
    // Sum of the minimum sizes of the growing items, used to decide when a track is full.
    int32_t grow_min;
    // Largest cross-axis size of the items, margins included.
    int32_t cross;
    // Main-axis length in use: the whole container when an item grows, otherwise the same as
    // fix_main.
    int32_t main;
    uint32_t grow_cnt;
};

// Adding half the divisor before dividing rounds to the nearest value for non-negative a: 7 / 3
// gives 8 / 3 = 2, and 10 / 4 gives 12 / 4 = 3. b must not be 0.
int32_t div_round_closest(int32_t a, int32_t b)
{
    return (a + b / 2) / b;
}

/* Flex rows or columns: items in tracks (wrapped when the main size is
 * fixed), growing items sharing the free space, tracks and items placed by
 * the three alignments. */
void flex_place(lv_obj_t * obj, int32_t cx, int32_t cy, int32_t cw, int32_t ch)
{
    lv_flex_flow_t flow = lv_obj_get_style_flex_flow(obj, 0);
    bool row = !(flow & LV_FLEX_COLUMN);
    bool wrap = (flow & LV_FLEX_WRAP) != 0;
    bool rev = (flow & LV_FLEX_REVERSE) != 0;
    lv_flex_align_t main_place = lv_obj_get_style_flex_main_place(obj, 0);
    lv_flex_align_t cross_place = lv_obj_get_style_flex_cross_place(obj, 0);
    lv_flex_align_t track_place = lv_obj_get_style_flex_track_place(obj, 0);
    // Tracks of a row flow are stacked vertically and so are separated by the row padding, their
    // items by the column padding. A column flow swaps the two.
    int32_t track_gap = row ? lv_obj_get_style_pad_row(obj, 0) : lv_obj_get_style_pad_column(obj, 0);
    int32_t item_gap = row ? lv_obj_get_style_pad_column(obj, 0) : lv_obj_get_style_pad_row(obj, 0);
    int32_t max_main = row ? cw : ch;
    int32_t max_cross = row ? ch : cw;
    /* a content-sized container hugs its tracks */
    if((row && style_h(obj) == LV_SIZE_CONTENT) || (!row && style_w(obj) == LV_SIZE_CONTENT)) track_place = LV_FLEX_ALIGN_START;
    // A main size taken from the content was computed by content_w() or content_h() with the items
    // in a single line. Wrapping against that size would contradict how it was obtained.
    if(wrap && ((row && style_w(obj) == LV_SIZE_CONTENT) || (!row && style_h(obj) == LV_SIZE_CONTENT))) wrap = false;

    uint32_t cnt = lv_obj_get_child_count(obj);
    // Up to 16 children need no heap allocation; beyond that the vector provides the room. The
    // size follows the full child count, which is an upper limit for the n items used.
    FlexItem stack_items[16];
    FlexItem * items = stack_items;
    std::vector<FlexItem> heap;
    if(cnt > 16) {
        heap.resize(cnt);
        items = heap.data();
    }
    uint32_t n = 0;
    for(uint32_t k = 0; k < cnt; k++) {
        // The reverse flows only change the order in which the list is filled, for three children
        // 2, 1, 0. All later steps run through the list forwards.
        lv_obj_t * c = obj->spec_attr->children[rev ? cnt - 1 - k : k];
        if(!in_layout(c)) continue;
        FlexItem & it = items[n++];
        it.obj = c;
        it.w = calc_w(c, cw);
        it.h = calc_h(c, ch);
        it.grow = lv_obj_get_style_flex_grow(c, 0);
        it.clamped = false;
        it.final_size = 0;
        // The bounds are kept for growing items because their size is decided later. Other items
        // already had theirs applied in calc_w() or calc_h().
        if(it.grow) {
            int32_t ref = row ? cw : ch;
            it.min = lv_pct_to_px(row ? lv_obj_get_style_min_width(c, 0) : lv_obj_get_style_min_height(c, 0), ref);
            it.max = lv_pct_to_px(row ? lv_obj_get_style_max_width(c, 0) : lv_obj_get_style_max_height(c, 0), ref);
        }
    }
    if(n == 0) return;
    // Size along the main axis including the margins, which take up track space like the item
    // itself.
    auto main_of = [row](const FlexItem & it) {
        int32_t m = row ? lv_obj_get_style_margin_left(it.obj, 0) + lv_obj_get_style_margin_right(it.obj, 0)
                        : lv_obj_get_style_margin_top(it.obj, 0) + lv_obj_get_style_margin_bottom(it.obj, 0);
        return (row ? it.w : it.h) + m;
    };
    auto cross_of = [row](const FlexItem & it) {
        int32_t m = row ? lv_obj_get_style_margin_top(it.obj, 0) + lv_obj_get_style_margin_bottom(it.obj, 0)
                        : lv_obj_get_style_margin_left(it.obj, 0) + lv_obj_get_style_margin_right(it.obj, 0);
        return (row ? it.h : it.w) + m;
    };
    // Collects the items from first into one track. The pass that sums up the tracks and the pass
    // that places them both call it, so they break the lines by the same rules.
    auto find_track = [&](uint32_t first, FlexTrack & t) {
        t.first = first;
        t.fix_main = 0;
        t.grow_min = 0;
        t.cross = 0;
        t.grow_cnt = 0;
        uint32_t i = first;
        for(; i < n; i++) {
            const FlexItem & it = items[i];
            // The flag starts a new track even when wrapping is off. It is ignored on the first
            // item, which already begins a track.
            if(i != first && lv_obj_has_flag(it.obj, LV_OBJ_FLAG_FLEX_IN_NEW_TRACK)) break;
            int32_t gap = i != first ? item_gap : 0;
            if(it.grow) {
                // A growing item asks for no more than its minimum here, so it moves to the next
                // track when even that does not fit.
                if(wrap && t.fix_main + t.grow_min + it.min + gap > max_main) break;
                t.grow_min += it.min;
                t.fix_main += gap;
                t.grow_cnt++;
            }
            else {
                // With 200 available, a gap of 10 and items of 90, two items take 90 + 100 = 190.
                // A third would bring the sum to 290, so it starts the next track.
                if(wrap && t.fix_main + t.grow_min + main_of(it) + gap > max_main) break;
                t.fix_main += main_of(it) + gap;
            }
            t.cross = LV_MAX(t.cross, cross_of(it));
        }
        // Reached when the first item alone is longer than the container. It gets a track to
        // itself and sticks out; without this the track would be empty, first would not advance
        // and the loops below would never end.
        if(i == first) {
            /* at least one item in a track */
            t.cross = cross_of(items[i]);
            t.fix_main = main_of(items[i]);
            t.grow_cnt = items[i].grow ? 1 : 0;
            i++;
        }
        t.end = i;
        // A track with a growing item counts as full, so place_content() then finds no free space
        // to distribute.
        t.main = t.grow_cnt ? max_main : t.fix_main;
    };

    int32_t cross_pos = 0, track_extra_gap = 0;
    // Placing the tracks needs their total cross size before the first one is positioned, hence an
    // extra measuring pass. START begins at 0 and needs no total.
    if(track_place != LV_FLEX_ALIGN_START) {
        int32_t total = 0, tracks = 0;
        for(uint32_t first = 0; first < n;) {
            FlexTrack t;
            find_track(first, t);
            total += t.cross + track_gap;
            tracks++;
            first = t.end;
        }
        // Each track added a gap, but there is none after the last one.
        if(tracks) total -= track_gap;
        place_content(track_place, max_cross, total, tracks, &cross_pos, &track_extra_gap);
    }

    for(uint32_t first = 0; first < n;) {
        FlexTrack t;
        find_track(first, t);
        /* growing items share what the fixed ones leave, within their bounds */
        bool again = t.grow_cnt > 0;
        while(again) {
            again = false;
            // Free space is what remains after the fixed items and gaps, less the sizes already
            // settled for clamped items.
            int32_t sum = 0, space = t.main - t.fix_main;
            for(uint32_t i = t.first; i < t.end; i++) {
                if(!items[i].grow) continue;
                if(!items[i].clamped) sum += items[i].grow;
                else space -= items[i].final_size;
            }
            for(uint32_t i = t.first; i < t.end; i++) {
                FlexItem & it = items[i];
                if(!it.grow || it.clamped) continue;
                // The item's own grow factor is still part of sum, so the divisor is not 0 for an
                // item that reaches this line.
                int32_t size = div_round_closest(space * it.grow, sum);
                it.final_size = LV_CLAMP(it.min, size, it.max);
                // An item stopped by a bound changes what is left for the others, so the sharing
                // restarts without it. For 300 pixels, three items with grow 1 and a maximum of 50
                // on the first, the first pass settles it at 50 and the second gives the others
                // 125 each. Each restart settles one more item, so the loop ends.
                if(it.final_size != size) {
                    it.clamped = true;
                    again = true;
                    break;
                }
                // Taking each item off both sums leaves no pixel lost to rounding: 100 pixels
                // shared by three equal items give 33, 34 and 33.
                sum -= it.grow;
                space -= it.final_size;
            }
        }
        int32_t main_pos = 0, place_gap = 0;
        // t.main already contains margins and normal gaps, so place_gap comes on top of item_gap
        // when the items are advanced.
        place_content(main_place, max_main, t.main, static_cast<int32_t>(t.end - t.first), &main_pos, &place_gap);
        for(uint32_t i = t.first; i < t.end; i++) {
            FlexItem & it = items[i];
            int32_t ww = it.w, hh = it.h;
            if(it.grow) {
                if(row) ww = it.final_size;
                else hh = it.final_size;
            }
            int32_t csize = row ? hh : ww;
            int32_t mc1 = row ? lv_obj_get_style_margin_top(it.obj, 0) : lv_obj_get_style_margin_left(it.obj, 0);
            int32_t mc2 = row ? lv_obj_get_style_margin_bottom(it.obj, 0) : lv_obj_get_style_margin_right(it.obj, 0);
            int32_t mm1 = row ? lv_obj_get_style_margin_left(it.obj, 0) : lv_obj_get_style_margin_top(it.obj, 0);
            int32_t mm2 = row ? lv_obj_get_style_margin_right(it.obj, 0) : lv_obj_get_style_margin_bottom(it.obj, 0);
            int32_t cpos;
            // The track size is rounded up to an even number before centring: a 20 high item in a
            // track of 31 starts at (32 - 20) / 2 = 6. Unequal margins shift the item by half
            // their difference.
            if(cross_place == LV_FLEX_ALIGN_CENTER) cpos = (((t.cross + 1) & ~1) - csize) / 2 + (mc1 - mc2) / 2;
            else if(cross_place == LV_FLEX_ALIGN_END) cpos = t.cross - csize - mc2;
            else cpos = mc1;
            int32_t tx = lv_pct_to_px(lv_obj_get_style_translate_x(it.obj, 0), ww);
            int32_t ty = lv_pct_to_px(lv_obj_get_style_translate_y(it.obj, 0), hh);
            int32_t x = row ? cx + main_pos + mm1 : cx + cross_pos + cpos;
            int32_t y = row ? cy + cross_pos + cpos : cy + main_pos + mm1;
            // The translate offset goes into the item's coordinates but not into main_pos, so a
            // translated item does not push its neighbours.
            layout_obj(it.obj, ww, hh, x + tx, y + ty);
            main_pos += (row ? ww : hh) + item_gap + place_gap + mm1 + mm2;
        }
        cross_pos += t.cross + track_extra_gap + track_gap;
        first = t.end;
    }
}

// A hidden ancestor hides the whole subtree, so the object's own flag is not enough.
bool is_shown(const lv_obj_t * obj)
{
    for(const lv_obj_t * o = obj; o; o = o->parent)
        if(lv_obj_has_flag(o, LV_OBJ_FLAG_HIDDEN)) return false;
    return true;
}

} // namespace

/* ---- The layout update ---- */

void lv_obj_layout_screen(lv_obj_t * scr)
{
    // A screen has no parent to size or align against: the display gives its size, and its x, y
    // and translate styles give its origin. The layout of all objects on it follows from here.
    lv_display_t * d = lv_obj_get_display(scr);
    int32_t w = lv_display_get_horizontal_resolution(d);
    int32_t h = lv_display_get_vertical_resolution(d);
    int32_t x = lv_obj_get_style_x(scr, 0) + lv_obj_get_style_translate_x(scr, 0);
    int32_t y = lv_obj_get_style_y(scr, 0) + lv_obj_get_style_translate_y(scr, 0);
    layout_obj(scr, w, h, x, y);
}

// Only sets flags, so several changes can be collected and settled by one layout update. The flag
// on the screen is the one lv_obj_update_layout() tests; without it no pass would run.
void lv_obj_mark_layout_as_dirty(lv_obj_t * obj)
{
    obj->layout_inv = 1;
    lv_obj_t * scr = obj;
    while(scr->parent) scr = scr->parent;
    scr->scr_layout_inv = 1;
}

// Brings the coordinates up to date for the whole screen obj belongs to, not only for obj. It
// costs little when the screen is not marked dirty. A null obj passes the request on to the
// default display.
void lv_obj_update_layout(const lv_obj_t * obj)
{
    // One flag shared by all calls. A layout pass sends events, and a handler that asks for a
    // layout update returns at once instead of starting a nested pass; it may then see coordinates
    // that are only partly updated.
    static bool running = false;
    if(obj == nullptr) {
        lv_display_update_layout(lv_display_get_default());
        return;
    }
    if(running) return;
    running = true;
    lv_obj_t * scr = const_cast<lv_obj_t *>(obj);
    while(scr->parent) scr = scr->parent;
    /* a layout pass may change sizes that change other sizes (labels, content sizes): run until stable */
    for(int pass = 0; pass < 4 && scr->scr_layout_inv; pass++) {
        // Cleared before the pass, so a mark set while it runs leads to another one. After four
        // passes a mark that is still set stays for the next call, which keeps sizes that depend
        // on each other from looping forever.
        scr->scr_layout_inv = 0;
        lv_obj_layout_screen(scr);
    }
    running = false;
}

// True when flex_place() decides the position, in which case the x, y and align styles of the
// object have no effect.
bool lv_obj_is_layout_positioned(const lv_obj_t * obj)
{
    if(obj->parent == nullptr || !in_layout(obj)) return false;
    return is_flex(obj->parent);
}

void lv_obj_set_layout(lv_obj_t * obj, uint32_t layout)
{
    lv_obj_set_style_layout(obj, static_cast<uint16_t>(layout), 0);
}

/* ---- Setters ---- */

void lv_obj_set_pos(lv_obj_t * obj, int32_t x, int32_t y)
{
    lv_obj_set_x(obj, x);
    lv_obj_set_y(obj, y);
}

void lv_obj_set_x(lv_obj_t * obj, int32_t x)
{
    lv_style_value_t v;
    // Skips the style change when the local style of the main part already holds this value. A
    // match that comes from a shared style does not count here, so the value is then stored
    // locally.
    if(lv_obj_get_local_style_prop(obj, LV_STYLE_X, &v, 0) == LV_STYLE_RES_FOUND && v.num == x) return;
    lv_obj_set_style_x(obj, x, 0);
}

void lv_obj_set_y(lv_obj_t * obj, int32_t y)
{
    lv_style_value_t v;
    if(lv_obj_get_local_style_prop(obj, LV_STYLE_Y, &v, 0) == LV_STYLE_RES_FOUND && v.num == y) return;
    lv_obj_set_style_y(obj, y, 0);
}

void lv_obj_set_size(lv_obj_t * obj, int32_t w, int32_t h)
{
    lv_obj_set_width(obj, w);
    lv_obj_set_height(obj, h);
}

// Takes pixels, LV_PCT() or LV_SIZE_CONTENT. The value is kept as a style, and the layout update
// derives the coordinates that lv_obj_get_width() reads.
void lv_obj_set_width(lv_obj_t * obj, int32_t w)
{
    lv_style_value_t v;
    if(lv_obj_get_local_style_prop(obj, LV_STYLE_WIDTH, &v, 0) == LV_STYLE_RES_FOUND && v.num == w) return;
    lv_obj_set_style_width(obj, w, 0);
}

void lv_obj_set_height(lv_obj_t * obj, int32_t h)
{
    lv_style_value_t v;
    if(lv_obj_get_local_style_prop(obj, LV_STYLE_HEIGHT, &v, 0) == LV_STYLE_RES_FOUND && v.num == h) return;
    lv_obj_set_style_height(obj, h, 0);
}

// The width style covers padding and border, so these are added: a content width of 100 with 10
// padding on both sides and a border of 2 sets 124. w has to be in pixels, since a special value
// would be changed by the addition.
void lv_obj_set_content_width(lv_obj_t * obj, int32_t w)
{
    int32_t extra = lv_obj_get_style_pad_left(obj, 0) + lv_obj_get_style_pad_right(obj, 0) +
                    2 * lv_obj_get_style_border_width(obj, 0);
    lv_obj_set_width(obj, w + extra);
}

void lv_obj_set_content_height(lv_obj_t * obj, int32_t h)
{
    int32_t extra = lv_obj_get_style_pad_top(obj, 0) + lv_obj_get_style_pad_bottom(obj, 0) +
                    2 * lv_obj_get_style_border_width(obj, 0);
    lv_obj_set_height(obj, h + extra);
}

// Runs the pending layout of the whole screen. The result is true whether or not the size changed.
bool lv_obj_refr_size(lv_obj_t * obj)
{
    lv_obj_update_layout(obj);
    return true;
}

void lv_obj_refr_pos(lv_obj_t * obj)
{
    lv_obj_update_layout(obj);
}

void lv_obj_set_align(lv_obj_t * obj, lv_align_t align)
{
    lv_obj_set_style_align(obj, align, 0);
}

// The alignment and offsets are stored as styles, so each layout places the object anew when the
// parent's size changes. lv_obj_align_to() instead computes a position once.
void lv_obj_align(lv_obj_t * obj, lv_align_t align, int32_t x_ofs, int32_t y_ofs)
{
    lv_obj_set_style_align(obj, align, 0);
    lv_obj_set_pos(obj, x_ofs, y_ofs);
}

// Aligns to the present coordinates of base and stores the outcome as a fixed position, so the
// object does not follow when base moves later. A null base means the parent; a screen without a
// base is left alone.
void lv_obj_align_to(lv_obj_t * obj, const lv_obj_t * base, lv_align_t align, int32_t x_ofs, int32_t y_ofs)
{
    // The sizes and positions read below come from coords, which must be current first.
    lv_obj_update_layout(obj);
    if(base == nullptr) base = obj->parent;
    if(base == nullptr) return;
    lv_area_t a = obj->coords;
    lv_area_align(&base->coords, &a, align, x_ofs, y_ofs);
    lv_obj_t * parent = obj->parent;
    int32_t px = 0, py = 0;
    if(parent) {
        int32_t bw = lv_obj_get_style_border_width(parent, 0);
        // Screen position of the parent's scrolled content origin. With x1 = 100, border 2,
        // padding 8 and scroll 30 it is 80, so a target of 150 is stored as x = 70; the layout
        // then computes 110 - 30 + 70 = 150 again.
        px = parent->coords.x1 + bw + lv_obj_get_style_pad_left(parent, 0) - lv_obj_get_scroll_x(parent);
        py = parent->coords.y1 + bw + lv_obj_get_style_pad_top(parent, 0) - lv_obj_get_scroll_y(parent);
    }
    // The computed position counts from the top left of the content box, so a former alignment
    // must not add its own offset.
    lv_obj_set_style_align(obj, LV_ALIGN_TOP_LEFT, 0);
    lv_obj_set_pos(obj, a.x1 - px, a.y1 - py);
}

void lv_obj_move_to(lv_obj_t * obj, int32_t x, int32_t y)
{
    lv_obj_set_pos(obj, x, y);
}

// Shifts the stored coordinates of all descendants, without redrawing or sending events; that is
// left to the caller.
void lv_obj_move_children_by(lv_obj_t * obj, int32_t x_diff, int32_t y_diff, bool ignore_floating)
{
    for(uint32_t i = 0; i < lv_obj_get_child_count(obj); i++) {
        lv_obj_t * c = obj->spec_attr->children[i];
        if(ignore_floating && lv_obj_has_flag(c, LV_OBJ_FLAG_FLOATING)) continue;
        lv_area_move(&c->coords, x_diff, y_diff);
        // Floating children are left out at the first level only. Deeper ones belong to a child
        // that moves, so they have to move with it.
        lv_obj_move_children_by(c, x_diff, y_diff, false);
    }
}

/* ---- Getters ---- */

void lv_obj_get_coords(const lv_obj_t * obj, lv_area_t * coords) { *coords = obj->coords; }
int32_t lv_obj_get_width(const lv_obj_t * obj) { return lv_area_get_width(&obj->coords); }
int32_t lv_obj_get_height(const lv_obj_t * obj) { return lv_area_get_height(&obj->coords); }

// Position within the parent's content box, the inverse of what the layout does. It includes the
// effect of alignment and translate, unlike lv_obj_get_x_aligned(). With a parent at 100, scroll
// 30, padding 8 and border 2, an object at 150 gives 70.
int32_t lv_obj_get_x(const lv_obj_t * obj)
{
    const lv_obj_t * p = obj->parent;
    if(p == nullptr) return obj->coords.x1;
    return obj->coords.x1 - p->coords.x1 + lv_obj_get_scroll_x(p) - lv_obj_get_style_pad_left(p, 0) -
           lv_obj_get_style_border_width(p, 0);
}

int32_t lv_obj_get_y(const lv_obj_t * obj)
{
    const lv_obj_t * p = obj->parent;
    if(p == nullptr) return obj->coords.y1;
    return obj->coords.y1 - p->coords.y1 + lv_obj_get_scroll_y(p) - lv_obj_get_style_pad_top(p, 0) -
           lv_obj_get_style_border_width(p, 0);
}

// One past the last pixel, since the full width is added: x = 10 and width 20 give 30.
int32_t lv_obj_get_x2(const lv_obj_t * obj) { return lv_obj_get_x(obj) + lv_obj_get_width(obj); }
int32_t lv_obj_get_y2(const lv_obj_t * obj) { return lv_obj_get_y(obj) + lv_obj_get_height(obj); }
// The style value as set, possibly a percentage, and without the offset the alignment adds.
int32_t lv_obj_get_x_aligned(const lv_obj_t * obj) { return lv_obj_get_style_x(obj, 0); }
int32_t lv_obj_get_y_aligned(const lv_obj_t * obj) { return lv_obj_get_style_y(obj, 0); }

// Space left for children. It can be negative when padding and border exceed the width.
int32_t lv_obj_get_content_width(const lv_obj_t * obj)
{
    return lv_obj_get_width(obj) - lv_obj_get_style_pad_left(obj, 0) - lv_obj_get_style_pad_right(obj, 0) -
           2 * lv_obj_get_style_border_width(obj, 0);
}

int32_t lv_obj_get_content_height(const lv_obj_t * obj)
{
    return lv_obj_get_height(obj) - lv_obj_get_style_pad_top(obj, 0) - lv_obj_get_style_pad_bottom(obj, 0) -
           2 * lv_obj_get_style_border_width(obj, 0);
}

void lv_obj_get_content_coords(const lv_obj_t * obj, lv_area_t * area)
{
    int32_t bw = lv_obj_get_style_border_width(obj, 0);
    *area = obj->coords;
    area->x1 += bw + lv_obj_get_style_pad_left(obj, 0);
    area->x2 -= bw + lv_obj_get_style_pad_right(obj, 0);
    area->y1 += bw + lv_obj_get_style_pad_top(obj, 0);
    area->y2 -= bw + lv_obj_get_style_pad_bottom(obj, 0);
}

// Asks the widget by event, which needs a non-const object. Children do not count here, unlike in
// content_w().
int32_t lv_obj_get_self_width(const lv_obj_t * obj)
{
    lv_point_t p;
    self_size(const_cast<lv_obj_t *>(obj), &p);
    return p.x;
}

int32_t lv_obj_get_self_height(const lv_obj_t * obj)
{
    lv_point_t p;
    self_size(const_cast<lv_obj_t *>(obj), &p);
    return p.y;
}

// Only marks the layout dirty; the widget is asked for its new size during the next pass. To be
// called when the widget's content has changed.
bool lv_obj_refresh_self_size(lv_obj_t * obj)
{
    lv_obj_mark_layout_as_dirty(obj);
    return true;
}

// Both limits may be percentages of ref_width, but width itself must already be in pixels.
int32_t lv_clamp_width(int32_t width, int32_t min_width, int32_t max_width, int32_t ref_width)
{
    int32_t mn = lv_pct_to_px(min_width, ref_width), mx = lv_pct_to_px(max_width, ref_width);
    return LV_CLAMP(mn, width, mx);
}

int32_t lv_clamp_height(int32_t height, int32_t min_height, int32_t max_height, int32_t ref_height)
{
    int32_t mn = lv_pct_to_px(min_height, ref_height), mx = lv_pct_to_px(max_height, ref_height);
    return LV_CLAMP(mn, height, mx);
}

/* ---- Invalidation and visibility ---- */

bool lv_obj_area_is_visible(const lv_obj_t * obj, lv_area_t * area)
{
    // The area is clipped in place step by step, so after a false result it may hold a partly
    // clipped value and should not be used.
    if(!is_shown(obj)) return false;
    lv_display_t * d = lv_obj_get_display(obj);
    if(d == nullptr) return false;
    lv_area_t scr = {0, 0, d->hor_res - 1, d->ver_res - 1};
    if(!lv_area_intersect(area, area, &scr)) return false;
    /* Clip to the parents (children outside them are not drawn). */
    for(const lv_obj_t * p = obj->parent; p; p = p->parent) {
        // Such a parent does not clip its children, but the parents further up still do, so the
        // walk goes on.
        if(lv_obj_has_flag(p, LV_OBJ_FLAG_OVERFLOW_VISIBLE)) continue;
        lv_area_t pa = p->coords;
        int32_t ext = lv_obj_get_ext_draw_size(p);
        (void)ext;
        if(!lv_area_intersect(area, area, &pa)) return false;
    }
    return true;
}

bool lv_obj_is_visible(const lv_obj_t * obj)
{
    lv_area_t a = obj->coords;
    return lv_obj_area_is_visible(obj, &a);
}

void lv_obj_invalidate_area(const lv_obj_t * obj, const lv_area_t * area)
{
    lv_display_t * d = lv_obj_get_display(obj);
    if(d == nullptr || !lv_display_is_invalidation_enabled(d)) return;
    // A copy, because the visibility test clips the area it is given. Only the part that can be
    // seen is reported to the display.
    lv_area_t a = *area;
    if(lv_obj_area_is_visible(obj, &a)) lv_inv_area(d, &a);
}

void lv_obj_invalidate(const lv_obj_t * obj)
{
    if(obj == nullptr) return;
    lv_area_t a = obj->coords;
    // An empty area has to be dropped before it is enlarged: with width 0 and an extra draw size
    // of 5 it would turn into 10 pixels to redraw.
    if(a.x2 < a.x1 || a.y2 < a.y1) return;
    int32_t ext = lv_obj_get_ext_draw_size(obj);
    lv_area_increase(&a, ext, ext);
    lv_obj_invalidate_area(obj, &a);
}

void lv_obj_set_ext_click_area(lv_obj_t * obj, int32_t size)
{
    // The optional attributes are allocated when first needed, so each setter that writes them
    // makes sure they exist. The matching getters return a default while they are absent.
    lv_obj_allocate_spec_attr(obj);
    obj->spec_attr->ext_click_pad = size;
}

void lv_obj_get_click_area(const lv_obj_t * obj, lv_area_t * area)
{
    *area = obj->coords;
    if(obj->spec_attr) lv_area_increase(area, obj->spec_attr->ext_click_pad, obj->spec_attr->ext_click_pad);
}

// The rectangle test runs first, so the event is sent only for points inside the click area. With
// ADV_HITTEST the answer starts as true and a handler can refuse the point by clearing res, for
// example for a round widget.
bool lv_obj_hit_test(lv_obj_t * obj, const lv_point_t * point)
{
    if(!lv_obj_has_flag(obj, LV_OBJ_FLAG_CLICKABLE)) return false;
    lv_area_t a;
    lv_obj_get_click_area(obj, &a);
    if(!lv_area_is_point_on(&a, point, 0)) return false;
    if(lv_obj_has_flag(obj, LV_OBJ_FLAG_ADV_HITTEST)) {
        lv_hit_test_info_t info = {point, true};
        lv_obj_send_event(obj, LV_EVENT_HIT_TEST, &info);
        return info.res;
    }
    return true;
}

/* ---- Scrolling ---- */

void lv_obj_set_scrollbar_mode(lv_obj_t * obj, lv_scrollbar_mode_t mode)
{
    lv_obj_allocate_spec_attr(obj);
    obj->spec_attr->scrollbar_mode = mode;
    // The new mode can make the bars appear or vanish, so the object is redrawn.
    lv_obj_invalidate(obj);
}

void lv_obj_set_scroll_dir(lv_obj_t * obj, lv_dir_t dir)
{
    lv_obj_allocate_spec_attr(obj);
    obj->spec_attr->scroll_dir = dir;
}

void lv_obj_set_scroll_snap_x(lv_obj_t * obj, lv_scroll_snap_t align)
{
    lv_obj_allocate_spec_attr(obj);
    obj->spec_attr->scroll_snap_x = align;
}

void lv_obj_set_scroll_snap_y(lv_obj_t * obj, lv_scroll_snap_t align)
{
    lv_obj_allocate_spec_attr(obj);
    obj->spec_attr->scroll_snap_y = align;
}

lv_scrollbar_mode_t lv_obj_get_scrollbar_mode(const lv_obj_t * obj)
{
    return obj->spec_attr ? static_cast<lv_scrollbar_mode_t>(obj->spec_attr->scrollbar_mode) : LV_SCROLLBAR_MODE_AUTO;
}

lv_dir_t lv_obj_get_scroll_dir(const lv_obj_t * obj)
{
    return obj->spec_attr ? static_cast<lv_dir_t>(obj->spec_attr->scroll_dir) : LV_DIR_ALL;
}

lv_scroll_snap_t lv_obj_get_scroll_snap_x(const lv_obj_t * obj)
{
    return obj->spec_attr ? static_cast<lv_scroll_snap_t>(obj->spec_attr->scroll_snap_x) : LV_SCROLL_SNAP_NONE;
}

lv_scroll_snap_t lv_obj_get_scroll_snap_y(const lv_obj_t * obj)
{
    return obj->spec_attr ? static_cast<lv_scroll_snap_t>(obj->spec_attr->scroll_snap_y) : LV_SCROLL_SNAP_NONE;
}

// A positive value means the content has moved left by that many pixels; the layout subtracts it
// from the content origin.
int32_t lv_obj_get_scroll_x(const lv_obj_t * obj) { return obj->spec_attr ? obj->spec_attr->scroll.x : 0; }
int32_t lv_obj_get_scroll_y(const lv_obj_t * obj) { return obj->spec_attr ? obj->spec_attr->scroll.y : 0; }
int32_t lv_obj_get_scroll_top(lv_obj_t * obj) { return lv_obj_get_scroll_y(obj); }
int32_t lv_obj_get_scroll_left(lv_obj_t * obj) { return lv_obj_get_scroll_x(obj); }

// How many pixels the content still reaches below the content box; negative when it ends above the
// bottom. With the box ending at y = 89, a child whose y2 is 149 gives 60. Hidden and floating
// children do not count, as they are not part of the scrolled content.
int32_t lv_obj_get_scroll_bottom(lv_obj_t * obj)
{
    int32_t bw = lv_obj_get_style_border_width(obj, 0);
    int32_t pb = lv_obj_get_style_pad_bottom(obj, 0), pt = lv_obj_get_style_pad_top(obj, 0);
    int32_t child_res = LV_COORD_MIN;
    for(uint32_t i = 0; i < lv_obj_get_child_count(obj); i++) {
        lv_obj_t * c = obj->spec_attr->children[i];
        if(lv_obj_has_flag_any(c, static_cast<lv_obj_flag_t>(LV_OBJ_FLAG_HIDDEN | LV_OBJ_FLAG_FLOATING))) continue;
        child_res = LV_MAX(child_res, c->coords.y2 + lv_obj_get_style_margin_bottom(c, 0));
    }
    // LV_COORD_MIN stands for no counted child. It is left as it is, since subtracting from it
    // could overflow, and LV_MAX below then picks the widget's own content.
    if(child_res != LV_COORD_MIN) child_res -= obj->coords.y2 - pb - bw;
    int32_t self_h = lv_obj_get_self_height(obj);
    // Child coordinates already contain the scroll offset, but the self size does not, so it is
    // taken off here. A self height of 150 in a box of 80, scrolled by 20, leaves 50.
    self_h = self_h - (lv_obj_get_height(obj) - pt - pb - 2 * bw) - lv_obj_get_scroll_y(obj);
    return LV_MAX(child_res, self_h);
}

// The horizontal counterpart of lv_obj_get_scroll_bottom(), with the same sign rule.
int32_t lv_obj_get_scroll_right(lv_obj_t * obj)
{
    int32_t bw = lv_obj_get_style_border_width(obj, 0);
    int32_t pr = lv_obj_get_style_pad_right(obj, 0), pl = lv_obj_get_style_pad_left(obj, 0);
    int32_t child_res = LV_COORD_MIN;
    for(uint32_t i = 0; i < lv_obj_get_child_count(obj); i++) {
        lv_obj_t * c = obj->spec_attr->children[i];
        if(lv_obj_has_flag_any(c, static_cast<lv_obj_flag_t>(LV_OBJ_FLAG_HIDDEN | LV_OBJ_FLAG_FLOATING))) continue;
        child_res = LV_MAX(child_res, c->coords.x2 + lv_obj_get_style_margin_right(c, 0));
    }
    if(child_res != LV_COORD_MIN) child_res -= obj->coords.x2 - pr - bw;
    int32_t self_w = lv_obj_get_self_width(obj);
    self_w = self_w - (lv_obj_get_width(obj) - pl - pr - 2 * bw) - lv_obj_get_scroll_x(obj);
    return LV_MAX(child_res, self_w);
}

namespace {
// Limits of the scroll animation time in milliseconds.
constexpr uint32_t kScrollAnimTimeMin = 200;
constexpr uint32_t kScrollAnimTimeMax = 400;

// The animated value is the negated scroll position, and adding the current scroll turns it into a
// step. At scroll 30, a value of -50 gives a step of -20, which brings the scroll to 50. The
// function also identifies the animation, so each axis can be looked up and stopped separately.
void scroll_x_anim(void * obj, int32_t v)
{
    lv_obj_t * o = static_cast<lv_obj_t *>(obj);
    lv_obj_scroll_by_raw(o, v + lv_obj_get_scroll_x(o), 0);
}

void scroll_y_anim(void * obj, int32_t v)
{
    lv_obj_t * o = static_cast<lv_obj_t *>(obj);
    lv_obj_scroll_by_raw(o, 0, v + lv_obj_get_scroll_y(o));
}

// Each axis has its own animation, so scrolling both axes sends the event twice.
void scroll_anim_completed(lv_anim_t * a)
{
    lv_obj_send_event(static_cast<lv_obj_t *>(a->var), LV_EVENT_SCROLL_END, nullptr);
}

/* How far parent scrolls on one axis to bring `area` (or child, when it snaps) into view,
 * `pending` being what animated scrolls will still move. */
int32_t axis_scroll_into_view(const lv_area_t * area, lv_obj_t * child, lv_obj_t * parent, bool hor, int32_t pending)
{
    lv_scroll_snap_t snap = hor ? lv_obj_get_scroll_snap_x(parent) : lv_obj_get_scroll_snap_y(parent);
    // When the parent snaps, the child itself has to line up, so its coordinates are used in place
    // of the requested area.
    const lv_area_t * at = snap != LV_SCROLL_SNAP_NONE ? &child->coords : area;
    int32_t a1 = hor ? at->x1 : at->y1, a2 = hor ? at->x2 : at->y2;
    int32_t p1 = hor ? parent->coords.x1 : parent->coords.y1, p2 = hor ? parent->coords.x2 : parent->coords.y2;
    int32_t space_start = hor ? lv_obj_get_style_space_left(parent, 0) : lv_obj_get_style_space_top(parent, 0);
    int32_t space_end = hor ? lv_obj_get_style_space_right(parent, 0) : lv_obj_get_style_space_bottom(parent, 0);
    // How far the area begins before the visible box, once pending moves have finished. end_diff
    // likewise tells how far it ends beyond the box. For a box from 0 to 99 and an area from 120
    // to 139, end_diff is 40 and the scroll becomes -40.
    int32_t start_diff = p1 + space_start - a1 - pending;
    int32_t end_diff = -(p2 - space_end - a2 - pending);
    int32_t parent_len = (p2 - p1 + 1) - space_start - space_end;
    int32_t scroll = 0;
    // The area covers the box on both sides, so scrolling could not show more of it.
    if(start_diff >= 0 && end_diff >= 0) scroll = 0;
    else if(start_diff > 0) {
        scroll = start_diff;
        /* not scrolled in past the start */
        int32_t s = hor ? lv_obj_get_scroll_left(parent) : lv_obj_get_scroll_top(parent);
        if(s - scroll < 0) scroll = 0;
    }
    else if(end_diff > 0) {
        scroll = -end_diff;
        int32_t e = hor ? lv_obj_get_scroll_right(parent) : lv_obj_get_scroll_bottom(parent);
        // A scroll that would pull the end of the content into the box is dropped as a whole, not
        // shortened.
        if(e + scroll < 0) scroll = 0;
    }
    // The earlier value cancels out in these cases: START gives the box start minus a1, whatever
    // scroll was before. Snapping therefore moves the child even when it was already in view.
    switch(snap) {
        case LV_SCROLL_SNAP_START: scroll += p1 + space_start - (a1 + scroll); break;
        case LV_SCROLL_SNAP_END: scroll += p2 - space_end - (a2 + scroll); break;
        case LV_SCROLL_SNAP_CENTER: scroll += p1 + space_start + parent_len / 2 - ((a2 - a1 + 1) / 2 + a1 + scroll); break;
        default: break;
    }
    return scroll;
}

/* Scroll obj's ancestors, from the parent outwards, so that `area` comes into view;
 * `scroll_value` collects what the animated scrolls will still move. */
void scroll_area_into_view(const lv_area_t * area, lv_obj_t * child, lv_point_t * scroll_value, lv_anim_enable_t anim_en)
{
    // The parent must exist; both callers make sure of it.
    lv_obj_t * parent = lv_obj_get_parent(child);
    // Only this level is skipped. The recursive caller goes on with the next ancestor.
    if(!lv_obj_has_flag(parent, LV_OBJ_FLAG_SCROLLABLE)) return;
    lv_dir_t scroll_dir = lv_obj_get_scroll_dir(parent);

    int32_t y_scroll = axis_scroll_into_view(area, child, parent, false, scroll_value->y);
    int32_t x_scroll = axis_scroll_into_view(area, child, parent, true, scroll_value->x);

    /* a pending scroll animation ends here */
    bool y_del = lv_anim_delete(parent, scroll_y_anim);
    bool x_del = lv_anim_delete(parent, scroll_x_anim);
    if(y_del || x_del) {
        // A result other than OK can mean a handler deleted the parent, so it must not be used any
        // further.
        if(lv_obj_send_event(parent, LV_EVENT_SCROLL_END, nullptr) != LV_RESULT_OK) return;
    }

    // The directions name the way the content may move: without LV_DIR_LEFT a negative x_scroll is
    // dropped, without LV_DIR_RIGHT a positive one.
    if((scroll_dir & LV_DIR_LEFT) == 0 && x_scroll < 0) x_scroll = 0;
    if((scroll_dir & LV_DIR_RIGHT) == 0 && x_scroll > 0) x_scroll = 0;
    if((scroll_dir & LV_DIR_TOP) == 0 && y_scroll < 0) y_scroll = 0;
    if((scroll_dir & LV_DIR_BOTTOM) == 0 && y_scroll > 0) y_scroll = 0;

    // An animated scroll has not moved any coordinates yet, so outer ancestors must be told about
    // it. An immediate one already changed the coordinates that area points to, and counting it
    // again would move too far.
    scroll_value->x += anim_en ? x_scroll : 0;
    scroll_value->y += anim_en ? y_scroll : 0;
    lv_obj_scroll_by(parent, x_scroll, y_scroll, anim_en);
}
} // namespace

// Where the scroll position will come to rest. The animations run on negated positions, hence the
// sign change; without one the current position is the answer.
void lv_obj_get_scroll_end(lv_obj_t * obj, lv_point_t * end)
{
    lv_anim_t * a = lv_anim_get(obj, scroll_x_anim);
    end->x = a ? -a->end_value : lv_obj_get_scroll_x(obj);
    a = lv_anim_get(obj, scroll_y_anim);
    end->y = a ? -a->end_value : lv_obj_get_scroll_y(obj);
}

// Moves the content by dx and dy without any limit; a positive dx moves it right and so lowers
// scroll.x. Offset and child coordinates must change together, so that the next layout computes
// the same places.
lv_result_t lv_obj_scroll_by_raw(lv_obj_t * obj, int32_t dx, int32_t dy)
{
    if(dx == 0 && dy == 0) return LV_RESULT_OK;
    lv_obj_allocate_spec_attr(obj);
    obj->spec_attr->scroll.x -= dx;
    obj->spec_attr->scroll.y -= dy;
    lv_obj_move_children_by(obj, dx, dy, true);
    lv_result_t res = lv_obj_send_event(obj, LV_EVENT_SCROLL, nullptr);
    // A handler may have deleted the object, so nothing may touch it after a failed event.
    if(res != LV_RESULT_OK) return res;
    lv_obj_invalidate(obj);
    return LV_RESULT_OK;
}

/* Starts the scroll animation of one axis, over half the display's size on that axis at the
 * scroll speed; false when a SCROLL_BEGIN handler stopped it. */
static bool start_scroll_anim(lv_obj_t * obj, lv_anim_t * a, bool hor, int32_t delta)
{
    lv_display_t * d = lv_obj_get_display(obj);
    int32_t size = hor ? lv_display_get_horizontal_resolution(d) : lv_display_get_vertical_resolution(d);
    lv_anim_set_duration(a, lv_anim_speed_clamped(size >> 1, kScrollAnimTimeMin, kScrollAnimTimeMax));
    int32_t scrolled = hor ? lv_obj_get_scroll_x(obj) : lv_obj_get_scroll_y(obj);
    // From the current negated position to the one delta further: at scroll 30 with delta -20 the
    // values run from -30 to -50.
    lv_anim_set_values(a, -scrolled, -scrolled + delta);
    lv_anim_set_exec_cb(a, hor ? scroll_x_anim : scroll_y_anim);
    lv_anim_set_path_cb(a, lv_anim_path_ease_out);
    // The handlers receive the animation before it starts and can still adjust it, for instance
    // its duration.
    if(lv_obj_send_event(obj, LV_EVENT_SCROLL_BEGIN, a) != LV_RESULT_OK) return false;
    lv_anim_start(a);
    return true;
}

// Applies no limits; lv_obj_scroll_by_bounded() is the variant that stops at the content's ends.
// In both modes the object gets SCROLL_BEGIN before it moves and SCROLL_END when the movement is
// over.
void lv_obj_scroll_by(lv_obj_t * obj, int32_t dx, int32_t dy, lv_anim_enable_t anim_en)
{
    if(dx == 0 && dy == 0) return;
    if(anim_en == LV_ANIM_ON) {
        lv_anim_t a;
        lv_anim_init(&a);
        lv_anim_set_var(&a, obj);
        lv_anim_set_completed_cb(&a, scroll_anim_completed);
        // One animation record serves both axes in turn, as lv_anim_start() keeps its own copy. If
        // the first axis is refused, the second is not started either.
        if(dx && !start_scroll_anim(obj, &a, true, dx)) return;
        if(dy && !start_scroll_anim(obj, &a, false, dy)) return;
    }
    else {
        /* a pending animation gives way */
        lv_anim_delete(obj, scroll_y_anim);
        lv_anim_delete(obj, scroll_x_anim);
        // Each step runs only if the one before succeeded, because a handler may delete the object
        // in between.
        if(lv_obj_send_event(obj, LV_EVENT_SCROLL_BEGIN, nullptr) != LV_RESULT_OK) return;
        if(lv_obj_scroll_by_raw(obj, dx, dy) != LV_RESULT_OK) return;
        lv_obj_send_event(obj, LV_EVENT_SCROLL_END, nullptr);
    }
}

void lv_obj_scroll_by_bounded(lv_obj_t * obj, int32_t dx, int32_t dy, lv_anim_enable_t anim_en)
{
    if(dx == 0 && dy == 0) return;
    /* the bounds need the final sizes */
    lv_obj_update_layout(obj);
    /* no further than the content reaches */
    int32_t x_cur = -lv_obj_get_scroll_x(obj);
    // The target as a negated scroll position, allowed from -max to 0. At scroll 20 with 80 more
    // pixels to the right, max is 100; a dx of -150 asks for -170, is limited to -100 and becomes
    // a dx of -80.
    int32_t x = x_cur + dx;
    if(x > 0) x = 0;
    if(x < 0) {
        int32_t max = LV_MAX(lv_obj_get_scroll_left(obj) + lv_obj_get_scroll_right(obj), 0);
        if(x < -max) x = -max;
    }
    int32_t y_cur = -lv_obj_get_scroll_y(obj);
    int32_t y = y_cur + dy;
    if(y > 0) y = 0;
    if(y < 0) {
        int32_t max = LV_MAX(lv_obj_get_scroll_top(obj) + lv_obj_get_scroll_bottom(obj), 0);
        if(y < -max) y = -max;
    }
    dx = x - x_cur;
    dy = y - y_cur;
    // At a limit nothing is left to do, so no scroll events are sent.
    if(dx || dy) lv_obj_scroll_by(obj, dx, dy, anim_en);
}

void lv_obj_scroll_to(lv_obj_t * obj, int32_t x, int32_t y, lv_anim_enable_t anim_en)
{
    lv_obj_scroll_to_x(obj, x, anim_en);
    lv_obj_scroll_to_y(obj, y, anim_en);
}

void lv_obj_scroll_to_x(lv_obj_t * obj, int32_t x, lv_anim_enable_t anim_en)
{
    // A running animation would overwrite the new position. Once it is stopped, the distance is
    // measured from where it left the content: at 20 with target 50 the step is -30.
    lv_anim_delete(obj, scroll_x_anim);
    lv_obj_scroll_by_bounded(obj, lv_obj_get_scroll_x(obj) - x, 0, anim_en);
}

void lv_obj_scroll_to_y(lv_obj_t * obj, int32_t y, lv_anim_enable_t anim_en)
{
    lv_anim_delete(obj, scroll_y_anim);
    lv_obj_scroll_by_bounded(obj, 0, lv_obj_get_scroll_y(obj) - y, anim_en);
}

void lv_obj_scroll_to_view(lv_obj_t * obj, lv_anim_enable_t anim_en)
{
    // A screen has no parent that could scroll.
    if(lv_obj_get_parent(obj) == nullptr) return;
    lv_obj_update_layout(obj);
    lv_point_t p = {0, 0};
    scroll_area_into_view(&obj->coords, obj, &p, anim_en);
}

void lv_obj_scroll_to_view_recursive(lv_obj_t * obj, lv_anim_enable_t anim_en)
{
    lv_obj_update_layout(obj);
    lv_point_t p = {0, 0};
    lv_obj_t * child = obj;
    for(lv_obj_t * parent = lv_obj_get_parent(child); parent; parent = lv_obj_get_parent(parent)) {
        // The area stays that of obj at all levels, while child is the direct child of the parent
        // being scrolled, which is what that parent snaps to. p carries the pending animated moves
        // outwards.
        scroll_area_into_view(&obj->coords, child, &p, anim_en);
        child = parent;
    }
}

// True only while an input device scrolls the object; a running scroll animation alone does not
// count.
bool lv_obj_is_scrolling(const lv_obj_t * obj)
{
    for(lv_indev_t * i = lv_indev_get_next(nullptr); i; i = lv_indev_get_next(i))
        if(lv_indev_get_scroll_obj(i) == obj) return true;
    return false;
}

void lv_obj_update_snap(lv_obj_t * obj, lv_anim_enable_t anim_en)
{
    // The distance to the snap point is measured on coordinates, so they must be current.
    lv_obj_update_layout(obj);
    lv_point_t p;
    lv_indev_scroll_get_snap_dist(obj, &p);
    lv_obj_scroll_by(obj, p.x, p.y, anim_en);
}

void lv_obj_get_scrollbar_area(lv_obj_t * obj, lv_area_t * hor, lv_area_t * ver)
{
    // Both areas start out empty, with x2 below x1, so a bar that is not drawn, or an early
    // return, leaves an area without pixels.
    lv_area_set(hor, 0, 0, -1, -1);
    lv_area_set(ver, 0, 0, -1, -1);
    if(!lv_obj_has_flag(obj, LV_OBJ_FLAG_SCROLLABLE)) return;
    lv_scrollbar_mode_t sm = lv_obj_get_scrollbar_mode(obj);
    if(sm == LV_SCROLLBAR_MODE_OFF) return;
    /* ACTIVE: only while an input device scrolls the object */
    lv_indev_t * indev = lv_indev_get_next(nullptr);
    if(sm == LV_SCROLLBAR_MODE_ACTIVE) {
        while(indev && lv_indev_get_scroll_obj(indev) != obj) indev = lv_indev_get_next(indev);
        if(indev == nullptr) return;
    }
    int32_t st = lv_obj_get_scroll_top(obj), sb = lv_obj_get_scroll_bottom(obj);
    int32_t sl = lv_obj_get_scroll_left(obj), sr = lv_obj_get_scroll_right(obj);
    lv_dir_t dir = lv_obj_get_scroll_dir(obj);
    /* AUTO: whenever the content reaches beyond the object */
    bool ver_draw = (dir & LV_DIR_VER) &&
                    (sm == LV_SCROLLBAR_MODE_ON || (sm == LV_SCROLLBAR_MODE_AUTO && (st > 0 || sb > 0)) ||
                     (sm == LV_SCROLLBAR_MODE_ACTIVE && lv_indev_get_scroll_dir(indev) == LV_DIR_VER));
    bool hor_draw = (dir & LV_DIR_HOR) &&
                    (sm == LV_SCROLLBAR_MODE_ON || (sm == LV_SCROLLBAR_MODE_AUTO && (sl > 0 || sr > 0)) ||
                     (sm == LV_SCROLLBAR_MODE_ACTIVE && lv_indev_get_scroll_dir(indev) == LV_DIR_HOR));
    if(!hor_draw && !ver_draw) return;
    // Bars whose background and border are both practically transparent would not be seen, so no
    // area is reported.
    if(lv_obj_get_style_bg_opa(obj, LV_PART_SCROLLBAR) < LV_OPA_MIN &&
       lv_obj_get_style_border_opa(obj, LV_PART_SCROLLBAR) < LV_OPA_MIN) return;

    int32_t top = lv_obj_get_style_pad_top(obj, LV_PART_SCROLLBAR);
    int32_t bottom = lv_obj_get_style_pad_bottom(obj, LV_PART_SCROLLBAR);
    int32_t left = lv_obj_get_style_pad_left(obj, LV_PART_SCROLLBAR);
    int32_t right = lv_obj_get_style_pad_right(obj, LV_PART_SCROLLBAR);
    int32_t thickness = lv_obj_get_style_width(obj, LV_PART_SCROLLBAR);
    int32_t min_size = LV_DPX(10);
    int32_t obj_h = lv_obj_get_height(obj), obj_w = lv_obj_get_width(obj);
    // When both bars are drawn, each gives up the other's thickness at its end, so they do not
    // meet in the corner.
    int32_t ver_space = ver_draw ? thickness : 0;
    int32_t hor_space = hor_draw ? thickness : 0;

    int32_t content_h = obj_h + st + sb;
    if(ver_draw && content_h) {
        ver->y1 = obj->coords.y1;
        ver->y2 = obj->coords.y2;
        ver->x2 = obj->coords.x2 - right;
        ver->x1 = ver->x2 - thickness + 1;
        int32_t track = obj_h - top - bottom - hor_space;
        // The bar takes the same share of the track as the visible part takes of the content. For
        // a height of 100 with 100 hidden above and 200 below, the content is 400 and a track of
        // 100 gives a length of 25, unless min_size is larger.
        int32_t len = LV_MAX(track * obj_h / content_h, min_size);
        int32_t rem = track - len;
        int32_t scroll_h = content_h - obj_h;
        // Everything fits, which can still ask for a bar in ON mode; it then spans the track.
        if(scroll_h <= 0) {
            ver->y1 = obj->coords.y1 + top;
            ver->y2 = obj->coords.y2 - bottom - hor_space - 1;
        }
        else {
            // Placed from the amount hidden below: with 75 pixels of free track, 200 hidden below
            // and 300 in all, y is 75 - 50 = 25. With nothing left below, the bar reaches the end.
            int32_t y = rem - rem * sb / scroll_h;
            ver->y1 = obj->coords.y1 + y + top;
            ver->y2 = ver->y1 + len - 1;
            // When the content is pulled beyond its start, st is negative and the computed place
            // lies before the track. The bar is held at the edge and shrinks, but not below
            // min_size.
            if(ver->y1 < obj->coords.y1 + top) {
                ver->y1 = obj->coords.y1 + top;
                if(ver->y1 + min_size > ver->y2) ver->y2 = ver->y1 + min_size;
            }
            // The same at the other end, when the content is pulled beyond its bottom and sb is
            // negative.
            if(ver->y2 > obj->coords.y2 - hor_space - bottom) {
                ver->y2 = obj->coords.y2 - hor_space - bottom;
                if(ver->y2 - min_size < ver->y1) ver->y1 = ver->y2 - min_size;
            }
        }
    }

    int32_t content_w = obj_w + sl + sr;
    // Same calculation along the x axis, positioned from the amount hidden on the right.
    if(hor_draw && content_w) {
        hor->y2 = obj->coords.y2 - bottom;
        hor->y1 = hor->y2 - thickness + 1;
        hor->x1 = obj->coords.x1;
        hor->x2 = obj->coords.x2;
        int32_t track = obj_w - left - right - ver_space;
        int32_t len = LV_MAX(track * obj_w / content_w, min_size);
        int32_t rem = track - len;
        int32_t scroll_w = content_w - obj_w;
        if(scroll_w <= 0) {
            hor->x1 = obj->coords.x1 + left;
            hor->x2 = obj->coords.x2 - right - ver_space - 1;
        }
        else {
            int32_t x = rem - rem * sr / scroll_w;
            hor->x1 = obj->coords.x1 + x + left;
            hor->x2 = hor->x1 + len - 1;
            if(hor->x1 < obj->coords.x1 + left) {
                hor->x1 = obj->coords.x1 + left;
                if(hor->x1 + min_size > hor->x2) hor->x2 = hor->x1 + min_size;
            }
            if(hor->x2 > obj->coords.x2 - ver_space - right) {
                hor->x2 = obj->coords.x2 - ver_space - right;
                if(hor->x2 - min_size < hor->x1) hor->x1 = hor->x2 - min_size;
            }
        }
    }
}

void lv_obj_scrollbar_invalidate(lv_obj_t * obj)
{
    // Redraws the whole object, not just the strips of the bars.
    lv_obj_invalidate(obj);
}

void lv_obj_readjust_scroll(lv_obj_t * obj, lv_anim_enable_t anim_en)
{
    /* the far side must not stay scrolled in (with snapping the content may rest there) */
    if(lv_obj_get_scroll_snap_y(obj) == LV_SCROLL_SNAP_NONE) {
        int32_t st = lv_obj_get_scroll_top(obj), sb = lv_obj_get_scroll_bottom(obj);
        // sb below 0 means empty space under the content, and st above 0 means there is content
        // above to fill it. Taking the smaller amount avoids scrolling past the start: st = 30 and
        // sb = -50 move the content down by 30.
        if(sb < 0 && st > 0) lv_obj_scroll_by(obj, 0, LV_MIN(st, -sb), anim_en);
    }
    if(lv_obj_get_scroll_snap_x(obj) == LV_SCROLL_SNAP_NONE) {
        int32_t sl = lv_obj_get_scroll_left(obj), sr = lv_obj_get_scroll_right(obj);
        if(sr < 0 && sl > 0) lv_obj_scroll_by(obj, LV_MIN(sl, -sr), 0, anim_en);
    }
}

/* ---- Flex setters ---- */

void lv_flex_init(void) {}

// The flow has no effect until the layout style selects flex, so both are set together.
// lv_obj_set_flex_align() does the same.
void lv_obj_set_flex_flow(lv_obj_t * obj, lv_flex_flow_t flow)
{
    lv_obj_set_style_flex_flow(obj, flow, 0);
    lv_obj_set_style_layout(obj, LV_LAYOUT_FLEX, 0);
}

void lv_obj_set_flex_align(lv_obj_t * obj, lv_flex_align_t main_place, lv_flex_align_t cross_place,
                           lv_flex_align_t track_cross_place)
{
    lv_obj_set_style_flex_main_place(obj, main_place, 0);
    lv_obj_set_style_flex_cross_place(obj, cross_place, 0);
    lv_obj_set_style_flex_track_place(obj, track_cross_place, 0);
    lv_obj_set_style_layout(obj, LV_LAYOUT_FLEX, 0);
}

// The factor is read when the parent places its children, so it is the parent's layout that has to
// be redone. A value of 0 returns the item to its own size.
void lv_obj_set_flex_grow(lv_obj_t * obj, uint8_t grow)
{
    lv_obj_set_style_flex_grow(obj, grow, 0);
    if(obj->parent) lv_obj_mark_layout_as_dirty(obj->parent);
}
