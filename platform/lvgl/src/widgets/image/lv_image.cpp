/**
 * @file lv_image.cpp
 */
#include "lv_image_private.h"
#include "../../lv_internal.h"

#include <string.h>

// Draws an image descriptor or a symbol text as a widget, turning setter calls into stored state
// and redraw requests. lv_image_set_src settles the source type and the untransformed size, and
// the layout, drawing and overflow code all work from that size. The setters change fields and
// invalidate the object; the picture itself is produced later, when lv_image_event receives the
// draw event. Rotation and scale leave the widget's own size alone and are reported as extra draw
// size instead, so the setters that alter them refresh that value too.
#define MY_CLASS (&lv_image_class)

static void lv_image_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void lv_image_event(const lv_obj_class_t * class_p, lv_event_t * e);

// The initialisers are positional, so their order has to match the fields of lv_obj_class_t. Both
// default sizes are LV_SIZE_CONTENT, which makes the widget take its size from the answer to
// LV_EVENT_GET_SELF_SIZE.
const lv_obj_class_t lv_image_class = {
    &lv_obj_class,
    lv_image_constructor,
    nullptr,
    lv_image_event,
    nullptr,
    "image",
    LV_SIZE_CONTENT,
    LV_SIZE_CONTENT,
    LV_OBJ_CLASS_EDITABLE_INHERIT,
    LV_OBJ_CLASS_GROUP_DEF_INHERIT,
    sizeof(lv_image_t),
    LV_OBJ_CLASS_THEME_INHERITABLE_TRUE,
};

namespace {
// The cast is unchecked, and among the public functions only lv_image_set_src asserts the class,
// so callers of the others must pass an image object.
lv_image_t * I(lv_obj_t * obj)
{
    return reinterpret_cast<lv_image_t *>(obj);
}

bool transformed(const lv_image_t * img)
{
    return img->rotation != 0 || img->scale_x != LV_SCALE_NONE || img->scale_y != LV_SCALE_NONE;
}

// Computes where the untransformed picture lies, in the same coordinates as the content area. The
// centred case splits the spare room evenly: content starting at 10 and 100 wide with a 40 wide
// image and no offset gives x1 = 10 + 30 = 40 and x2 = 79, as area ends are inclusive. If the
// image is larger than the content, the spare room is negative and the picture overhangs both
// sides.
void image_area(lv_obj_t * obj, lv_area_t * a)
{
    lv_image_t * img = I(obj);
    lv_area_t content;
    lv_obj_get_content_coords(obj, &content);
    int32_t cw = lv_area_get_width(&content), ch = lv_area_get_height(&content);
    a->x1 = content.x1 + (cw - img->w) / 2 + img->offset.x;
    a->y1 = content.y1 + (ch - img->h) / 2 + img->offset.y;
    if(img->align == LV_IMAGE_ALIGN_TOP_LEFT || img->align == LV_IMAGE_ALIGN_STRETCH || img->align == LV_IMAGE_ALIGN_TILE) {
        a->x1 = content.x1 + img->offset.x;
        a->y1 = content.y1 + img->offset.y;
    }
    a->x2 = a->x1 + img->w - 1;
    a->y2 = a->y1 + img->h - 1;
}
} // namespace

static void lv_image_constructor(const lv_obj_class_t *, lv_obj_t * obj)
{
    lv_image_t * img = I(obj);
    img->src = nullptr;
    img->src_type = LV_IMAGE_SRC_UNKNOWN;
    img->scale_x = LV_SCALE_NONE;
    img->scale_y = LV_SCALE_NONE;
    img->antialias = 1;
    // A percentage keeps the pivot at the centre whatever size a later source has;
    // lv_image_get_pivot resolves it on each use.
    img->pivot.x = LV_PCT(50);
    img->pivot.y = LV_PCT(50);
    lv_obj_remove_flag(obj, LV_OBJ_FLAG_CLICKABLE);
    // With this flag the library asks through LV_EVENT_HIT_TEST whether a point hits the object.
    lv_obj_add_flag(obj, LV_OBJ_FLAG_ADV_HITTEST);
}

