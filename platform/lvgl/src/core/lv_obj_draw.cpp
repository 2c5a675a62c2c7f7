/**
 * @file lv_obj_draw.cpp
 * Draw descriptors from styles, the drawn extent, and drawing an object tree.
 */
#include "../lv_internal.h"

namespace {
// Passes a style colour through the part's colour filter. The colour comes back unchanged when
// there is no filter, no callback, or the filter opacity is fully transparent.
lv_color_t filtered(const lv_obj_t * obj, lv_part_t part, lv_color_t c)
{
    const lv_color_filter_dsc_t * f = lv_obj_get_style_color_filter_dsc(obj, part);
    if(f == nullptr || f->filter_cb == nullptr) return c;
    lv_opa_t fo = lv_obj_get_style_color_filter_opa(obj, part);
    if(fo == LV_OPA_TRANSP) return c;
    return f->filter_cb(f, c, fo);
}

// Multiplies two opacities with a shift by 8 in place of a division by 255, so 128 and 128 give
// 16384 >> 8 = 64. The shortcuts for near-opaque inputs keep full opacity intact: without them 255
// and 255 would give 254, and each further mix would lose a little more.
inline lv_opa_t mix(lv_opa_t a, lv_opa_t b)
{
    if(b >= LV_OPA_MAX) return a;
    if(a >= LV_OPA_MAX) return b;
    return static_cast<lv_opa_t>((static_cast<uint32_t>(a) * b) >> 8);
}
}

// Fills the descriptor in place and leaves fields of invisible parts untouched, so the caller must
// have initialised it before the call. The recursive opacity is looked up once and mixed into each
// part's own opacity.
void lv_obj_init_draw_rect_dsc(lv_obj_t * obj, lv_part_t part, lv_draw_rect_dsc_t * d)
{
    lv_opa_t opa = lv_obj_get_style_opa_recursive(obj, part);
    d->base.obj = obj;
    d->base.part = part;
    d->radius = lv_obj_get_style_radius(obj, part);

    d->bg_opa = mix(lv_obj_get_style_bg_opa(obj, part), opa);
    if(d->bg_opa > LV_OPA_MIN) {
        d->bg_color = filtered(obj, part, lv_obj_get_style_bg_color(obj, part));
        lv_grad_dir_t gd = lv_obj_get_style_bg_grad_dir(obj, part);
        d->bg_grad.dir = gd;
        if(gd != LV_GRAD_DIR_NONE) {
            d->bg_grad.stops_count = 2;
            d->bg_grad.stops[0].color = d->bg_color;
            // The stop opacities are the plain style values; the opacity inherited from the
            // parents is carried by bg_opa alone.
            d->bg_grad.stops[0].opa = lv_obj_get_style_bg_main_opa(obj, part);
            // The cast keeps the low 8 bits, so a stop position has to lie in 0..255; 256 would
            // become 0.
            d->bg_grad.stops[0].frac = static_cast<uint8_t>(lv_obj_get_style_bg_main_stop(obj, part));
            d->bg_grad.stops[1].color = filtered(obj, part, lv_obj_get_style_bg_grad_color(obj, part));
            d->bg_grad.stops[1].opa = lv_obj_get_style_bg_grad_opa(obj, part);
            d->bg_grad.stops[1].frac = static_cast<uint8_t>(lv_obj_get_style_bg_grad_stop(obj, part));
        }
    }
    /* the rest of a part only where it has a width */
    d->border_width = lv_obj_get_style_border_width(obj, part);
    if(d->border_width) d->border_opa = mix(lv_obj_get_style_border_opa(obj, part), opa);
    // The width has to be tested again here, because with a zero width border_opa was not written
    // and still holds the caller's value. Outline and shadow follow the same pattern.
    if(d->border_width && d->border_opa > LV_OPA_MIN) {
        d->border_color = filtered(obj, part, lv_obj_get_style_border_color(obj, part));
        d->border_side = lv_obj_get_style_border_side(obj, part);
        d->border_post = lv_obj_get_style_border_post(obj, part);
    }
    d->outline_width = lv_obj_get_style_outline_width(obj, part);
    if(d->outline_width) d->outline_opa = mix(lv_obj_get_style_outline_opa(obj, part), opa);
    if(d->outline_width && d->outline_opa > LV_OPA_MIN) {
        d->outline_color = filtered(obj, part, lv_obj_get_style_outline_color(obj, part));
        d->outline_pad = lv_obj_get_style_outline_pad(obj, part);
    }
    d->shadow_width = lv_obj_get_style_shadow_width(obj, part);
    if(d->shadow_width) d->shadow_opa = mix(lv_obj_get_style_shadow_opa(obj, part), opa);
    if(d->shadow_width && d->shadow_opa > LV_OPA_MIN) {
        d->shadow_color = filtered(obj, part, lv_obj_get_style_shadow_color(obj, part));
        d->shadow_offset_x = lv_obj_get_style_shadow_offset_x(obj, part);
        d->shadow_offset_y = lv_obj_get_style_shadow_offset_y(obj, part);
        d->shadow_spread = lv_obj_get_style_shadow_spread(obj, part);
    }
    d->bg_image_src = lv_obj_get_style_bg_image_src(obj, part);
    if(d->bg_image_src) {
        d->bg_image_opa = mix(lv_obj_get_style_bg_image_opa(obj, part), opa);
        // Unlike the other colours here, the recolor value is not run through the colour filter.
        d->bg_image_recolor = lv_obj_get_style_bg_image_recolor(obj, part);
        d->bg_image_recolor_opa = lv_obj_get_style_bg_image_recolor_opa(obj, part);
        d->bg_image_tiled = lv_obj_get_style_bg_image_tiled(obj, part);
        d->bg_image_symbol_font = lv_obj_get_style_text_font(obj, part);
    }
}

