/**
 * @file lv_draw.cpp
 * Draw descriptors, draw buffers, and the split of rectangles into fill,
 * border and shadow primitives, each announced to its object first.
 */
#include "../lv_internal.h"

#include <string.h>

// Turns each draw call into immediate software drawing: an entry point drops work that would not
// show, copies the caller's descriptor, announces the copy to its object and passes it to the
// matching lv_draw_sw_ function. As this is finished before the call returns, nothing is queued
// and the init, dispatch and finalize hooks are empty. lv_draw_rect() breaks one rectangle into
// several such calls, back to front. Drawing needs a layer with a draw buffer, and
// layer->_clip_area limits what counts as visible. Draw buffers carry an image header, which lets
// a finished layer be drawn as an image.
void lv_draw_init(void) {}
void lv_draw_deinit(void) {}
void lv_draw_dispatch(void) {}
void lv_draw_dispatch_wait_for_request(void) {}
void lv_draw_dispatch_request(void) {}
void lv_draw_finalize_task_creation(lv_layer_t * layer, lv_draw_task_t * t)
{
    (void)layer;
    (void)t;
}

// Zeroing leaves draw_buf null and send_task_events off, so the layer draws nothing and sends no
// events until the caller sets both; _clip_area has to be set as well.
void lv_layer_init(lv_layer_t * layer)
{
    memset(layer, 0, sizeof(*layer));
    layer->color_format = LV_COLOR_FORMAT_RGB565;
}

// Frees nothing: the tasks made by lv_draw_announce() live on its stack and are not linked into
// this list.
void lv_layer_reset(lv_layer_t * layer)
{
    layer->draw_task_head = nullptr;
}

lv_draw_task_type_t lv_draw_task_get_type(const lv_draw_task_t * t) { return t->type; }
void * lv_draw_task_get_draw_dsc(const lv_draw_task_t * t) { return t->draw_dsc; }
void lv_draw_task_get_area(const lv_draw_task_t * t, lv_area_t * area) { *area = t->area; }

// Each getter returns null when the task is of another type, so an event handler can try one and
// test the result. Otherwise the pointer leads to the entry point's private copy of the
// descriptor, and what the handler writes there changes what is drawn.
#define TASK_DSC_GETTER(fn, type_enum, dsc_type) \
    dsc_type * fn(lv_draw_task_t * task) \
    { \
        return task->type == type_enum ? static_cast<dsc_type *>(task->draw_dsc) : nullptr; \
    }
TASK_DSC_GETTER(lv_draw_task_get_fill_dsc, LV_DRAW_TASK_TYPE_FILL, lv_draw_fill_dsc_t)
TASK_DSC_GETTER(lv_draw_task_get_border_dsc, LV_DRAW_TASK_TYPE_BORDER, lv_draw_border_dsc_t)
TASK_DSC_GETTER(lv_draw_task_get_box_shadow_dsc, LV_DRAW_TASK_TYPE_BOX_SHADOW, lv_draw_box_shadow_dsc_t)
TASK_DSC_GETTER(lv_draw_task_get_label_dsc, LV_DRAW_TASK_TYPE_LABEL, lv_draw_label_dsc_t)
TASK_DSC_GETTER(lv_draw_task_get_image_dsc, LV_DRAW_TASK_TYPE_IMAGE, lv_draw_image_dsc_t)
TASK_DSC_GETTER(lv_draw_task_get_line_dsc, LV_DRAW_TASK_TYPE_LINE, lv_draw_line_dsc_t)
TASK_DSC_GETTER(lv_draw_task_get_arc_dsc, LV_DRAW_TASK_TYPE_ARC, lv_draw_arc_dsc_t)

void lv_draw_announce(lv_layer_t * layer, lv_draw_task_type_t type, void * dsc, const lv_area_t * area)
{
    // This cast holds only because every descriptor passed in has its lv_draw_dsc_base_t as the
    // first member; a new descriptor type must keep that layout.
    lv_draw_dsc_base_t * base = static_cast<lv_draw_dsc_base_t *>(dsc);
    // Set before the early returns, so the renderer finds the layer in the descriptor even when no
    // event is sent.
    base->layer = layer;
    lv_obj_t * obj = base->obj;
    // Two switches must both be on: the layer's send_task_events and the object's own flag. A
    // descriptor without an object is drawn silently.
    if(!layer->send_task_events || obj == nullptr) return;
    if(!lv_obj_has_flag(obj, LV_OBJ_FLAG_SEND_DRAW_TASK_EVENTS)) return;
    // The task is valid only while the event runs, so a handler must not keep its address. Its
    // area is a copy: changing it does not move the drawing, while changes made through draw_dsc
    // do take effect.
    lv_draw_task_t t;
    memset(&t, 0, sizeof(t));
    t.type = type;
    t.area = *area;
    t._real_area = *area;
    t.clip_area = layer->_clip_area;
    t.clip_area_original = layer->_clip_area;
    t.draw_dsc = dsc;
    t.opa = LV_OPA_COVER;
    // Sent before the renderer is called, which is what lets the handler still alter colours,
    // widths or opacity.
    lv_obj_send_event(obj, LV_EVENT_DRAW_TASK_ADDED, &t);
}