static void lv_image_event(const lv_obj_class_t *, lv_event_t * e)
{
    lv_event_code_t code = lv_event_get_code(e);
    // The base class runs first for ordinary events. The two draw events are left out because
    // their own cases call it, and calling it here as well would draw the base parts twice.
    if(code != LV_EVENT_DRAW_MAIN && code != LV_EVENT_DRAW_POST) {
        if(lv_obj_event_base(MY_CLASS, e) != LV_RESULT_OK) return;
    }
    lv_obj_t * obj = lv_event_get_current_target_obj(e);
    lv_image_t * img = I(obj);
    switch(code) {
        case LV_EVENT_GET_SELF_SIZE: {
            lv_point_t * p = lv_event_get_self_size_info(e);
            // Taking the maximum keeps a larger size already reported by the base class.
            p->x = LV_MAX(p->x, img->w);
            p->y = LV_MAX(p->y, img->h);
            break;
        }
        case LV_EVENT_REFR_EXT_DRAW_SIZE: {
            if(transformed(img)) {
                lv_point_t pivot;
                lv_image_get_pivot(obj, &pivot);
                lv_area_t ta;
                lv_image_buf_get_transformed_area(&ta, img->w, img->h, static_cast<int32_t>(img->rotation),
                                                  static_cast<uint16_t>(img->scale_x), static_cast<uint16_t>(img->scale_y), &pivot);
                // The transformed area is relative to the image's top left corner, so negative
                // starts and ends beyond w or h are the overhang on each side. The largest one
                // counts, plus 2 pixels of margin. A 100x50 image at scale 512 about its centre
                // spans roughly -50..150 by -25..75, giving about 52.
                int32_t ext = LV_MAX(LV_MAX(-ta.x1, -ta.y1), LV_MAX(ta.x2 - img->w, ta.y2 - img->h)) + 2;
                lv_event_set_ext_draw_size(e, ext);
            }
            break;
        }
        case LV_EVENT_HIT_TEST: {
            lv_hit_test_info_t * info = lv_event_get_hit_test_info(e);
            lv_area_t a;
            lv_obj_get_click_area(obj, &a);
            info->res = lv_area_is_point_on(&a, info->point, 0);
            break;
        }
        case LV_EVENT_DRAW_MAIN: {
            // The base class draws the background first so that the image lands on top of it. A
            // result other than LV_RESULT_OK means the object may no longer exist, so nothing of
            // it is touched afterwards.
            if(lv_obj_event_base(MY_CLASS, e) != LV_RESULT_OK) return;
            if(img->w == 0 || img->h == 0) break;
            if(img->src == nullptr) {
                /* a source taken away keeps the old size: there is nothing to draw in it */
                LV_LOG_WARN("image source is NULL");
                break;
            }
            if(img->scale_x == 0 || img->scale_y == 0) break;
            lv_layer_t * layer = lv_event_get_layer(e);
            lv_area_t a;
            image_area(obj, &a);
            if(img->src_type == LV_IMAGE_SRC_VARIABLE) {
                lv_draw_image_dsc_t d;
                lv_draw_image_dsc_init(&d);
                lv_obj_init_draw_image_dsc(obj, LV_PART_MAIN, &d);
                d.src = img->src;
                d.rotation = static_cast<int32_t>(img->rotation);
                d.scale_x = static_cast<int32_t>(img->scale_x);
                d.scale_y = static_cast<int32_t>(img->scale_y);
                lv_image_get_pivot(obj, &d.pivot);
                d.antialias = img->antialias;
                d.blend_mode = static_cast<lv_blend_mode_t>(img->blend_mode);
                d.tile = img->align == LV_IMAGE_ALIGN_TILE;
                // Tiling needs the whole content area to fill, not the rectangle of a single
                // image.
                if(d.tile) lv_obj_get_content_coords(obj, &a);
                lv_draw_image(layer, &d, &a);
            }
            else if(img->src_type == LV_IMAGE_SRC_SYMBOL) {
                lv_draw_label_dsc_t d;
                lv_draw_label_dsc_init(&d);
                lv_obj_init_draw_label_dsc(obj, LV_PART_MAIN, &d);
                d.text = static_cast<const char *>(img->src);
                // Keeps the text from wrapping at the area's width, in line with the unlimited
                // width it was measured with.
                d.flag = LV_TEXT_FLAG_EXPAND;
                lv_draw_label(layer, &d, &a);
            }
            break;
        }
        case LV_EVENT_DRAW_POST:
            lv_obj_event_base(MY_CLASS, e);
            break;
        default:
            break;
    }
}