void lv_obj_init_draw_label_dsc(lv_obj_t * obj, lv_part_t part, lv_draw_label_dsc_t * d)
{
    d->base.obj = obj;
    d->base.part = part;
    d->opa = mix(lv_obj_get_style_text_opa(obj, part), lv_obj_get_style_opa_recursive(obj, part));
    // The opacity is already stored at this point, so the caller can tell from it that nothing is
    // visible; the font, colour and remaining fields then keep their earlier values.
    if(d->opa <= LV_OPA_MIN) return;
    d->color = filtered(obj, part, lv_obj_get_style_text_color(obj, part));
    d->letter_space = lv_obj_get_style_text_letter_space(obj, part);
    d->line_space = lv_obj_get_style_text_line_space(obj, part);
    d->decor = lv_obj_get_style_text_decor(obj, part);
    d->font = lv_obj_get_style_text_font(obj, part);
    d->align = lv_obj_get_style_text_align(obj, part);
    d->blend_mode = lv_obj_get_style_blend_mode(obj, part);
}

void lv_obj_init_draw_image_dsc(lv_obj_t * obj, lv_part_t part, lv_draw_image_dsc_t * d)
{
    d->base.obj = obj;
    d->base.part = part;
    d->opa = mix(lv_obj_get_style_image_opa(obj, part), lv_obj_get_style_opa_recursive(obj, part));
    if(d->opa <= LV_OPA_MIN) return;
    // Rotation and scale are reset to neutral, so a widget with its own transform must set it
    // after this call.
    d->rotation = 0;
    d->scale_x = LV_SCALE_NONE;
    d->scale_y = LV_SCALE_NONE;
    // The pivot is the centre of the object, not of the image source; a width of 101 gives 50.
    d->pivot.x = lv_area_get_width(&obj->coords) / 2;
    d->pivot.y = lv_area_get_height(&obj->coords) / 2;
    d->recolor = lv_obj_get_style_image_recolor(obj, part);
    d->recolor_opa = lv_obj_get_style_image_recolor_opa(obj, part);
    d->blend_mode = lv_obj_get_style_blend_mode(obj, part);
}

void lv_obj_init_draw_line_dsc(lv_obj_t * obj, lv_part_t part, lv_draw_line_dsc_t * d)
{
    d->base.obj = obj;
    d->base.part = part;
    d->opa = mix(lv_obj_get_style_line_opa(obj, part), lv_obj_get_style_opa_recursive(obj, part));
    if(d->opa <= LV_OPA_MIN) return;
    d->width = lv_obj_get_style_line_width(obj, part);
    if(d->width == 0) return;
    d->color = filtered(obj, part, lv_obj_get_style_line_color(obj, part));
    d->dash_width = lv_obj_get_style_line_dash_width(obj, part);
    d->dash_gap = lv_obj_get_style_line_dash_gap(obj, part);
    d->round_start = lv_obj_get_style_line_rounded(obj, part);
    // One style property drives both line ends.
    d->round_end = d->round_start;
    d->blend_mode = lv_obj_get_style_blend_mode(obj, part);
}

void lv_obj_init_draw_arc_dsc(lv_obj_t * obj, lv_part_t part, lv_draw_arc_dsc_t * d)
{
    d->base.obj = obj;
    d->base.part = part;
    d->width = lv_obj_get_style_arc_width(obj, part);
    // The width is checked before the opacity is computed, so for a zero width opa keeps the
    // caller's value and must not be used to judge visibility.
    if(d->width == 0) return;
    d->opa = mix(lv_obj_get_style_arc_opa(obj, part), lv_obj_get_style_opa_recursive(obj, part));
    if(d->opa <= LV_OPA_MIN) return;
    d->color = filtered(obj, part, lv_obj_get_style_arc_color(obj, part));
    d->img_src = lv_obj_get_style_arc_image_src(obj, part);
    d->rounded = lv_obj_get_style_arc_rounded(obj, part);
}