/* ---- Descriptor defaults ---- */

void lv_draw_rect_dsc_init(lv_draw_rect_dsc_t * d)
{
    // Opacities start at full, but the widths and bg_image_src stay zero, so lv_draw_rect() on a
    // fresh descriptor draws just a plain white background. Border, outline and shadow appear once
    // their width is set.
    memset(d, 0, sizeof(*d));
    d->bg_color = lv_color_white();
    d->bg_grad.stops[0].color = lv_color_white();
    d->bg_grad.stops[1].color = lv_color_black();
    d->bg_grad.stops[1].frac = 0xFF;
    d->bg_grad.stops_count = 2;
    d->border_color = lv_color_black();
    d->shadow_color = lv_color_black();
    d->bg_image_symbol_font = LV_FONT_DEFAULT;
    d->bg_opa = LV_OPA_COVER;
    d->bg_image_opa = LV_OPA_COVER;
    d->outline_opa = LV_OPA_COVER;
    d->border_opa = LV_OPA_COVER;
    d->shadow_opa = LV_OPA_COVER;
    d->border_side = LV_BORDER_SIDE_FULL;
    d->base.dsc_size = sizeof(*d);
}

void lv_draw_fill_dsc_init(lv_draw_fill_dsc_t * d)
{
    memset(d, 0, sizeof(*d));
    d->opa = LV_OPA_COVER;
    d->color = lv_color_white();
    d->base.dsc_size = sizeof(*d);
}

// Width stays 0, and lv_draw_border() returns at once for that, so the caller must set it.
void lv_draw_border_dsc_init(lv_draw_border_dsc_t * d)
{
    memset(d, 0, sizeof(*d));
    d->opa = LV_OPA_COVER;
    d->side = LV_BORDER_SIDE_FULL;
    d->base.dsc_size = sizeof(*d);
}

void lv_draw_box_shadow_dsc_init(lv_draw_box_shadow_dsc_t * d)
{
    memset(d, 0, sizeof(*d));
    d->opa = LV_OPA_COVER;
    d->base.dsc_size = sizeof(*d);
}

void lv_draw_label_dsc_init(lv_draw_label_dsc_t * d)
{
    memset(d, 0, sizeof(*d));
    d->opa = LV_OPA_COVER;
    d->color = lv_color_black();
    d->font = LV_FONT_DEFAULT;
    // Zero is a valid character position, so "no selection" needs its own value instead of the
    // zero left by memset.
    d->sel_start = LV_DRAW_LABEL_NO_TXT_SEL;
    d->sel_end = LV_DRAW_LABEL_NO_TXT_SEL;
    d->sel_color = lv_color_black();
    d->sel_bg_color = lv_palette_main(LV_PALETTE_BLUE);
    d->bidi_dir = LV_BASE_DIR_LTR;
    d->base.dsc_size = sizeof(*d);
}

void lv_draw_image_dsc_init(lv_draw_image_dsc_t * d)
{
    memset(d, 0, sizeof(*d));
    d->recolor = lv_color_black();
    d->opa = LV_OPA_COVER;
    // A scale left at zero would not equal LV_SCALE_NONE and would send lv_draw_image() down the
    // transform path.
    d->scale_x = LV_SCALE_NONE;
    d->scale_y = LV_SCALE_NONE;
    d->antialias = 1;
    d->base.dsc_size = sizeof(*d);
}

void lv_draw_line_dsc_init(lv_draw_line_dsc_t * d)
{
    memset(d, 0, sizeof(*d));
    d->width = 1;
    d->opa = LV_OPA_COVER;
    d->color = lv_color_black();
    d->base.dsc_size = sizeof(*d);
}