lv_obj_t * lv_image_create(lv_obj_t * parent)
{
    lv_obj_t * obj = lv_obj_class_create_obj(MY_CLASS, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

void lv_image_set_src(lv_obj_t * obj, const void * src)
{
    LV_ASSERT_MSG(lv_obj_has_class(obj, MY_CLASS), "not an image");
    lv_image_t * img = I(obj);
    // Marks the old picture for redraw before anything changes; the early return for an unknown
    // source relies on this call alone.
    lv_obj_invalidate(obj);
    lv_image_src_t type = lv_image_src_get_type(src);
    int32_t w = 0, h = 0;
    if(type == LV_IMAGE_SRC_VARIABLE) {
        const lv_image_dsc_t * d = static_cast<const lv_image_dsc_t *>(src);
        w = d->header.w;
        h = d->header.h;
        img->cf = d->header.cf;
    }
    else if(type == LV_IMAGE_SRC_SYMBOL) {
        lv_point_t sz;
        lv_text_get_size(&sz, static_cast<const char *>(src), lv_obj_get_style_text_font(obj, LV_PART_MAIN),
                         lv_obj_get_style_text_letter_space(obj, 0), lv_obj_get_style_text_line_space(obj, 0),
                         LV_COORD_MAX, LV_TEXT_FLAG_NONE);
        w = sz.x;
        h = sz.y;
    }
    else if(type == LV_IMAGE_SRC_FILE) {
        LV_LOG_WARN("image files are not supported: %s", static_cast<const char *>(src));
        // A file path continues with w and h still 0, so the widget's image size drops to 0x0,
        // unlike the unknown source below, which returns early.
        type = LV_IMAGE_SRC_UNKNOWN;
        src = nullptr;
    }
    else {
        /* an unknown source (NULL among them) drops the old one but keeps its size */
        LV_LOG_WARN("unknown image type");
        img->src = nullptr;
        img->src_type = LV_IMAGE_SRC_UNKNOWN;
        return;
    }
    img->src = src;
    img->src_type = type;
    // Compared before the fields are overwritten. A source of equal size skips the layout refresh
    // and is only redrawn.
    bool size_changed = img->w != w || img->h != h;
    img->w = w;
    img->h = h;
    if(size_changed) {
        lv_obj_refresh_self_size(obj);
        lv_obj_refresh_ext_draw_size(obj);
    }
    lv_obj_invalidate(obj);
}

void lv_image_set_offset_x(lv_obj_t * obj, int32_t x)
{
    I(obj)->offset.x = x;
    lv_obj_invalidate(obj);
}

void lv_image_set_offset_y(lv_obj_t * obj, int32_t y)
{
    I(obj)->offset.y = y;
    lv_obj_invalidate(obj);
}

void lv_image_set_rotation(lv_obj_t * obj, int32_t angle)
{
    // The stored angle stays within 0..3599, so -900 becomes 2700 and 3600 becomes 0; the
    // comparison below then treats a full turn as no change.
    lv_image_t * img = I(obj);
    while(angle >= 3600) angle -= 3600;
    while(angle < 0) angle += 3600;
    if(static_cast<uint32_t>(angle) == img->rotation) return;
    // Invalidated once with the old extent and again after the refresh with the new one; otherwise
    // remains of the old picture could stay on screen.
    lv_obj_invalidate(obj);
    img->rotation = static_cast<uint32_t>(angle);
    lv_obj_refresh_ext_draw_size(obj);
    lv_obj_invalidate(obj);
}

// Accepts pixels or LV_PCT values, stored as given.
void lv_image_set_pivot(lv_obj_t * obj, int32_t x, int32_t y)
{
    lv_obj_invalidate(obj);
    I(obj)->pivot.x = x;
    I(obj)->pivot.y = y;
    lv_obj_refresh_ext_draw_size(obj);
    lv_obj_invalidate(obj);
}

// Shared by the three scale setters; the single-axis ones pass the other axis's current value, so
// it is left unchanged.
static void set_scale(lv_obj_t * obj, uint32_t sx, uint32_t sy)
{
    lv_image_t * img = I(obj);
    if(img->scale_x == sx && img->scale_y == sy) return;
    lv_obj_invalidate(obj);
    img->scale_x = sx;
    img->scale_y = sy;
    lv_obj_refresh_ext_draw_size(obj);
    lv_obj_invalidate(obj);
}

void lv_image_set_scale(lv_obj_t * obj, uint32_t zoom) { set_scale(obj, zoom, zoom); }
void lv_image_set_scale_x(lv_obj_t * obj, uint32_t zoom) { set_scale(obj, zoom, I(obj)->scale_y); }
void lv_image_set_scale_y(lv_obj_t * obj, uint32_t zoom) { set_scale(obj, I(obj)->scale_x, zoom); }

void lv_image_set_blend_mode(lv_obj_t * obj, lv_blend_mode_t blend_mode)
{
    I(obj)->blend_mode = blend_mode;
    lv_obj_invalidate(obj);
}

void lv_image_set_antialias(lv_obj_t * obj, bool antialias)
{
    I(obj)->antialias = antialias ? 1 : 0;
    lv_obj_invalidate(obj);
}

void lv_image_set_inner_align(lv_obj_t * obj, lv_image_align_t align)
{
    I(obj)->align = align;
    lv_obj_invalidate(obj);
}

const void * lv_image_get_src(lv_obj_t * obj) { return I(obj)->src; }
int32_t lv_image_get_offset_x(lv_obj_t * obj) { return I(obj)->offset.x; }
int32_t lv_image_get_offset_y(lv_obj_t * obj) { return I(obj)->offset.y; }
int32_t lv_image_get_rotation(lv_obj_t * obj) { return static_cast<int32_t>(I(obj)->rotation); }

// Resolves percentages against the untransformed size: LV_PCT(50) with a width of 80 gives 40,
// while a plain 10 stays 10.
void lv_image_get_pivot(lv_obj_t * obj, lv_point_t * pivot)
{
    lv_image_t * img = I(obj);
    pivot->x = lv_pct_to_px(img->pivot.x, img->w);
    pivot->y = lv_pct_to_px(img->pivot.y, img->h);
}

// Reports the horizontal factor only; after lv_image_set_scale_x(obj, 512) it returns 512 even if
// the vertical factor is still 256.
int32_t lv_image_get_scale(lv_obj_t * obj) { return static_cast<int32_t>(I(obj)->scale_x); }
int32_t lv_image_get_scale_x(lv_obj_t * obj) { return static_cast<int32_t>(I(obj)->scale_x); }
int32_t lv_image_get_scale_y(lv_obj_t * obj) { return static_cast<int32_t>(I(obj)->scale_y); }
lv_blend_mode_t lv_image_get_blend_mode(lv_obj_t * obj) { return static_cast<lv_blend_mode_t>(I(obj)->blend_mode); }
bool lv_image_get_antialias(lv_obj_t * obj) { return I(obj)->antialias; }
lv_image_align_t lv_image_get_inner_align(lv_obj_t * obj) { return static_cast<lv_image_align_t>(I(obj)->align); }