// Takes the largest reach of shadow, outline and transform, not their sum, since they overlap.
// Starting from 0 means negative values never make the result negative. Only the part's own
// opacities count here, not those of the parents.
int32_t lv_obj_calculate_ext_draw_size(lv_obj_t * obj, lv_part_t part)
{
    int32_t s = 0;
    int32_t sw = lv_obj_get_style_shadow_width(obj, part);
    if(sw) {
        lv_opa_t so = lv_obj_get_style_shadow_opa(obj, part);
        if(so > LV_OPA_MIN) {
            int32_t ss = sw / 2 + 1 + lv_obj_get_style_shadow_spread(obj, part);
            // One margin serves all four sides, so the larger absolute offset is used. Width 20,
            // spread 2 and offsets -5 and 3 give 10 + 1 + 2 + 5 = 18.
            ss += LV_MAX(LV_ABS(lv_obj_get_style_shadow_offset_x(obj, part)),
                         LV_ABS(lv_obj_get_style_shadow_offset_y(obj, part)));
            s = LV_MAX(s, ss);
        }
    }
    int32_t ow = lv_obj_get_style_outline_width(obj, part);
    if(ow && lv_obj_get_style_outline_opa(obj, part) > LV_OPA_MIN) {
        s = LV_MAX(s, lv_obj_get_style_outline_pad(obj, part) + ow);
    }
    int32_t tw = lv_obj_get_style_transform_width(obj, part);
    int32_t th = lv_obj_get_style_transform_height(obj, part);
    s = LV_MAX(s, LV_MAX(tw, th));
    return s;
}

void lv_obj_refresh_ext_draw_size(lv_obj_t * obj)
{
    int32_t s = 0;
    // The handlers report their needs through the pointer to s, which stays 0 if none does.
    lv_obj_send_event(obj, LV_EVENT_REFR_EXT_DRAW_SIZE, &s);
    // Without spec_attr the size already reads as 0, so nothing is allocated. With spec_attr the
    // function goes on even for 0, to clear an earlier larger value.
    if(s == 0 && obj->spec_attr == nullptr) return;
    // Invalidated once with the old margin and once with the new one, so that a shrinking shadow
    // or outline is also erased.
    lv_obj_invalidate(obj);
    lv_obj_allocate_spec_attr(obj);
    obj->spec_attr->ext_draw_size = s;
    lv_obj_invalidate(obj);
}

int32_t lv_obj_get_ext_draw_size(const lv_obj_t * obj)
{
    return obj->spec_attr ? obj->spec_attr->ext_draw_size : 0;
}

void lv_obj_redraw(lv_layer_t * layer, lv_obj_t * obj)
{
    if(lv_obj_has_flag(obj, LV_OBJ_FLAG_HIDDEN)) return;
    lv_area_t clip_ori = layer->_clip_area;
    lv_area_t ext = obj->coords;
    int32_t es = lv_obj_get_ext_draw_size(obj);
    lv_area_increase(&ext, es, es);
    lv_area_t clip_obj;
    if(!lv_area_intersect(&clip_obj, &clip_ori, &ext)) return;
    // Opacity multiplies down the tree, so a transparent object hides its children too. The
    // layer's clip area has not been changed yet, so returning here needs no restore.
    if(lv_obj_get_style_opa(obj, LV_PART_MAIN) <= LV_OPA_MIN) return;

    layer->_clip_area = clip_obj;
    lv_obj_send_event(obj, LV_EVENT_DRAW_MAIN_BEGIN, layer);
    lv_obj_send_event(obj, LV_EVENT_DRAW_MAIN, layer);
    lv_obj_send_event(obj, LV_EVENT_DRAW_MAIN_END, layer);

    uint32_t cnt = lv_obj_get_child_count(obj);
    if(cnt) {
        lv_area_t clip_children;
        bool ok = true;
        if(lv_obj_has_flag(obj, LV_OBJ_FLAG_OVERFLOW_VISIBLE)) clip_children = clip_ori;
        else ok = lv_area_intersect(&clip_children, &clip_ori, &obj->coords);
        if(ok) {
            // The count is read again on each pass because event handlers run during the drawing.
            // Later children are drawn over earlier ones.
            for(uint32_t i = 0; i < lv_obj_get_child_count(obj); i++) {
                layer->_clip_area = clip_children;
                lv_obj_redraw(layer, obj->spec_attr->children[i]);
            }
        }
    }

    // The child loop leaves the children's clip behind; the post events need the object's wider
    // one, or an outline outside the coordinates would be cut off.
    layer->_clip_area = clip_obj;
    lv_obj_send_event(obj, LV_EVENT_DRAW_POST_BEGIN, layer);
    lv_obj_send_event(obj, LV_EVENT_DRAW_POST, layer);
    lv_obj_send_event(obj, LV_EVENT_DRAW_POST_END, layer);
    // The caller gets back the clip area it passed in, which siblings and the parent's post
    // drawing rely on.
    layer->_clip_area = clip_ori;
}