// The radius is left at 0, for which lv_draw_arc() draws nothing; the caller has to set it along
// with the centre and angles.
void lv_draw_arc_dsc_init(lv_draw_arc_dsc_t * d)
{
    memset(d, 0, sizeof(*d));
    d->width = 1;
    d->opa = LV_OPA_COVER;
    d->color = lv_color_black();
    d->base.dsc_size = sizeof(*d);
}

/* ---- Drawing entry points ---- */

static bool visible(lv_layer_t * layer, const lv_area_t * a)
{
    lv_area_t r;
    // Only the yes or no of the intersection matters; r is thrown away and clipping is left to the
    // renderer. The null tests come first, so callers may pass a null layer here.
    return layer && layer->draw_buf && lv_area_intersect(&r, a, &layer->_clip_area);
}

void lv_draw_fill(lv_layer_t * layer, const lv_draw_fill_dsc_t * dsc, const lv_area_t * coords)
{
    lv_draw_fill_in(layer, dsc, coords, nullptr, 0);
}

// The holder area and its radius go to the renderer unchanged and play no part in the visibility
// test. lv_draw_fill() is the same call without a holder.
void lv_draw_fill_in(lv_layer_t * layer, const lv_draw_fill_dsc_t * dsc, const lv_area_t * coords,
                     const lv_area_t * holder, int32_t holder_radius)
{
    if(dsc->opa <= LV_OPA_MIN || !visible(layer, coords)) return;
    // The handler may write to the descriptor, so it works on a copy and the caller's const one
    // stays as it was. The other entry points do the same.
    lv_draw_fill_dsc_t d = *dsc;
    lv_draw_announce(layer, LV_DRAW_TASK_TYPE_FILL, &d, coords);
    lv_draw_sw_fill(layer, &d, coords, holder, holder_radius);
}

void lv_draw_border(lv_layer_t * layer, const lv_draw_border_dsc_t * dsc, const lv_area_t * coords)
{
    if(dsc->opa <= LV_OPA_MIN || dsc->width <= 0 || dsc->side == LV_BORDER_SIDE_NONE || !visible(layer, coords)) return;
    lv_draw_border_dsc_t d = *dsc;
    lv_draw_announce(layer, LV_DRAW_TASK_TYPE_BORDER, &d, coords);
    lv_draw_sw_border(layer, &d, coords);
}

void lv_draw_box_shadow(lv_layer_t * layer, const lv_draw_box_shadow_dsc_t * dsc, const lv_area_t * coords)
{
    if(dsc->opa <= LV_OPA_MIN || dsc->width <= 0) return;
    // The test uses the area the shadow can reach, not the box itself, since a shadow may show
    // while its box is clipped away. With x from 10 to 19, ofs_x 2, spread 1 and width 4, the box
    // moves to 12..21 and grows by 5 to 7..26. The event and the renderer still get the box's own
    // coords.
    lv_area_t ext = *coords;
    lv_area_move(&ext, dsc->ofs_x, dsc->ofs_y);
    lv_area_increase(&ext, dsc->spread + dsc->width, dsc->spread + dsc->width);
    if(!visible(layer, &ext)) return;
    lv_draw_box_shadow_dsc_t d = *dsc;
    lv_draw_announce(layer, LV_DRAW_TASK_TYPE_BOX_SHADOW, &d, coords);
    lv_draw_sw_box_shadow(layer, &d, coords);
}

// Limits the radius to half the shorter side, so opposite corners cannot overlap. A 100 x 40
// rectangle with radius 500 gets min(500, 40 / 2) = 20.
static int32_t rect_radius(const lv_draw_rect_dsc_t * dsc, const lv_area_t * coords)
{
    return LV_MIN(dsc->radius, LV_MIN(lv_area_get_width(coords), lv_area_get_height(coords)) / 2);
}

static void bg_fill_dsc(const lv_draw_rect_dsc_t * dsc, int32_t radius, lv_draw_fill_dsc_t * f)
{
    lv_draw_fill_dsc_init(f);
    // The base is copied after the init, which would wipe it; it carries the object that
    // lv_draw_announce() sends the event to.
    f->base = dsc->base;
    f->radius = radius;
    f->color = dsc->bg_color;
    f->opa = dsc->bg_opa;
    f->grad = dsc->bg_grad;
}

// Draws the background colour or gradient alone, with no shadow, image, border or outline. Unlike
// lv_draw_rect() it fills the full coords, even under an opaque border.
void lv_draw_rect_bg_in(lv_layer_t * layer, const lv_draw_rect_dsc_t * dsc, const lv_area_t * coords,
                        const lv_area_t * holder, int32_t holder_radius)
{
    if(layer == nullptr || layer->draw_buf == nullptr || dsc->bg_opa <= LV_OPA_MIN) return;
    if(lv_area_get_width(coords) <= 0 || lv_area_get_height(coords) <= 0) return;
    lv_draw_fill_dsc_t f;
    bg_fill_dsc(dsc, rect_radius(dsc, coords), &f);
    lv_draw_fill_in(layer, &f, coords, holder, holder_radius);
}

void lv_draw_rect(lv_layer_t * layer, const lv_draw_rect_dsc_t * dsc, const lv_area_t * coords)
{
    if(layer == nullptr || layer->draw_buf == nullptr) return;
    int32_t w = lv_area_get_width(coords), h = lv_area_get_height(coords);
    if(w <= 0 || h <= 0) return;
    int32_t radius = rect_radius(dsc, coords);

    // The parts are painted in a fixed order, each over the ones before: shadow, background,
    // background image, border, outline. Moving a block changes what covers what.
    if(dsc->shadow_width > 0 && dsc->shadow_opa > LV_OPA_MIN) {
        lv_draw_box_shadow_dsc_t s;
        lv_draw_box_shadow_dsc_init(&s);
        s.base = dsc->base;
        s.radius = radius;
        s.color = dsc->shadow_color;
        s.width = dsc->shadow_width;
        s.spread = dsc->shadow_spread;
        s.ofs_x = dsc->shadow_offset_x;
        s.ofs_y = dsc->shadow_offset_y;
        s.opa = dsc->shadow_opa;
        // Tells the shadow renderer that an opaque background will be painted over the box
        // afterwards.
        s.bg_cover = dsc->bg_opa >= LV_OPA_MAX;
        lv_draw_box_shadow(layer, &s, coords);
    }
    if(dsc->bg_opa > LV_OPA_MIN) {
        lv_draw_fill_dsc_t f;
        bg_fill_dsc(dsc, radius, &f);
        /* Under an opaque border the background stops 1 px short, so no
         * background shows through the border's anti-aliased corners. */
        lv_area_t bg = *coords;
        // Only sides that have a border are pulled in; elsewhere the background must reach the
        // edge. With x from 0 to 99 and just the left side set, the fill covers 1..99. The radius
        // is still the one worked out from the full coords.
        if(dsc->border_width > 1 && dsc->border_opa >= LV_OPA_MAX && dsc->radius != 0) {
            if(dsc->border_side & LV_BORDER_SIDE_LEFT) bg.x1++;
            if(dsc->border_side & LV_BORDER_SIDE_TOP) bg.y1++;
            if(dsc->border_side & LV_BORDER_SIDE_RIGHT) bg.x2--;
            if(dsc->border_side & LV_BORDER_SIDE_BOTTOM) bg.y2--;
        }
        lv_draw_fill(layer, &f, &bg);
    }
    if(dsc->bg_image_src && dsc->bg_image_opa > LV_OPA_MIN) {
        // Only image descriptors and symbols are drawn as a background; a file path falls through
        // both branches and draws nothing.
        lv_image_src_t t = lv_image_src_get_type(dsc->bg_image_src);
        if(t == LV_IMAGE_SRC_VARIABLE) {
            const lv_image_dsc_t * img = static_cast<const lv_image_dsc_t *>(dsc->bg_image_src);
            lv_draw_image_dsc_t id;
            lv_draw_image_dsc_init(&id);
            id.base = dsc->base;
            id.src = img;
            id.header = img->header;
            id.opa = dsc->bg_image_opa;
            id.recolor = dsc->bg_image_recolor;
            id.recolor_opa = dsc->bg_image_recolor_opa;
            id.tile = dsc->bg_image_tiled;
            lv_area_t a;
            if(dsc->bg_image_tiled) a = *coords;
            else {
                // Centres the image at its own size. In a 100 px wide box, a 30 px image starts at
                // offset 35 and ends at 64, while a 120 px one starts at -10 and overhangs both
                // sides equally, which the clip below cuts off.
                a.x1 = coords->x1 + (w - static_cast<int32_t>(img->header.w)) / 2;
                a.y1 = coords->y1 + (h - static_cast<int32_t>(img->header.h)) / 2;
                a.x2 = a.x1 + img->header.w - 1;
                a.y2 = a.y1 + img->header.h - 1;
            }
            // The clip area is shared by everything drawn on the layer, so it is narrowed to the
            // rectangle only for this image and then put back. Left narrowed, it would cut off the
            // outline, which lies outside coords.
            lv_area_t clip_ori = layer->_clip_area;
            lv_area_t c;
            if(lv_area_intersect(&c, &clip_ori, coords)) {
                layer->_clip_area = c;
                lv_draw_image(layer, &id, &a);
            }
            layer->_clip_area = clip_ori;
        }
        else if(t == LV_IMAGE_SRC_SYMBOL) {
            lv_draw_label_dsc_t ld;
            lv_draw_label_dsc_init(&ld);
            ld.base = dsc->base;
            ld.text = static_cast<const char *>(dsc->bg_image_src);
            ld.font = static_cast<const lv_font_t *>(dsc->bg_image_symbol_font);
            // A symbol is text, so the recolor value serves directly as its colour.
            ld.color = dsc->bg_image_recolor;
            ld.opa = dsc->bg_image_opa;
            ld.align = LV_TEXT_ALIGN_CENTER;
            lv_point_t sz;
            lv_text_get_size(&sz, ld.text, ld.font, 0, 0, LV_COORD_MAX, LV_TEXT_FLAG_NONE);
            // The area spans the full width because the label's own alignment centres the text
            // sideways; only the vertical position is computed here. With h = 40 and a text height
            // of 16, the rows run from offset 12 to 27.
            lv_area_t a = {coords->x1, coords->y1 + (h - sz.y) / 2, coords->x2, coords->y1 + (h - sz.y) / 2 + sz.y - 1};
            lv_draw_label(layer, &ld, &a);
        }
    }
    // A border marked border_post is left out of this call altogether.
    if(dsc->border_width > 0 && dsc->border_opa > LV_OPA_MIN && dsc->border_side != LV_BORDER_SIDE_NONE &&
       !dsc->border_post) {
        lv_draw_border_dsc_t b;
        lv_draw_border_dsc_init(&b);
        b.base = dsc->base;
        b.radius = radius;
        b.color = dsc->border_color;
        b.opa = dsc->border_opa;
        b.width = dsc->border_width;
        b.side = dsc->border_side;
        lv_draw_border(layer, &b, coords);
    }
    if(dsc->outline_width > 0 && dsc->outline_opa > LV_OPA_MIN) {
        lv_draw_border_dsc_t b;
        lv_draw_border_dsc_init(&b);
        b.base = dsc->base;
        // An outline is a border on a larger box. With outline_pad 3 and width 2, pad is 5: x from
        // 10 to 19 becomes 5..24 and radius 4 becomes 9, so the curve stays concentric. Radius 0
        // stays 0, which keeps square corners square.
        int32_t pad = dsc->outline_pad + dsc->outline_width;
        lv_area_t a = *coords;
        lv_area_increase(&a, pad, pad);
        b.radius = radius == 0 ? 0 : radius + pad;
        b.color = dsc->outline_color;
        b.opa = dsc->outline_opa;
        b.width = dsc->outline_width;
        b.side = LV_BORDER_SIDE_FULL;
        lv_draw_border(layer, &b, &a);
    }
}

void lv_draw_label(lv_layer_t * layer, const lv_draw_label_dsc_t * dsc, const lv_area_t * coords)
{
    if(dsc->opa <= LV_OPA_MIN || dsc->text == nullptr || dsc->text[0] == '\0' || dsc->font == nullptr) return;
    if(!visible(layer, coords)) return;
    lv_draw_label_dsc_t d = *dsc;
    lv_draw_announce(layer, LV_DRAW_TASK_TYPE_LABEL, &d, coords);
    lv_draw_sw_label(layer, &d, coords);
}

void lv_draw_character(lv_layer_t * layer, lv_draw_label_dsc_t * dsc, const lv_point_t * point, uint32_t unicode_letter)
{
    // The buffer is zeroed and longer than the four bytes written at most, so the text always ends
    // in a null. The encoded letter holds its first byte lowest: U+00B0 in UTF-8 comes as 0xB0C2
    // and is stored as C2, B0. The buffer lives only for this call, which is enough because the
    // label is drawn before it returns.
    char buf[8] = {0};
    uint32_t enc = lv_text_unicode_to_encoded(unicode_letter);
    for(int i = 0; i < 4 && enc; i++) {
        buf[i] = static_cast<char>(enc & 0xFF);
        enc >>= 8;
    }
    lv_draw_label_dsc_t d = *dsc;
    d.text = buf;
    d.flag = static_cast<lv_text_flag_t>(d.flag | LV_TEXT_FLAG_EXPAND);
    // The point is the top left corner of the line. The width is just generous room for one glyph,
    // and the EXPAND flag keeps the text on one line.
    lv_area_t a = {point->x, point->y, point->x + 1000, point->y + lv_font_get_line_height(dsc->font) - 1};
    lv_draw_label(layer, &d, &a);
}

void lv_draw_image(lv_layer_t * layer, const lv_draw_image_dsc_t * dsc, const lv_area_t * coords)
{
    if(dsc->opa <= LV_OPA_MIN || dsc->src == nullptr || layer == nullptr || layer->draw_buf == nullptr) return;
    // Only in-memory image descriptors can be drawn; paths and symbols are ignored without an
    // error.
    if(lv_image_src_get_type(dsc->src) != LV_IMAGE_SRC_VARIABLE) return;
    lv_draw_image_dsc_t d = *dsc;
    const lv_image_dsc_t * img = static_cast<const lv_image_dsc_t *>(d.src);
    // Taken from the source itself, so a caller's header that is unset or out of date does no
    // harm.
    d.header = img->header;
    lv_area_t area = *coords;
    if(d.rotation || d.scale_x != LV_SCALE_NONE || d.scale_y != LV_SCALE_NONE) {
        // The transformed area comes out relative to the image's own corner, so it is then moved
        // to its place on the layer. It serves the visibility test and the event; the renderer
        // gets the untransformed coords and applies rotation and scale itself.
        lv_image_buf_get_transformed_area(&area, lv_area_get_width(coords), lv_area_get_height(coords), d.rotation,
                                          static_cast<uint16_t>(d.scale_x), static_cast<uint16_t>(d.scale_y), &d.pivot);
        lv_area_move(&area, coords->x1, coords->y1);
    }
    if(!visible(layer, &area)) return;
    d.image_area = *coords;
    lv_draw_announce(layer, LV_DRAW_TASK_TYPE_IMAGE, &d, &area);
    lv_draw_sw_image(layer, &d, coords);
}

// Here dsc->src points to a layer, not to an image. It is swapped for the layer's draw buffer,
// whose header starts with the image magic, so lv_draw_image() accepts it. A layer that never got
// a buffer is skipped.
void lv_draw_layer(lv_layer_t * layer, const lv_draw_image_dsc_t * dsc, const lv_area_t * coords)
{
    const lv_layer_t * src_layer = static_cast<const lv_layer_t *>(dsc->src);
    if(src_layer == nullptr || src_layer->draw_buf == nullptr) return;
    lv_draw_image_dsc_t d = *dsc;
    d.src = src_layer->draw_buf;
    lv_draw_image(layer, &d, coords);
}

void lv_draw_line(lv_layer_t * layer, const lv_draw_line_dsc_t * dsc)
{
    if(dsc->opa <= LV_OPA_MIN || dsc->width <= 0 || layer == nullptr || layer->draw_buf == nullptr) return;
    // Half the width plus 1 px of slack for rounding and soft edges. A line of width 3 from x = 10
    // to 20 gets hw = 2 and the range 8..22. The end points may come in either order, hence the
    // min and max.
    int32_t hw = dsc->width / 2 + 1;
    lv_area_t a;
    a.x1 = static_cast<int32_t>(LV_MIN(dsc->p1.x, dsc->p2.x)) - hw;
    a.x2 = static_cast<int32_t>(LV_MAX(dsc->p1.x, dsc->p2.x)) + hw;
    a.y1 = static_cast<int32_t>(LV_MIN(dsc->p1.y, dsc->p2.y)) - hw;
    a.y2 = static_cast<int32_t>(LV_MAX(dsc->p1.y, dsc->p2.y)) + hw;
    if(!visible(layer, &a)) return;
    lv_draw_line_dsc_t d = *dsc;
    lv_draw_announce(layer, LV_DRAW_TASK_TYPE_LINE, &d, &a);
    lv_draw_sw_line(layer, &d);
}

void lv_draw_arc(lv_layer_t * layer, const lv_draw_arc_dsc_t * dsc)
{
    if(dsc->opa <= LV_OPA_MIN || dsc->width <= 0 || dsc->radius == 0 || layer == nullptr || layer->draw_buf == nullptr) return;
    // The box of the whole circle is used whatever the angles are, so a short arc may pass the
    // visibility test although no part of it shows.
    lv_area_t a = {dsc->center.x - dsc->radius, dsc->center.y - dsc->radius, dsc->center.x + dsc->radius,
                   dsc->center.y + dsc->radius};
    if(!visible(layer, &a)) return;
    lv_draw_arc_dsc_t d = *dsc;
    lv_draw_announce(layer, LV_DRAW_TASK_TYPE_ARC, &d, &a);
    lv_draw_sw_arc(layer, &d);
}

/* ---- Images and draw buffers ---- */

lv_image_src_t lv_image_src_get_type(const void * src)
{
    if(src == nullptr) return LV_IMAGE_SRC_UNKNOWN;
    // The first byte alone decides. A path such as "A:img.bin" starts with 0x41 and counts as a
    // file, UTF-8 text starting with a multi-byte letter counts as a symbol, and a control byte
    // other than the magic is unknown. A symbol text must therefore not begin with an ASCII
    // letter.
    const uint8_t * u8 = static_cast<const uint8_t *>(src);
    if(u8[0] == LV_IMAGE_HEADER_MAGIC) return LV_IMAGE_SRC_VARIABLE;
    if(u8[0] >= 0x20 && u8[0] <= 0x7F) return LV_IMAGE_SRC_FILE;
    if(u8[0] >= 0x80) return LV_IMAGE_SRC_SYMBOL;
    return LV_IMAGE_SRC_UNKNOWN;
}

void lv_image_buf_get_transformed_area(lv_area_t * res, int32_t w, int32_t h, int32_t angle, uint16_t scale_x,
                                       uint16_t scale_y, const lv_point_t * pivot)
{
    if(angle == 0 && scale_x == LV_SCALE_NONE && scale_y == LV_SCALE_NONE) {
        // Areas include their last pixel, so a width of 10 ends at 9.
        lv_area_set(res, 0, 0, w - 1, h - 1);
        return;
    }
    // Transforms the four outer corners and takes their bounding box, with 2 px added on each side
    // for rounding and edge smoothing. A 10 x 10 image at double scale around (0, 0) has corners
    // from 0 to 20 and yields -2..22.
    lv_point_t p[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
    for(lv_point_t & q : p) {
        lv_point_transform(&q, angle, scale_x, scale_y, pivot, true);
        x1 = LV_MIN(x1, q.x);
        y1 = LV_MIN(y1, q.y);
        x2 = LV_MAX(x2, q.x);
        y2 = LV_MAX(y2, q.y);
    }
    lv_area_set(res, x1 - 2, y1 - 2, x2 + 2, y2 + 2);
}

uint32_t lv_draw_buf_width_to_stride(uint32_t w, lv_color_format_t cf)
{
    // Rounds the bits of a row up to whole bytes: 10 px at 1 bit give 17 >> 3 = 2 bytes, at 16
    // bits 167 >> 3 = 20. No further alignment is added.
    return (w * lv_color_format_get_bpp(cf) + 7) >> 3;
}

lv_result_t lv_draw_buf_init(lv_draw_buf_t * b, uint32_t w, uint32_t h, lv_color_format_t cf, uint32_t stride,
                             void * data, uint32_t data_size)
{
    // Wraps memory the caller owns: nothing is copied, and without the ALLOCATED flag
    // lv_draw_buf_destroy() will not free it. Data must outlive the buffer and hold all rows.
    // Width, height and stride are stored in 16 bits.
    memset(b, 0, sizeof(*b));
    if(stride == 0) stride = lv_draw_buf_width_to_stride(w, cf);
    b->header.magic = LV_IMAGE_HEADER_MAGIC;
    b->header.cf = cf;
    b->header.w = static_cast<uint16_t>(w);
    b->header.h = static_cast<uint16_t>(h);
    b->header.stride = static_cast<uint16_t>(stride);
    b->header.flags = LV_IMAGE_FLAGS_MODIFIABLE;
    b->data = static_cast<uint8_t *>(data);
    b->unaligned_data = data;
    b->data_size = data_size;
    return LV_RESULT_OK;
}

lv_draw_buf_t * lv_draw_buf_create(uint32_t w, uint32_t h, lv_color_format_t cf, uint32_t stride)
{
    if(stride == 0) stride = lv_draw_buf_width_to_stride(w, cf);
    uint32_t size = stride * h;
    // This format keeps a separate alpha plane of one byte per pixel behind the colour rows. For
    // 10 x 4 px with a stride of 20, that is 80 + 40 = 120 bytes.
    if(cf == LV_COLOR_FORMAT_RGB565A8) size += w * h;
    lv_draw_buf_t * b = static_cast<lv_draw_buf_t *>(lv_malloc(sizeof(lv_draw_buf_t)));
    if(b == nullptr) return nullptr;
    // At least one byte is requested, so a null result means that memory ran out, not that the
    // size was zero.
    void * data = lv_malloc_zeroed(size ? size : 1);
    if(data == nullptr) {
        lv_free(b);
        return nullptr;
    }
    lv_draw_buf_init(b, w, h, cf, stride, data, size);
    // Has to follow lv_draw_buf_init(), which overwrites the flags. It marks both the struct and
    // its data as owned, to be released with lv_draw_buf_destroy().
    b->header.flags |= LV_IMAGE_FLAGS_ALLOCATED;
    return b;
}

// Frees only buffers made by lv_draw_buf_create(). For one set up by lv_draw_buf_init() it does
// nothing, so structs embedded elsewhere are left alone.
void lv_draw_buf_destroy(lv_draw_buf_t * b)
{
    if(b == nullptr) return;
    if(b->header.flags & LV_IMAGE_FLAGS_ALLOCATED) {
        lv_free(b->unaligned_data);
        lv_free(b);
    }
}

// There is no bounds check; x and y must lie inside the buffer.
void * lv_draw_buf_goto_xy(const lv_draw_buf_t * b, uint32_t x, uint32_t y)
{
    return b->data + y * b->header.stride + x * (lv_color_format_get_bpp(static_cast<lv_color_format_t>(b->header.cf)) >> 3);
}

void lv_draw_buf_clear(lv_draw_buf_t * b, const lv_area_t * a)
{
    lv_area_t full = {0, 0, b->header.w - 1, b->header.h - 1};
    lv_area_t r = full;
    // The area is in buffer coordinates, starting at (0, 0), and is cut to the buffer, so it may
    // overhang. A null area clears everything, one fully outside clears nothing.
    if(a && !lv_area_intersect(&r, a, &full)) return;
    uint32_t px = lv_color_format_get_bpp(static_cast<lv_color_format_t>(b->header.cf)) >> 3;
    size_t row_bytes = static_cast<size_t>(lv_area_get_width(&r)) * px;
    // Goes row by row, because the area can be narrower than the stride.
    for(int32_t y = r.y1; y <= r.y2; y++) memset(b->data + y * b->header.stride + r.x1 * px, 0, row_bytes);
}

void lv_draw_buf_set_flag(lv_draw_buf_t * b, lv_image_flags_t flag) { b->header.flags |= flag; }
void lv_draw_buf_clear_flag(lv_draw_buf_t * b, lv_image_flags_t flag) { b->header.flags &= ~flag; }
bool lv_draw_buf_has_flag(const lv_draw_buf_t * b, lv_image_flags_t flag) { return (b->header.flags & flag) != 0; }

void lv_draw_buf_from_image(lv_draw_buf_t * buf, const lv_image_dsc_t * img)
{
    lv_draw_buf_init(buf, img->header.w, img->header.h, static_cast<lv_color_format_t>(img->header.cf), img->header.stride,
                     const_cast<uint8_t *>(img->data), img->data_size);
    // Restores the image's own flags, so pixels that may be constant are not marked modifiable by
    // the init. The buffer only borrows the image data.
    buf->header.flags = img->header.flags;
}

void lv_draw_buf_copy(lv_draw_buf_t * dest, const lv_area_t * dest_area, const lv_draw_buf_t * src, const lv_area_t * src_area)
{
    // Pixels are copied as raw bytes with the destination's pixel size, so both buffers must have
    // the same format.
    uint32_t px = lv_color_format_get_bpp(static_cast<lv_color_format_t>(dest->header.cf)) >> 3;
    lv_area_t da = dest_area ? *dest_area : lv_area_t{0, 0, dest->header.w - 1, dest->header.h - 1};
    lv_area_t sa = src_area ? *src_area : lv_area_t{0, 0, src->header.w - 1, src->header.h - 1};
    // Copies the smaller of the two sizes from each area's top left corner, without scaling; the
    // rest of a larger destination stays as it was. The areas are not clipped, so both must lie
    // inside their buffers, and memcpy requires that the rows do not overlap.
    int32_t w = LV_MIN(lv_area_get_width(&da), lv_area_get_width(&sa));
    int32_t h = LV_MIN(lv_area_get_height(&da), lv_area_get_height(&sa));
    for(int32_t y = 0; y < h; y++)
        memcpy(dest->data + (da.y1 + y) * dest->header.stride + da.x1 * px,
               src->data + (sa.y1 + y) * src->header.stride + sa.x1 * px, static_cast<size_t>(w) * px);
}
