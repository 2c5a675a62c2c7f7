/**
 * @file lv_draw_sw.cpp
 * Software rasteriser into RGB565 layers: anti-aliased rounded rectangles,
 * borders, soft shadows, glyphs of 1-8 bpp fonts, images (RGB565, RGB565A8,
 * ARGB8888, XRGB8888, RGB888, A8, L8) with rotation and scaling, lines with
 * round or flat ends, and arcs.
 */
#include "../../lv_internal.h"

#include <math.h>
#include <string.h>

#include <vector>

namespace {

// Keeps the top 5, 6 and 5 bits of the channels and cuts the rest without rounding: red 255, green
// 128, blue 64 become 0xF800 | 0x0400 | 0x0008 = 0xFC08.
inline uint16_t to565(lv_color_t c)
{
    return static_cast<uint16_t>(((c.red & 0xF8) << 8) | ((c.green & 0xFC) << 3) | (c.blue >> 3));
}

/* fg over bg at opa in 32 steps, each channel bg + (fg - bg) * a / 32
 * rounded down: opa 0-3 leaves bg, 252-255 gives fg. Without branches, so
 * that loops over a row of pixels vectorise. */
inline uint16_t mix565(uint16_t fg, uint16_t bg, uint32_t opa)
{
    // Adding 4 rounds to the nearest step: 128 gives 16, one half, and 255 gives 32. Reaching
    // exactly 32 matters, since the shifts by 5 below then return fg itself.
    const int32_t a = static_cast<int32_t>((opa + 4) >> 3); /* 0..32 */
    int32_t r = bg >> 11, g = (bg >> 5) & 0x3F, b = bg & 0x1F;
    // The difference may be negative, and the shift then rounds away from bg: from 31 towards 0 at
    // a = 16 it is -496 >> 5 = -16, leaving 15. The result stays between bg and fg, so no clamp is
    // needed.
    r += ((static_cast<int32_t>(fg >> 11) - r) * a) >> 5;
    g += ((static_cast<int32_t>((fg >> 5) & 0x3F) - g) * a) >> 5;
    b += ((static_cast<int32_t>(fg & 0x1F) - b) * a) >> 5;
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// Blends a single pixel. Almost opaque values store the colour directly and almost transparent
// ones leave the pixel alone, so rounding in the opacity maths cannot leave a faint tint.
inline void blend(uint16_t * p, uint16_t c, uint32_t opa)
{
    if(opa >= LV_OPA_MAX) *p = c;
    else if(opa > LV_OPA_MIN) *p = mix565(c, *p, opa);
}

// The checked view of a layer that the drawing functions work on. Unless ok is true the other
// members must not be used; when it is, clip lies wholly inside the buffer.
struct Target {
    uint8_t * data = nullptr;
    int32_t stride = 0;
    lv_area_t buf_area{};
    lv_area_t clip{};
    bool ok = false;

    // Takes absolute coordinates and does no bounds check, so x and y have to be clipped to clip
    // first. Rows are stepped in bytes and columns in pixels, as the stride may include padding.
    uint16_t * px(int32_t x, int32_t y) const
    {
        return reinterpret_cast<uint16_t *>(data + (y - buf_area.y1) * stride) + (x - buf_area.x1);
    }
};

// Turns a layer into a Target, or returns one with ok false when there is no pixel memory, the
// format is not RGB565 or the clip area misses the buffer. The drawing functions call it first and
// return on a false ok.
Target target(lv_layer_t * layer)
{
    Target t;
    lv_draw_buf_t * b = layer->draw_buf;
    if(b == nullptr || b->data == nullptr) return t;
    if(b->header.cf != LV_COLOR_FORMAT_RGB565) {
        // Static, so the warning appears once and not again for each primitive drawn into such a
        // layer.
        static bool warned = false;
        if(!warned) LV_LOG_WARN("only RGB565 layers can be drawn into");
        warned = true;
        return t;
    }
    t.data = b->data;
    // A header stride of 0 means packed rows, here two bytes per pixel.
    t.stride = b->header.stride ? b->header.stride : b->header.w * 2;
    t.buf_area = layer->buf_area;
    // The bounds come from the buffer's own width and height, not from the far corner of buf_area,
    // so a clip area larger than the memory cannot lead to writes behind it.
    lv_area_t buf_abs = {layer->buf_area.x1, layer->buf_area.y1, layer->buf_area.x1 + b->header.w - 1,
                         layer->buf_area.y1 + b->header.h - 1};
    lv_area_t c;
    if(!lv_area_intersect(&c, &layer->_clip_area, &buf_abs)) return t;
    t.clip = c;
    t.ok = true;
    return t;
}

/* ---- Rounded corners ----
 * A corner's coverage comes from a quarter circle rasterised at 4x4
 * sub-pixels, one opacity per pixel near the edge, rows from the circle's
 * top. Every rounded fill, border and outline uses the same table, so
 * edges meeting at a corner line up. */
struct Circle {
    // 0 marks a cache slot that is not built yet; circle_get() compares it with the wanted radius.
    int32_t radius = 0;
    std::vector<uint8_t> opa;        /* edge pixels' opacity, row after row */
    std::vector<uint16_t> row_start; /* first entry of each row in opa; radius + 1 rows */
    std::vector<uint16_t> x_start;   /* x (from the centre) of each row's innermost edge pixel */
};

// Fills the table for one radius. The midpoint algorithm walks one eighth of a circle four times
// as large, the pixel on the diagonal is computed apart, and the other eighth is a mirrored copy.
// Row 0 is the one next to the centre, where the circle is widest; row radius - 1 is the
// outermost.
void circle_build(Circle & c, int32_t radius)
{
    c.radius = radius;
    c.opa.assign(static_cast<size_t>(radius) * 2 + 2, 0);
    c.row_start.assign(static_cast<size_t>(radius) + 2, 0);
    c.x_start.assign(static_cast<size_t>(radius) + 1, 0);
    // The general walk is skipped for the smallest corner: a single edge pixel of opacity 180 at x
    // 0. For a rectangle starting at x1, corner_row() then puts the inside at x1 + 1 and this
    // pixel on x1.
    if(radius == 1) {
        c.opa[0] = 180;
        c.row_start[1] = 1;
        return;
    }
    std::vector<int32_t> cx(static_cast<size_t>(radius + 1) * 2, 0), cy(static_cast<size_t>(radius + 1) * 2, 0);
    /* midpoint circle of 4 * radius: one eighth, 4 sub-rows per pixel row */
    int32_t px = radius * 4, py = 0, err = 1 - radius * 4;
    // One sub-row further: px moves inwards by one when err says that the midpoint lies outside
    // the circle, otherwise it stays.
    auto next = [&]() {
        if(err <= 0) err += 2 * py + 3;
        else {
            err += 2 * (py - px) + 5;
            px--;
        }
        py++;
    };
    int32_t n = 0;
    uint32_t row = 0;
    uint32_t xi[4], xf[4];
    xi[0] = static_cast<uint32_t>(px >> 2);
    xf[0] = 0;
    while(py <= px) {
        int i;
        // Collects four sub-rows, the whole pixel in xi and the quarter of a pixel in xf. If the
        // diagonal is reached in the middle of a pixel row, that partial row is dropped and the
        // diagonal point below stands in for it.
        for(i = 0; i < 4; i++) {
            next();
            if(py > px) break;
            xi[i] = static_cast<uint32_t>(px >> 2);
            xf[i] = static_cast<uint32_t>(px & 0x3);
        }
        if(i != 4) break;
        // Appends one edge pixel. sub counts covered sub-pixels and is 15 at most in the cases
        // below, so the opacity ends at 240 and fits a byte.
        auto put = [&](uint32_t x, uint32_t sub) {
            cx[n] = static_cast<int32_t>(x);
            cy[n] = static_cast<int32_t>(row);
            c.opa[n] = static_cast<uint8_t>(sub * 16);
            n++;
        };
        // If the four sub-rows end in the same pixel there is one edge pixel, otherwise two. The
        // inner one gets 4 for each sub-row that passes it completely: xi 9, 9, 8, 8 with xf 1, 0,
        // 3, 2 gives pixel 9 the value 1 (16) and pixel 8 the value 8 + 3 + 2 = 13 (208).
        if(xi[0] == xi[3]) put(xi[0], xf[0] + xf[1] + xf[2] + xf[3]);
        else if(xi[0] != xi[1]) {
            put(xi[0], xf[0]);
            put(xi[0] - 1, 4 + xf[1] + xf[2] + xf[3]);
        }
        else if(xi[0] != xi[2]) {
            put(xi[0], xf[0] + xf[1]);
            put(xi[0] - 1, 8 + xf[2] + xf[3]);
        }
        else {
            put(xi[0], xf[0] + xf[1] + xf[2]);
            put(xi[0] - 1, 12 + xf[3]);
        }
        row++;
    }
    /* the point on the diagonal */
    int32_t mid = radius * 723;
    // mid is the diagonal point in 1/1024 pixels, 723 / 1024 being close to 1 / sqrt(2). For
    // radius 8 it is 5784: pixel 5 and a fraction of 664, which gives t = 360, then 15 - 3 = 12,
    // so an opacity of 192.
    int32_t mid_int = mid >> 10;
    // Added only if the walk has not already ended on this pixel; a second entry would make the
    // row one edge pixel too long.
    if(n == 0 || cx[n - 1] != mid_int || cy[n - 1] != mid_int) {
        int32_t t = mid - (mid_int << 10);
        if(t <= 512) t = (t * t * 2) >> 16;
        else {
            t = 1024 - t;
            t = 15 - ((t * t * 2) >> 16);
        }
        cx[n] = mid_int;
        cy[n] = mid_int;
        c.opa[n] = static_cast<uint8_t>(t * 16);
        n++;
    }
    /* the second eighth mirrors the first */
    for(int32_t i = n - 2; i >= 0; i--, n++) {
        // x and y change places. Starting at n - 2 leaves out the diagonal pixel, which is its own
        // mirror image, and going backwards keeps the rows rising and each row ordered from the
        // outside in, as the grouping below needs.
        cx[n] = cy[i];
        cy[n] = cx[i];
        c.opa[n] = c.opa[i];
    }
    int32_t i = 0, y = 0;
    // The entries are sorted by row now, so one pass finds where each row begins and its smallest
    // x.
    while(i < n) {
        c.row_start[y] = static_cast<uint16_t>(i);
        c.x_start[y] = static_cast<uint16_t>(cx[i]);
        for(; i < n && cy[i] <= y; i++) c.x_start[y] = static_cast<uint16_t>(LV_MIN(c.x_start[y], cx[i]));
        y++;
    }
    // An end mark after the last row, so that the length of row y can be read as row_start[y + 1]
    // - row_start[y] without a special case.
    c.row_start[y] = static_cast<uint16_t>(n);
}

// Returns the table for a radius and builds it on first use. Slots are indexed by radius and kept
// for good, so callers limit the radius to half a side before they come here.
const Circle & circle_get(int32_t radius)
{
    static std::vector<Circle> cache;
    // Growing the vector moves its elements. A reference returned earlier is not valid after a
    // call with a larger radius, so use it before asking for the next one.
    if(radius >= static_cast<int32_t>(cache.size())) cache.resize(static_cast<size_t>(radius) + 1);
    Circle & c = cache[static_cast<size_t>(radius)];
    if(c.radius != radius) circle_build(c, radius);
    return c;
}

/* Where row y (within a corner's height) of a rounded rectangle crosses the
 * corners: the pixels from in_x1 to in_x2 are inside; aa_len pixels on
 * either side of them lie on the edge, edge(i) the opacity of the i-th one
 * outwards (x = in_x1 - 1 - i and in_x2 + 1 + i); the rest are outside. */
struct CornerRow {
    int32_t in_x1, in_x2;
    const uint8_t * aa; /* the circle's row, from the outermost edge pixel inwards */
    int32_t aa_len;

    uint8_t edge(int32_t i) const
    {
        return aa[aa_len - 1 - i];
    }
};

// Looks up where a row meets the corners. radius must be above 0 and y must lie in the top or
// bottom radius rows, or the table index is out of range.
CornerRow corner_row(const lv_area_t & rect, int32_t radius, int32_t y)
{
    const Circle & c = circle_get(radius);
    int32_t ry = y - rect.y1;
    // Mirrors the top rows and counts the bottom ones directly. With a height of 100 and radius
    // 10, rows 0 and 99 both use table row 9 and rows 9 and 90 use row 0.
    size_t cir_y = static_cast<size_t>(ry < radius ? radius - ry - 1 : ry - (lv_area_get_height(&rect) - radius));
    int32_t x_start = c.x_start[cir_y];
    CornerRow r;
    r.in_x1 = rect.x1 + radius - x_start;
    r.in_x2 = rect.x2 - radius + x_start;
    r.aa_len = c.row_start[cir_y + 1] - c.row_start[cir_y];
    r.aa = &c.opa[c.row_start[cir_y]];
    return r;
}

// The product of two coverages on the 0..255 scale, 128 and 128 giving 64. Shapes are combined by
// passing one row mask through this repeatedly.
inline uint8_t mask_mix(uint32_t act, uint32_t add)
{
    if(add >= LV_OPA_MAX) return static_cast<uint8_t>(act);
    if(add <= LV_OPA_MIN) return 0;
    return static_cast<uint8_t>(LV_UDIV255(act * add));
}

// TRANSP means that nothing of the row is visible; the mask may not have been cleared then, so the
// caller must skip the row. FULL leaves the mask as it was, and CHANGED means it has to be blended
// through.
enum MaskRes { MASK_TRANSP, MASK_FULL, MASK_CHANGED };

/* Multiply the row mask (len pixels from abs_x on row abs_y) by the inside of
 * a rounded rectangle (outer: by its outside). */
MaskRes mask_radius(uint8_t * mask, int32_t abs_x, int32_t abs_y, int32_t len, const lv_area_t & rect, int32_t radius,
                    bool outer)
{
    if(abs_y < rect.y1 || abs_y > rect.y2) return outer ? MASK_FULL : MASK_TRANSP;
    // Either the row lies between the rounded corners or the span stays between them horizontally.
    // Only straight sides matter then, and pixels are kept or cleared without any edge opacity.
    if((abs_x >= rect.x1 + radius && abs_x + len <= rect.x2 - radius) ||
       (abs_y >= rect.y1 + radius && abs_y <= rect.y2 - radius)) {
        if(!outer) {
            // last is the number of mask pixels left of the rectangle, negative if the span starts
            // inside it; first is the index just past its right side. For a rectangle from 10 to
            // 19 and a span of 30 from 5, last is 5 and first 15.
            int32_t last = rect.x1 - abs_x;
            if(last > len) return MASK_TRANSP;
            if(last >= 0) memset(mask, 0, static_cast<size_t>(last));
            int32_t first = rect.x2 - abs_x + 1;
            if(first <= 0) return MASK_TRANSP;
            if(first < len) memset(mask + first, 0, static_cast<size_t>(len - first));
            return last == 0 && first == len ? MASK_FULL : MASK_CHANGED;
        }
        // The opposite case: the part of the span inside the rectangle is cleared and both sides
        // of it stay.
        int32_t first = LV_MAX(rect.x1 - abs_x, 0);
        if(first <= len) {
            int32_t last = rect.x2 - abs_x - first + 1;
            if(first + last > len) last = len - first;
            if(last >= 0) memset(mask + first, 0, static_cast<size_t>(last));
        }
        return MASK_CHANGED;
    }
    CornerRow cr = corner_row(rect, radius, abs_y);
    // Mask indexes of the innermost edge pixels on both sides. They can lie outside 0..len-1,
    // hence the test on each access in the loop.
    int32_t left = cr.in_x1 - 1 - abs_x, right = cr.in_x2 + 1 - abs_x;
    int32_t aa_len = cr.aa_len;
    int32_t i;
    for(i = 0; i < aa_len; i++) {
        // Outside and inside coverage add up to 255, so a border's inner edge complements a fill
        // that has the same shape.
        uint32_t o = outer ? 255u - cr.edge(i) : cr.edge(i);
        if(right + i >= 0 && right + i < len) mask[right + i] = mask_mix(o, mask[right + i]);
        if(left - i >= 0 && left - i < len) mask[left - i] = mask_mix(o, mask[left - i]);
    }
    if(!outer) {
        // After the loop i equals aa_len, so right + i is the first pixel beyond the right edge
        // and left - aa_len + 1 the number of pixels before the left one. The clamps keep both
        // memset lengths from going negative.
        int32_t r = LV_CLAMP(0, right + i, len);
        memset(mask + r, 0, static_cast<size_t>(len - r));
        int32_t l = LV_CLAMP(0, left - aa_len + 1, len);
        memset(mask, 0, static_cast<size_t>(l));
    }
    else {
        // Clears what lies between the two edges; the edge pixels themselves already hold the
        // reversed coverage.
        int32_t cs = LV_CLAMP(0, left + 1, len);
        int32_t cl = LV_CLAMP(0, right - cs, len - cs);
        memset(mask + cs, 0, static_cast<size_t>(cl));
    }
    return MASK_CHANGED;
}

/* Blend a colour through a row mask scaled by opa into the row from x1. */
void blend_masked(uint16_t * __restrict dst, const uint8_t * __restrict mask, int32_t len, uint16_t c16, lv_opa_t opa)
{
    // The opacity is tested once outside the loops, which leaves both loop bodies free of
    // branches.
    if(opa >= LV_OPA_MAX) {
        for(int32_t i = 0; i < len; i++) dst[i] = mix565(c16, dst[i], mask[i]);
    }
    else {
        for(int32_t i = 0; i < len; i++) dst[i] = mix565(c16, dst[i], static_cast<uint32_t>(LV_OPA_MIX2(mask[i], opa)));
    }
}

// Blends one colour over len pixels at a constant opacity. It does not clip, and callers pass a
// positive length.
void fill_span(uint16_t * __restrict dst, int32_t len, uint16_t c16, lv_opa_t opa)
{
    if(opa >= LV_OPA_MAX) {
        for(int32_t i = 0; i < len; i++) dst[i] = c16;
    }
    else {
        for(int32_t i = 0; i < len; i++) dst[i] = mix565(c16, dst[i], opa);
    }
}

// A plain rectangle, clipped to the target; an area that is wholly outside or empty draws nothing.
void blend_rect(const Target & t, const lv_area_t & a, uint16_t c16, lv_opa_t opa)
{
    lv_area_t c;
    if(!lv_area_intersect(&c, &a, &t.clip)) return;
    int32_t cw = lv_area_get_width(&c);
    for(int32_t y = c.y1; y <= c.y2; y++) fill_span(t.px(c.x1, y), cw, c16, opa);
}

// Colour and opacity at pos of a gradient that is len pixels long, between the first two stops.
// mix is the weight of stop 0, so pixels before its position take it unchanged and those after
// stop 1 take that one.
lv_color_t grad_color(const lv_grad_dsc_t & g, int32_t pos, int32_t len, lv_opa_t * opa)
{
    int32_t f0 = g.stops[0].frac, f1 = g.stops[1].frac;
    // Scales the position to the 0..255 range of the stops. With stops at 0 and 255, pos 50 of 101
    // gives p = 127 and mix = 128. A length of 1 would divide by zero and gets p = 0.
    int32_t p = len > 1 ? pos * 255 / (len - 1) : 0;
    uint8_t mix;
    if(p <= f0) mix = 255;
    else if(p >= f1) mix = 0;
    else mix = static_cast<uint8_t>(255 - (p - f0) * 255 / LV_MAX(f1 - f0, 1));
    *opa = static_cast<lv_opa_t>((g.stops[0].opa * mix + g.stops[1].opa * (255 - mix)) / 255);
    return lv_color_mix(g.stops[0].color, g.stops[1].color, mix);
}

/* A rounded rectangle that clips what is drawn. */
struct Holder {
    lv_area_t area;
    int32_t radius;
};

// Fills a rounded rectangle row by row by the cheapest way that fits: a plain span, a corner row
// with separate edge pixels, or a row mask. The mask is needed for horizontal gradients and where
// the holder's corners cut in, because several coverages meet in one pixel there. r must already
// be limited to half the shorter side.
void fill_rr(const Target & t, const lv_area_t & a, int32_t r, lv_color_t color, lv_opa_t opa, const lv_grad_dsc_t * grad,
             const Holder * holder = nullptr)
{
    lv_area_t c;
    if(!lv_area_intersect(&c, &a, &t.clip)) return;
    // Cutting c to the holder's area takes care of its straight sides, so the mask below is needed
    // only in its corner rows.
    if(holder && !lv_area_intersect(&c, &c, &holder->area)) return;
    if(opa >= LV_OPA_MAX) opa = static_cast<lv_opa_t>(LV_OPA_COVER);
    uint16_t c16 = to565(color);
    int32_t h = lv_area_get_height(&a), w = lv_area_get_width(&a);
    bool vgrad = grad && grad->dir == LV_GRAD_DIR_VER;
    bool hgrad = grad && grad->dir == LV_GRAD_DIR_HOR;
    int32_t cw = lv_area_get_width(&c);
    // Rows of up to 512 pixels use the stack and save an allocation per fill; wider ones move to
    // the heap.
    uint8_t mask_stack[512];
    std::vector<uint8_t> mask_heap;
    uint8_t * mask = mask_stack;
    if(cw > static_cast<int32_t>(sizeof(mask_stack))) {
        mask_heap.resize(static_cast<size_t>(cw));
        mask = mask_heap.data();
    }
    for(int32_t y = c.y1; y <= c.y2; y++) {
        uint16_t * row = t.px(c.x1, y);
        uint16_t rc = c16;
        lv_opa_t ro = opa;
        // A vertical gradient is constant along a row, so it is resolved once here and the row is
        // then drawn like a plain colour. The position counts from the unclipped top, which keeps
        // the gradient in place when only a part is redrawn.
        if(vgrad) {
            lv_opa_t go;
            rc = to565(grad_color(*grad, y - a.y1, h, &go));
            ro = static_cast<lv_opa_t>(opa >= LV_OPA_MAX ? go : LV_OPA_MIX2(go, opa));
        }
        // The r > 0 test matters: there is no circle table for radius 0.
        bool in_corner = r > 0 && (y < a.y1 + r || y > a.y2 - r);
        bool in_holder_corner = holder && holder->radius > 0 &&
                                (y < holder->area.y1 + holder->radius || y > holder->area.y2 - holder->radius);
        if(hgrad || in_holder_corner) {
            /* through a row mask: each shape's coverage multiplied in */
            memset(mask, ro, static_cast<size_t>(cw));
            if(in_corner) mask_radius(mask, c.x1, y, cw, a, r, false);
            if(in_holder_corner) mask_radius(mask, c.x1, y, cw, holder->area, holder->radius, false);
            if(!hgrad) {
                blend_masked(row, mask, cw, rc, LV_OPA_COVER);
                continue;
            }
            for(int32_t x = c.x1; x <= c.x2; x++) {
                lv_opa_t go;
                uint16_t pc = to565(grad_color(*grad, x - a.x1, w, &go));
                // An opaque gradient colour counts as 256 so that the scaling leaves the mask
                // value as it is instead of losing a step.
                uint32_t m = LV_OPA_MIX2(mask[x - c.x1], go >= LV_OPA_MAX ? 256 : go);
                if(m) row[x - c.x1] = m >= 255 ? pc : mix565(pc, row[x - c.x1], m);
            }
            continue;
        }
        if(!in_corner) {
            fill_span(row, cw, rc, ro);
            continue;
        }
        /* a corner row: the inside as one span, the edge pixel by pixel */
        CornerRow cr = corner_row(a, r, y);
        // The inside of the row can be cut off by the clip area on either side and even vanish,
        // while edge pixels are still visible; they are therefore tested one by one below.
        int32_t x1 = LV_MAX(cr.in_x1, c.x1), x2 = LV_MIN(cr.in_x2, c.x2);
        if(x1 <= x2) fill_span(t.px(x1, y), x2 - x1 + 1, rc, ro);
        for(int32_t i = 0; i < cr.aa_len; i++) {
            uint32_t m = mask_mix(cr.edge(i), ro);
            int32_t xl = cr.in_x1 - 1 - i, xr = cr.in_x2 + 1 + i;
            if(xl >= c.x1 && xl <= c.x2) blend(t.px(xl, y), rc, m);
            if(xr >= c.x1 && xr <= c.x2) blend(t.px(xr, y), rc, m);
        }
    }
}

} // namespace

// Prepares the arguments for fill_rr(). A NULL holder means no extra clipping, and a gradient
// direction of NONE passes a null gradient, so that the plain colour is used.
void lv_draw_sw_fill(lv_layer_t * layer, const lv_draw_fill_dsc_t * dsc, const lv_area_t * coords,
                     const lv_area_t * holder, int32_t holder_radius)
{
    Target t = target(layer);
    if(!t.ok) return;
    // Limiting the radius to half the shorter side turns an oversized one into a pill or a circle,
    // keeps the corners from overlapping and bounds the size of the circle table.
    int32_t r = LV_MIN(dsc->radius, LV_MIN(lv_area_get_width(coords), lv_area_get_height(coords)) / 2);
    const lv_grad_dsc_t * g = dsc->grad.dir != LV_GRAD_DIR_NONE ? &dsc->grad : nullptr;
    Holder h{};
    if(holder) h = {*holder, LV_MIN(holder_radius, LV_MIN(lv_area_get_width(holder), lv_area_get_height(holder)) / 2)};
    fill_rr(t, *coords, r, dsc->color, dsc->opa, g, holder ? &h : nullptr);
}

// A border is the outer rounded rectangle minus an inner one. Rows without a rounded part are
// drawn as spans; the others start from a full mask, lose the inside of the inner shape and are
// then cut by the outer shape.
void lv_draw_sw_border(lv_layer_t * layer, const lv_draw_border_dsc_t * dsc, const lv_area_t * coords)
{
    Target t = target(layer);
    if(!t.ok) return;
    const lv_area_t & a = *coords;
    int32_t rout = LV_MIN(dsc->radius, LV_MIN(lv_area_get_width(coords), lv_area_get_height(coords)) >> 1);
    int32_t bw = dsc->width;
    /* the inner edge; on a side without border it lies outside the corner */
    lv_area_t in = a;
    // With width 2 and radius 8, a side without border moves the inner edge 10 pixels outwards.
    // The inner corner there is at most 6 pixels wide, so it ends before the border's own area and
    // leaves no trace in it.
    in.x1 += (dsc->side & LV_BORDER_SIDE_LEFT) ? bw : -(bw + rout);
    in.x2 -= (dsc->side & LV_BORDER_SIDE_RIGHT) ? bw : -(bw + rout);
    in.y1 += (dsc->side & LV_BORDER_SIDE_TOP) ? bw : -(bw + rout);
    in.y2 -= (dsc->side & LV_BORDER_SIDE_BOTTOM) ? bw : -(bw + rout);
    // Both arcs share one centre, so the inner radius is smaller by the width, and the corner
    // turns square once the border is at least as wide as the radius.
    int32_t rin = LV_MAX(rout - bw, 0);
    lv_area_t c;
    if(!lv_area_intersect(&c, &a, &t.clip)) return;
    lv_opa_t opa = dsc->opa >= LV_OPA_MAX ? static_cast<lv_opa_t>(LV_OPA_COVER) : dsc->opa;
    uint16_t c16 = to565(dsc->color);
    int32_t cw = lv_area_get_width(&c);
    /* The inner radius never exceeds the inner area's half side. */
    int32_t rin_eff = LV_MIN(rin, LV_MIN(lv_area_get_width(&in), lv_area_get_height(&in)) >> 1);
    if(rin_eff < 0) rin_eff = 0;
    std::vector<uint8_t> mask(static_cast<size_t>(cw));
    for(int32_t y = c.y1; y <= c.y2; y++) {
        uint16_t * row = t.px(c.x1, y);
        // A row counts as straight only if it is clear of the corners of both shapes, as the inner
        // ones may start at other rows than the outer ones.
        bool straight_row = y >= a.y1 + rout && y <= a.y2 - rout && y >= in.y1 + rin_eff && y <= in.y2 - rin_eff;
        if(rout == 0 && rin == 0) straight_row = true;
        if(straight_row) {
            /* outside the corners: plain spans left and right of the inner area (all of it above or below) */
            if(y < in.y1 || y > in.y2) {
                fill_span(row, cw, c16, opa);
                continue;
            }
            // The left span ends before the inner area and the right one starts behind it, each
            // cut to the clip area; a side without border gets an empty span because its inner
            // edge lies outside.
            int32_t l2 = LV_MIN(c.x2, in.x1 - 1);
            if(l2 >= c.x1) fill_span(row, l2 - c.x1 + 1, c16, opa);
            int32_t r1 = LV_MAX(c.x1, in.x2 + 1);
            if(r1 <= c.x2) fill_span(row + (r1 - c.x1), c.x2 - r1 + 1, c16, opa);
            continue;
        }
        // 0xff is full coverage, from which the two shapes can only take away.
        memset(mask.data(), 0xff, static_cast<size_t>(cw));
        if(mask_radius(mask.data(), c.x1, y, cw, in, rin_eff, true) == MASK_TRANSP) continue;
        if(rout > 0 && mask_radius(mask.data(), c.x1, y, cw, a, rout, false) == MASK_TRANSP) continue;
        blend_masked(row, mask.data(), cw, c16, opa);
    }
}

// Computes the shadow per pixel from its distance to a rounded core, which is the object's area
// moved by the offset and grown by the spread. The opacity falls off linearly over dsc->width
// pixels, half of them inside the core's edge and half outside.
void lv_draw_sw_box_shadow(lv_layer_t * layer, const lv_draw_box_shadow_dsc_t * dsc, const lv_area_t * coords)
{
    Target t = target(layer);
    if(!t.ok) return;
    lv_area_t core = *coords;
    lv_area_move(&core, dsc->ofs_x, dsc->ofs_y);
    lv_area_increase(&core, dsc->spread, dsc->spread);
    // A width of 0 would divide by zero below; as 1 it gives an almost sharp edge.
    int32_t sw = LV_MAX(dsc->width, 1);
    lv_area_t ext = core;
    // The fade reaches zero sw / 2 pixels outside the core, and the extra pixel covers the
    // rounding of odd widths.
    lv_area_increase(&ext, sw / 2 + 1, sw / 2 + 1);
    lv_area_t c;
    if(!lv_area_intersect(&c, &ext, &t.clip)) return;
    uint16_t c16 = to565(dsc->color);
    int32_t r = LV_MIN(dsc->radius + dsc->spread, LV_MIN(lv_area_get_width(&core), lv_area_get_height(&core)) / 2);
    // A negative spread can be larger than the radius.
    if(r < 0) r = 0;
    for(int32_t y = c.y1; y <= c.y2; y++) {
        uint16_t * row = t.px(0, y);
        for(int32_t x = c.x1; x <= c.x2; x++) {
            // Pixels hidden by an opaque background are skipped. The columns within r of the sides
            // are still computed, since a rounded background leaves parts of them bare.
            if(dsc->bg_cover && x >= coords->x1 + r && x <= coords->x2 - r && y >= coords->y1 && y <= coords->y2) continue;
            /* Distance outside the rounded core. */
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // Distances are taken from pixel centres, and the right edge is at x2 + 1. qx and qy
            // are negative between the corner centres, so only a pixel beyond both of them is
            // measured diagonally.
            float qx = LV_MAX(static_cast<float>(core.x1 + r) - px, px - static_cast<float>(core.x2 + 1 - r));
            float qy = LV_MAX(static_cast<float>(core.y1 + r) - py, py - static_cast<float>(core.y2 + 1 - r));
            float ox = LV_MAX(qx, 0.0f), oy = LV_MAX(qy, 0.0f);
            float d = sqrtf(ox * ox + oy * oy) + LV_MIN(LV_MAX(qx, qy), 0.0f) - static_cast<float>(r);
            // k is 0.5 on the core's edge. With sw = 20 it reaches 1 ten pixels inside and 0 ten
            // pixels outside.
            float k = 0.5f - d / static_cast<float>(sw);
            if(k <= 0) continue;
            if(k > 1) k = 1;
            blend(row + (x - t.buf_area.x1), c16, static_cast<uint32_t>(dsc->opa * k));
        }
    }
}

/* ---- Text ---- */

namespace {
// Working memory for one glyph at a time, wrapped by a draw buffer in lv_draw_sw_label(). Its
// content lasts until the next glyph is fetched.
uint8_t g_glyph_mem[256 * 256];

// Blends an 8-bit coverage bitmap whose rows are gw bytes apart, with its top left corner at gx,
// gy.
void blit_glyph(const Target & t, const uint8_t * a8, int32_t gw, int32_t gh, int32_t gx, int32_t gy, uint16_t c16,
                lv_opa_t opa)
{
    lv_area_t g = {gx, gy, gx + gw - 1, gy + gh - 1};
    lv_area_t c;
    if(!lv_area_intersect(&c, &g, &t.clip)) return;
    int32_t cw = lv_area_get_width(&c), ch = lv_area_get_height(&c);
    // The fast way below needs the full glyph width, as only then are the mask rows contiguous,
    // and a run that fits its 1024 pixels. A whole 12 x 16 glyph, 192 pixels, qualifies; one cut
    // at the left or right does not.
    if(cw != gw || cw * ch > 1024) {
        for(int32_t y = c.y1; y <= c.y2; y++) blend_masked(t.px(c.x1, y), a8 + (y - gy) * gw + (c.x1 - gx), cw, c16, opa);
        return;
    }
    /* Glyph rows are short: gathered into one run, they blend in one
     * vectorised pass rather than a short one per row. */
    uint16_t run[1024];
    // Rows cut off at the top are skipped in the mask; rows cut off at the bottom are left out
    // through ch.
    const uint8_t * mask = a8 + (c.y1 - gy) * gw;
    for(int32_t y = 0; y < ch; y++) memcpy(run + y * cw, t.px(c.x1, c.y1 + y), static_cast<size_t>(cw) * 2);
    blend_masked(run, mask, cw * ch, c16, opa);
    for(int32_t y = 0; y < ch; y++) memcpy(t.px(c.x1, c.y1 + y), run + y * cw, static_cast<size_t>(cw) * 2);
}
} // namespace

// Splits the text into lines and draws them glyph by glyph. ofs is the byte offset of the line,
// char_idx the character index in the whole text, and y the top of the line; all three have to
// move on together, also for lines that are not drawn.
void lv_draw_sw_label(lv_layer_t * layer, const lv_draw_label_dsc_t * dsc, const lv_area_t * coords)
{
    Target t = target(layer);
    if(!t.ok) return;
    const lv_font_t * font = dsc->font;
    const char * txt = dsc->text;
    int32_t w = lv_area_get_width(coords);
    int32_t line_h = lv_font_get_line_height(font);
    // With the EXPAND flag the width no longer limits a line; alignment still uses the real width
    // w.
    int32_t max_w = (dsc->flag & LV_TEXT_FLAG_EXPAND) ? LV_COORD_MAX : w;
    int32_t y = coords->y1 + dsc->ofs_y;
    uint32_t total = static_cast<uint32_t>(strlen(txt));
    uint32_t ofs = 0;
    uint16_t c16 = to565(dsc->color);
    uint16_t sel16 = to565(dsc->sel_color);
    uint16_t selbg16 = to565(dsc->sel_bg_color);
    // The range is given in characters and may run in either direction, so it is sorted below. The
    // end is exclusive, and equal ends select nothing.
    bool sel = dsc->sel_start != LV_DRAW_LABEL_NO_TXT_SEL && dsc->sel_end != LV_DRAW_LABEL_NO_TXT_SEL &&
               dsc->sel_start != dsc->sel_end;
    uint32_t sel_s = LV_MIN(dsc->sel_start, dsc->sel_end), sel_e = LV_MAX(dsc->sel_start, dsc->sel_end);
    uint32_t char_idx = 0;
    lv_draw_buf_t gbuf;
    lv_draw_buf_init(&gbuf, 256, 256, LV_COLOR_FORMAT_A8, 256, g_glyph_mem, sizeof(g_glyph_mem));

    while(ofs < total) {
        uint32_t n = lv_text_get_next_line(txt + ofs, font, dsc->letter_space, max_w, nullptr, dsc->flag);
        // Without progress the loop would never end.
        if(n == 0) break;
        // Lines only go down from here, so the rest of the text is below the clip area too.
        if(y > t.clip.y2) break;
        if(y + line_h - 1 < t.clip.y1) {
            // A line above the clip area is skipped without looking up glyphs, but its characters
            // still count. The difference of the two remaining lengths is the line's length;
            // without it a selection would shift as the text scrolls.
            char_idx += lv_text_get_encoded_length(txt + ofs) - lv_text_get_encoded_length(txt + ofs + n);
            ofs += n;
            y += line_h + dsc->line_space;
            continue;
        }
        int32_t x = coords->x1 + dsc->ofs_x;
        // The line is measured only when its width is needed; other alignments start at the left
        // edge.
        if(dsc->align == LV_TEXT_ALIGN_CENTER || dsc->align == LV_TEXT_ALIGN_RIGHT) {
            int32_t lw = lv_text_get_width(txt + ofs, n, font, dsc->letter_space);
            x += dsc->align == LV_TEXT_ALIGN_CENTER ? (w - lw) / 2 : w - lw;
        }
        const int32_t line_x = x;
        int32_t last_x = x, last_w = 0;
        uint32_t i = 0;
        while(i < n) {
            uint32_t letter, next;
            lv_text_encoded_letter_next_2(txt + ofs, &letter, &next, &i);
            last_x = x;
            last_w = 0;
            if(lv_text_is_marker(letter)) {
                // A marker takes no space, but it is a character of the text, so the selection
                // index has to count it.
                char_idx++;
                continue;
            }
            /* The advance is kerned against the next letter; the glyph's
             * box and offsets do not depend on it. */
            lv_font_glyph_dsc_t g;
            bool found = lv_font_get_glyph_dsc(font, &g, letter, next);
            last_w = g.adv_w;
            bool in_sel = sel && char_idx >= sel_s && char_idx < sel_e;
            if(in_sel) {
                // The background includes the line space, so that the selected parts of
                // neighbouring lines touch without a gap.
                lv_area_t bg = {x, y, x + g.adv_w - 1, y + line_h + dsc->line_space - 1};
                blend_rect(t, bg, selbg16, dsc->opa);
            }
            // The bitmap is fetched only for glyphs near the clip area that fit the shared memory.
            // The pen still advances for the others, so the rest of the line keeps its place.
            if(found && g.box_w > 0 && g.box_h > 0 && x <= t.clip.x2 && x + g.adv_w >= t.clip.x1 &&
               static_cast<uint32_t>(g.box_w) * g.box_h <= sizeof(g_glyph_mem)) {
                const uint8_t * a8 = static_cast<const uint8_t *>(lv_font_get_glyph_bitmap(&g, &gbuf));
                if(a8) {
                    /* Every glyph, a fallback font's too, sits on the main font's base line. */
                    int32_t gx = x + g.ofs_x;
                    int32_t gy = y + (font->line_height - font->base_line) - g.box_h - g.ofs_y;
                    blit_glyph(t, a8, g.box_w, g.box_h, gx, gy, in_sel ? sel16 : c16, dsc->opa);
                }
                lv_font_glyph_release_draw_data(&g);
            }
            else if(!found && g.is_placeholder && g.box_w > 0 && g.box_h > 0) {
                /* a missing glyph: the outline of its place, as wide as it
                 * advances and as tall as the line */
                lv_area_t box;
                box.x1 = x + g.ofs_x;
                box.x2 = box.x1 + g.adv_w - 1;
                box.y1 = y;
                box.y2 = y + g.box_h - 1;
                lv_draw_border_dsc_t bd;
                lv_draw_border_dsc_init(&bd);
                bd.color = in_sel ? dsc->sel_color : dsc->color;
                bd.opa = dsc->opa;
                bd.width = 1;
                lv_draw_sw_border(layer, &bd, &box);
            }
            // Letters without an advance get no letter space either, so a combining mark does not
            // push the text apart.
            if(g.adv_w > 0) x += g.adv_w + dsc->letter_space;
            char_idx++;
        }
        /* Underline and strike-through run from the line's start to the
         * right edge of its last letter. */
        if(dsc->decor & (LV_TEXT_DECOR_UNDERLINE | LV_TEXT_DECOR_STRIKETHROUGH)) {
            int32_t th = font->underline_thickness ? font->underline_thickness : 1;
            lv_area_t a = {line_x, 0, last_x + last_w - 1, 0};
            if(dsc->decor & LV_TEXT_DECOR_UNDERLINE) {
                // The position counts upwards from the base line, so a negative value puts the
                // line below it.
                a.y1 = y + font->line_height - font->base_line - font->underline_position;
                a.y2 = a.y1 + th - 1;
                blend_rect(t, a, c16, dsc->opa);
            }
            if(dsc->decor & LV_TEXT_DECOR_STRIKETHROUGH) {
                // Two thirds of the way from the line's top to the base line: with 15 pixels
                // between them the stroke is near y + 10.
                a.y1 = y + (font->line_height - font->base_line) * 2 / 3 + font->underline_thickness / 2;
                a.y2 = a.y1 + th - 1;
                blend_rect(t, a, c16, dsc->opa);
            }
        }
        ofs += n;
        y += line_h + dsc->line_space;
    }
}

/* ---- Images ---- */

namespace {
// The source image with its stride resolved. alpha points behind the colour rows and is meaningful
// only for RGB565A8.
struct Src {
    const uint8_t * data;
    const uint8_t * alpha;
    int32_t w, h, stride;
    lv_color_format_t cf;
};

/* Read the source pixel (x, y) as RGB565 and alpha; false when the format is not supported. */
inline bool read_px(const Src & s, int32_t x, int32_t y, uint16_t * c, uint32_t * a, uint16_t recolor_a8)
{
    switch(s.cf) {
        case LV_COLOR_FORMAT_RGB565:
            *c = reinterpret_cast<const uint16_t *>(s.data + y * s.stride)[x];
            *a = 255;
            return true;
        case LV_COLOR_FORMAT_RGB565A8:
            *c = reinterpret_cast<const uint16_t *>(s.data + y * s.stride)[x];
            *a = s.alpha[y * (s.stride / 2) + x];
            return true;
        case LV_COLOR_FORMAT_ARGB8888:
        case LV_COLOR_FORMAT_XRGB8888: {
            // The bytes are in the order blue, green, red, alpha. The fourth one is ignored for
            // XRGB8888, which counts as opaque.
            const uint8_t * p = s.data + y * s.stride + x * 4;
            *c = static_cast<uint16_t>(((p[2] & 0xF8) << 8) | ((p[1] & 0xFC) << 3) | (p[0] >> 3));
            *a = s.cf == LV_COLOR_FORMAT_ARGB8888 ? p[3] : 255;
            return true;
        }
        case LV_COLOR_FORMAT_RGB888: {
            const uint8_t * p = s.data + y * s.stride + x * 3;
            *c = static_cast<uint16_t>(((p[2] & 0xF8) << 8) | ((p[1] & 0xFC) << 3) | (p[0] >> 3));
            *a = 255;
            return true;
        }
        // An A8 image has no colour of its own: the caller's colour is used and the data is the
        // coverage.
        case LV_COLOR_FORMAT_A8:
            *c = recolor_a8;
            *a = s.data[y * s.stride + x];
            return true;
        // A grey level fills all three channels, each cut to its width.
        case LV_COLOR_FORMAT_L8: {
            uint8_t l = s.data[y * s.stride + x];
            *c = static_cast<uint16_t>(((l & 0xF8) << 8) | ((l & 0xFC) << 3) | (l >> 3));
            *a = 255;
            return true;
        }
        default:
            return false;
    }
}
}

// Draws an image either directly, one source pixel per display pixel, or through the inverse
// transformation. In both ways the recolouring is applied to the source pixel first and the
// opacity is used in the final blend.
void lv_draw_sw_image(lv_layer_t * layer, const lv_draw_image_dsc_t * dsc, const lv_area_t * coords)
{
    Target t = target(layer);
    if(!t.ok) return;
    const lv_image_dsc_t * img = static_cast<const lv_image_dsc_t *>(dsc->src);
    if(img->data == nullptr) return;
    Src s;
    s.cf = static_cast<lv_color_format_t>(img->header.cf);
    s.w = img->header.w;
    s.h = img->header.h;
    s.stride = img->header.stride ? img->header.stride : static_cast<int32_t>(lv_draw_buf_width_to_stride(img->header.w, s.cf));
    s.data = img->data;
    s.alpha = img->data + s.stride * s.h;
    if(s.w == 0 || s.h == 0) return;
    // The bytes that the header promises: 10 x 10 pixels of RGB565A8 with stride 20 need 200 +
    // 100. A data_size of 0 means that the size is unknown, and the check is then left out.
    uint32_t need = static_cast<uint32_t>(s.stride * s.h) + (s.cf == LV_COLOR_FORMAT_RGB565A8 ? static_cast<uint32_t>(s.w * s.h) : 0u);
    if(img->data_size && img->data_size < need) {
        LV_LOG_WARN("image data smaller than its header says");
        return;
    }
    uint16_t rec16 = to565(dsc->recolor);
    uint16_t a8col = s.cf == LV_COLOR_FORMAT_A8 ? rec16 : 0;
    // An A8 image already takes the recolour as its colour, so it must not be mixed in a second
    // time.
    bool recolor = dsc->recolor_opa > LV_OPA_MIN && s.cf != LV_COLOR_FORMAT_A8;
    bool transformed = dsc->rotation != 0 || dsc->scale_x != LV_SCALE_NONE || dsc->scale_y != LV_SCALE_NONE;

    if(!transformed) {
        lv_area_t a = *coords;
        lv_area_t c;
        if(!lv_area_intersect(&c, &a, &t.clip)) return;
        for(int32_t y = c.y1; y <= c.y2; y++) {
            // Counted from the unclipped top left corner, so sx and sy are never negative and the
            // remainder is a valid index when tiling.
            int32_t sy = y - a.y1;
            if(dsc->tile) sy %= s.h;
            else if(sy >= s.h) break;
            uint16_t * dst = t.px(c.x1, y);
            for(int32_t x = c.x1; x <= c.x2; x++, dst++) {
                int32_t sx = x - a.x1;
                if(dsc->tile) sx %= s.w;
                else if(sx >= s.w) break;
                uint16_t pc;
                uint32_t pa;
                // The format is the same for all pixels, so an unsupported one fails on the first
                // and nothing has been drawn.
                if(!read_px(s, sx, sy, &pc, &pa, a8col)) return;
                if(recolor) pc = mix565(rec16, pc, dsc->recolor_opa);
                blend(dst, pc, dsc->opa >= LV_OPA_MAX ? pa : (pa * dsc->opa) >> 8);
            }
        }
        return;
    }

    /* Each display pixel maps back to the source around the pivot in 1/256
     * steps; the nearest source pixel is blended with its horizontal and
     * vertical neighbours towards the exact position. */
    lv_area_t ta;
    lv_image_buf_get_transformed_area(&ta, lv_area_get_width(coords), lv_area_get_height(coords), dsc->rotation,
                                      static_cast<uint16_t>(dsc->scale_x), static_cast<uint16_t>(dsc->scale_y), &dsc->pivot);
    // The transformed area was computed relative to the image's corner; this makes it absolute.
    lv_area_move(&ta, coords->x1, coords->y1);
    lv_area_t c;
    if(!lv_area_intersect(&c, &ta, &t.clip)) return;
    // Going from the display back to the source turns the other way. The scales are inverted for
    // the same reason: 512 (200 %) becomes 128, half a source pixel for each display pixel.
    int32_t angle = -dsc->rotation;
    int32_t inv_sx = (256 * 256) / LV_MAX(dsc->scale_x, 1);
    int32_t inv_sy = (256 * 256) / LV_MAX(dsc->scale_y, 1);
    // Sine is looked up in whole degrees and interpolated by tenths. For a rotation of 455, angle
    // is -455, a_low -45 and a_rem -5; the weights 15 and -5 then extend the line through -45 and
    // -44 degrees to -45.5.
    int32_t a_low = angle / 10, a_high = a_low + 1, a_rem = angle - a_low * 10;
    int32_t sinma = (lv_trigo_sin(static_cast<int16_t>(a_low)) * (10 - a_rem) + lv_trigo_sin(static_cast<int16_t>(a_high)) * a_rem) / 10;
    int32_t cosma = (lv_trigo_sin(static_cast<int16_t>(a_low + 90)) * (10 - a_rem) +
                     lv_trigo_sin(static_cast<int16_t>(a_high + 90)) * a_rem) / 10;
    // Reduced to 10 fraction bits, so 1024 stands for 1.0 and the shifts in transform() lead to
    // 1/256 pixels.
    sinma >>= (LV_TRIGO_SHIFT - 10);
    cosma >>= (LV_TRIGO_SHIFT - 10);
    lv_point_t pivot = dsc->pivot;
    // Maps a point relative to coords to source coordinates in 1/256 pixels. Without rotation the
    // sine is left out, and without scaling the shift by 2 replaces a multiplication, as 1024 / 4
    // = 256.
    auto transform = [&](int32_t xin, int32_t yin, int32_t * xo, int32_t * yo) {
        xin -= pivot.x;
        yin -= pivot.y;
        if(angle == 0) {
            *xo = xin * inv_sx + pivot.x * 256;
            *yo = yin * inv_sy + pivot.y * 256;
        }
        else if(inv_sx == LV_SCALE_NONE && inv_sy == LV_SCALE_NONE) {
            *xo = ((cosma * xin - sinma * yin) >> 2) + pivot.x * 256;
            *yo = ((sinma * xin + cosma * yin) >> 2) + pivot.y * 256;
        }
        else {
            *xo = (((cosma * xin - sinma * yin) * inv_sx) >> 10) + pivot.x * 256;
            *yo = (((sinma * xin + cosma * yin) * inv_sy) >> 10) + pivot.y * 256;
        }
    };
    bool has_alpha_plane = s.cf == LV_COLOR_FORMAT_RGB565A8;
    bool is565 = s.cf == LV_COLOR_FORMAT_RGB565 || has_alpha_plane;
    int32_t dest_w = lv_area_get_width(&c);
    int32_t rx1 = c.x1 - coords->x1, rx2 = c.x2 - coords->x1;
    int32_t src_px = is565 ? s.stride / 2 : 0;
    for(int32_t y = c.y1; y <= c.y2; y++) {
        int32_t ry = y - coords->y1;
        int32_t xs1, ys1, xs2, ys2;
        // The mapping is linear along a row, so only its two ends are transformed and the pixels
        // between them are interpolated. The steps carry 8 more fraction bits, which keeps the
        // error from adding up over a wide row.
        transform(rx1, ry, &xs1, &ys1);
        transform(rx2, ry, &xs2, &ys2);
        int32_t xs_step = dest_w > 1 ? (256 * (xs2 - xs1)) / (dest_w - 1) : 0;
        int32_t ys_step = dest_w > 1 ? (256 * (ys2 - ys1)) / (dest_w - 1) : 0;
        // Half a pixel is added so that the shift by 8 picks the nearest source pixel and the
        // fraction 0x80 means its centre.
        int32_t xs_start = xs1 + 0x80, ys_start = ys1 + 0x80;
        uint16_t * dst = t.px(c.x1, y);
        for(int32_t x = 0; x < dest_w; x++, dst++) {
            int32_t xs_ups = xs_start + ((xs_step * x) >> 8);
            int32_t ys_ups = ys_start + ((ys_step * x) >> 8);
            int32_t xi = xs_ups >> 8, yi = ys_ups >> 8;
            // The transformed area is a box around a possibly slanted image, so many of its pixels
            // have no source.
            if(xi < 0 || xi >= s.w || yi < 0 || yi >= s.h) continue;
            int32_t xf = xs_ups & 0xFF, yf = ys_ups & 0xFF;
            int32_t x_next, y_next;
            // The fraction tells which neighbour is nearer and how strongly it counts: 0xC0 picks
            // the right one with (192 - 128) * 2 = 128, and the centre 0x80 gives 0.
            if(xf < 0x80) {
                x_next = -1;
                xf = (0x7F - xf) * 2;
            }
            else {
                x_next = 1;
                xf = (xf - 0x80) * 2;
            }
            if(yf < 0x80) {
                y_next = -1;
                yf = (0x7F - yf) * 2;
            }
            else {
                y_next = 1;
                yf = (yf - 0x80) * 2;
            }
            // Both neighbours have to exist, as they are read without any further check below.
            bool inner = dsc->antialias && xi + x_next >= 0 && xi + x_next <= s.w - 1 && yi + y_next >= 0 &&
                         yi + y_next <= s.h - 1;
            uint16_t pc;
            uint32_t pa;
            if(is565) {
                const uint16_t * sp = reinterpret_cast<const uint16_t *>(s.data) + yi * src_px + xi;
                const uint8_t * ap = has_alpha_plane ? s.alpha + yi * src_px + xi : nullptr;
                pc = sp[0];
                if(inner) {
                    uint16_t hor = sp[x_next], ver = sp[y_next * src_px];
                    if(ap) {
                        uint32_t a0 = ap[0], a_hor = ap[x_next], a_ver = ap[y_next * src_px];
                        // The neighbour's share is yf / 256, the rest belongs to the nearest
                        // pixel.
                        if(a_ver != a0) a_ver = (a_ver * yf + a0 * (0x100 - yf)) >> 8;
                        if(a_hor != a0) a_hor = (a_hor * xf + a0 * (0x100 - xf)) >> 8;
                        pa = (a_ver + a_hor) >> 1;
                        if(pa == 0) continue;
                    }
                    else {
                        pa = 0xFF;
                    }
                    if(pc != ver || pc != hor) {
                        uint16_t v = mix565(ver, pc, static_cast<uint32_t>(yf));
                        uint16_t h = mix565(hor, pc, static_cast<uint32_t>(xf));
                        // Averaging the two mixes halves the weights, which makes up for their
                        // doubling above: a neighbour with weight 128 of 256 ends up with about a
                        // quarter of the colour.
                        pc = mix565(h, v, LV_OPA_50);
                    }
                }
                else {
                    uint32_t a0 = ap ? ap[0] : 0xFF;
                    if((xi == 0 && x_next < 0) || (xi == s.w - 1 && x_next > 0)) pa = (a0 * (0xFF - xf)) >> 8;
                    else if((yi == 0 && y_next < 0) || (yi == s.h - 1 && y_next > 0)) pa = (a0 * (0xFF - yf)) >> 8;
                    else pa = 0;
                }
            }
            else {
                /* other formats: the nearest pixel, faded at the image's edge */
                if(!read_px(s, xi, yi, &pc, &pa, a8col)) return;
                if(!inner) {
                    if((xi == 0 && x_next < 0) || (xi == s.w - 1 && x_next > 0)) pa = (pa * (0xFF - xf)) >> 8;
                    else if((yi == 0 && y_next < 0) || (yi == s.h - 1 && y_next > 0)) pa = (pa * (0xFF - yf)) >> 8;
                    else if(dsc->antialias) pa = 0;
                }
            }
            if(pa == 0) continue;
            if(recolor) pc = mix565(rec16, pc, dsc->recolor_opa);
            uint32_t m = dsc->opa >= LV_OPA_MAX ? pa : LV_OPA_MIX2(pa, dsc->opa);
            if(m >= 255) *dst = pc;
            else if(m) *dst = mix565(pc, *dst, m);
        }
    }
}

/* ---- Lines and arcs ---- */

namespace {
enum LineSide { SIDE_LEFT, SIDE_RIGHT, SIDE_TOP, SIDE_BOTTOM };

/* One side of a straight edge through two points, with anti-aliasing along
 * the edge: slopes in 1/1024 steps, opacities in 1/256. */
struct LineMask {
    // The upper of the two points. The slopes are relative to it, and apply() first moves its
    // coordinates there.
    lv_point_t origo;
    int32_t xy_steep, yx_steep, steep, spx;
    LineSide side;
    bool flat, inv;

    // Prepares an edge through two points and stores which side of it is kept. The points may come
    // in any order.
    void init(int32_t p1x, int32_t p1y, int32_t p2x, int32_t p2y, LineSide s)
    {
        // Moved up by one row so that BOTTOM keeps the row p1y itself, while TOP on the same
        // points ends just above it. The two sides thus meet without a gap or an overlap.
        if(p1y == p2y && s == SIDE_BOTTOM) {
            p1y--;
            p2y--;
        }
        if(p1y > p2y) {
            int32_t t = p2x;
            p2x = p1x;
            p1x = t;
            t = p2y;
            p2y = p1y;
            p1y = t;
        }
        side = s;
        origo.x = p1x;
        origo.y = p1y;
        flat = LV_ABS(p2x - p1x) > LV_ABS(p2y - p1y);
        xy_steep = yx_steep = 0;
        int32_t dx = p2x - p1x, dy = p2y - p1y;
        // yx_steep is the change of y for one step in x, times 1024, and xy_steep the reverse. For
        // dx 100 and dy 50, yx_steep is (10485 * 50) >> 10 = 511. Zero differences are skipped and
        // leave their slope at 0.
        if(dx) yx_steep = (((1 << 20) / dx) * dy) >> 10;
        if(dy) xy_steep = (((1 << 20) / dy) * dx) >> 10;
        steep = flat ? yx_steep : xy_steep;
        // inv means that the right side is kept. Top and bottom are translated to left or right by
        // the slope: above an edge that falls to the right is its right side.
        if(side == SIDE_LEFT) inv = false;
        else if(side == SIDE_RIGHT) inv = true;
        else if(side == SIDE_TOP) inv = steep > 0;
        else inv = steep <= 0;
        // How much the covered height changes from one pixel to the next in a flat edge, in 1/256:
        // slope 256 (a quarter) gives 64.
        spx = steep >> 2;
        if(steep < 0) spx = -spx;
    }

    // Multiplies the edge's coverage into a row mask. After TRANSP the caller must drop the row,
    // because the mask is not cleared in that case.
    MaskRes apply(uint8_t * mask, int32_t abs_x, int32_t abs_y, int32_t len) const
    {
        abs_y -= origo.y;
        abs_x -= origo.x;
        // Reached also by edges that are almost level or upright: dx 2000 with dy 1 gives 524 >>
        // 10 = 0.
        if(steep == 0) {
            if(flat) {
                /* horizontal */
                if(side == SIDE_LEFT || side == SIDE_RIGHT) return MASK_FULL;
                if(side == SIDE_TOP && abs_y < 0) return MASK_FULL;
                if(side == SIDE_BOTTOM && abs_y > 0) return MASK_FULL;
                return MASK_TRANSP;
            }
            /* vertical */
            if(side == SIDE_TOP || side == SIDE_BOTTOM) return MASK_FULL;
            if(side == SIDE_RIGHT && abs_x > 0) return MASK_FULL;
            if(side == SIDE_LEFT) {
                if(abs_x + len < 0) return MASK_FULL;
                // The left side keeps the columns before the edge and the right side those from
                // the edge on, so a band between two such edges is as wide as their distance.
                int32_t k = -abs_x;
                if(k < 0) return MASK_TRANSP;
                if(k < len) memset(mask + k, 0, static_cast<size_t>(len - k));
                return MASK_CHANGED;
            }
            if(abs_x + len < 0) return MASK_TRANSP;
            int32_t k = LV_MAX(-abs_x, 0);
            if(k >= len) return MASK_TRANSP;
            memset(mask, 0, static_cast<size_t>(k));
            return MASK_CHANGED;
        }
        return flat ? apply_flat(mask, abs_x, abs_y, len) : apply_steep(mask, abs_x, abs_y, len);
    }

    // For edges closer to horizontal. Within one row such an edge passes several pixels, so a ramp
    // of opacities is written, with full or empty pixels before and after it.
    MaskRes apply_flat(uint8_t * mask, int32_t abs_x, int32_t abs_y, int32_t len) const
    {
        // Compares the edge's height at both ends of the span with the row. If the edge does not
        // cross the row in between, the whole span is on one side.
        int32_t y_at_x = (yx_steep * abs_x) >> 10;
        if(yx_steep > 0 ? y_at_x > abs_y : y_at_x < abs_y) return inv ? MASK_FULL : MASK_TRANSP;
        y_at_x = (yx_steep * (abs_x + len)) >> 10;
        if(yx_steep > 0 ? y_at_x < abs_y : y_at_x > abs_y) return inv ? MASK_TRANSP : MASK_FULL;
        // Where the ramp begins: a falling edge enters at the top of the row, a rising one at its
        // bottom, hence abs_y + 1.
        int32_t xe = yx_steep > 0 ? ((abs_y * 256) * xy_steep) >> 10 : (((abs_y + 1) * 256) * xy_steep) >> 10;
        int32_t xei = xe >> 8, xef = xe & 0xFF;
        // The height left after the first, partly crossed pixel. With a slope of 1/4 (spx 64,
        // xy_steep 4096) and xef 128, px_h is 224, the first pixel gets 248, the loop writes 192,
        // 128 and 64, and the last triangle, 128 wide and 32 high, gives 8.
        int32_t px_h = xef == 0 ? 255 : 255 - (((255 - xef) * spx) >> 8);
        int32_t k = xei - abs_x;
        uint32_t m;
        if(xef) {
            if(k >= 0 && k < len) {
                m = 255 - (((255 - xef) * (255 - px_h)) >> 9);
                if(inv) m = 255 - m;
                mask[k] = mask_mix(mask[k], m & 0xFF);
            }
            k++;
        }
        // Pixels crossed over their full width are trapezoids; half a step below the starting
        // height is their mean. k moves on even outside the mask, so a ramp that begins left of
        // the span stays in step.
        while(px_h > spx) {
            if(k >= 0 && k < len) {
                m = static_cast<uint32_t>(px_h - (spx >> 1));
                if(inv) m = 255 - m;
                mask[k] = mask_mix(mask[k], m & 0xFF);
            }
            px_h -= spx;
            k++;
            if(k >= len) break;
        }
        if(k < len && k >= 0) {
            int32_t x_inters = (px_h * xy_steep) >> 10;
            m = static_cast<uint32_t>((x_inters * px_h) >> 9);
            if(yx_steep < 0) m = 255 - m;
            if(inv) m = 255 - m;
            mask[k] = mask_mix(mask[k], m & 0xFF);
        }
        if(inv) {
            k = xei - abs_x;
            if(k > len) return MASK_TRANSP;
            if(k >= 0) memset(mask, 0, static_cast<size_t>(k));
        }
        else {
            k++;
            if(k < 0) return MASK_TRANSP;
            if(k < len) memset(mask + k, 0, static_cast<size_t>(len - k));
        }
        return MASK_CHANGED;
    }

    // For edges closer to vertical. The edge shifts by at most one column within a row, so it
    // touches one or two pixels; the rest of the span is full or empty.
    MaskRes apply_steep(uint8_t * mask, int32_t abs_x, int32_t abs_y, int32_t len) const
    {
        int32_t x_at_y = (xy_steep * abs_y) >> 10;
        if(xy_steep > 0) x_at_y++;
        if(x_at_y < abs_x) return inv ? MASK_FULL : MASK_TRANSP;
        x_at_y = (xy_steep * abs_y) >> 10;
        if(x_at_y > abs_x + len) return inv ? MASK_TRANSP : MASK_FULL;
        int32_t xs = ((abs_y * 256) * xy_steep) >> 10;
        int32_t xsi = xs >> 8, xsf = xs & 0xFF;
        int32_t xe = (((abs_y + 1) * 256) * xy_steep) >> 10;
        int32_t xei = xe >> 8, xef = xe & 0xFF;
        uint32_t m;
        int32_t k = xsi - abs_x;
        // An edge that starts exactly on a column border and leans to the left lies wholly in the
        // column before it, so the start is expressed as the far end of that column.
        if(xsi != xei && (xy_steep < 0 && xsf == 0)) {
            xsf = 0xFF;
            xsi = xei;
            k--;
        }
        if(xsi == xei) {
            if(k >= 0 && k < len) {
                // One pixel holds the edge: its coverage is the mean of the positions at the top
                // and bottom of the row.
                m = static_cast<uint32_t>((xsf + xef) >> 1);
                if(inv) m = 255 - m;
                mask[k] = mask_mix(mask[k], m & 0xFF);
            }
            k++;
            if(inv) {
                k = xsi - abs_x;
                if(k >= len) return MASK_TRANSP;
                if(k >= 0) memset(mask, 0, static_cast<size_t>(k));
            }
            else {
                if(k > len) k = len;
                if(k == 0) return MASK_TRANSP;
                if(k > 0) memset(mask + k, 0, static_cast<size_t>(len - k));
            }
            return MASK_CHANGED;
        }
        // Leaning left, the edge leaves through the left border of the first pixel. y_inters is
        // the height at which that happens, and the areas of the two triangles give the coverage
        // of both pixels.
        if(xy_steep < 0) {
            int32_t y_inters = (xsf * (-yx_steep)) >> 10;
            if(k >= 0 && k < len) {
                m = static_cast<uint32_t>((y_inters * xsf) >> 9);
                if(inv) m = 255 - m;
                mask[k] = mask_mix(mask[k], m & 0xFF);
            }
            k--;
            int32_t x_inters = ((255 - y_inters) * (-xy_steep)) >> 10;
            if(k >= 0 && k < len) {
                m = static_cast<uint32_t>(255 - (((255 - y_inters) * x_inters) >> 9));
                if(inv) m = 255 - m;
                mask[k] = mask_mix(mask[k], m & 0xFF);
            }
            k += 2;
            if(inv) {
                k = xsi - abs_x - 1;
                if(k > len) k = len;
                else if(k > 0) memset(mask, 0, static_cast<size_t>(k));
            }
            else {
                if(k > len) return MASK_FULL;
                if(k >= 0) memset(mask + k, 0, static_cast<size_t>(len - k));
            }
        }
        else {
            // Leaning right: with xsf 192, yx_steep 2048 and xy_steep 512 the border is crossed at
            // height 126. The first pixel then gets 255 - 15 = 240, and the second, a triangle 64
            // wide and 129 high, gets 16.
            int32_t y_inters = ((255 - xsf) * yx_steep) >> 10;
            if(k >= 0 && k < len) {
                m = static_cast<uint32_t>(255 - ((y_inters * (255 - xsf)) >> 9));
                if(inv) m = 255 - m;
                mask[k] = mask_mix(mask[k], m & 0xFF);
            }
            k++;
            int32_t x_inters = ((255 - y_inters) * xy_steep) >> 10;
            if(k >= 0 && k < len) {
                m = static_cast<uint32_t>(((255 - y_inters) * x_inters) >> 9);
                if(inv) m = 255 - m;
                mask[k] = mask_mix(mask[k], m & 0xFF);
            }
            k++;
            if(inv) {
                k = xsi - abs_x;
                if(k > len) return MASK_TRANSP;
                if(k >= 0) memset(mask, 0, static_cast<size_t>(k));
            }
            else {
                if(k > len) k = len;
                if(k == 0) return MASK_TRANSP;
                if(k > 0) memset(mask + k, 0, static_cast<size_t>(len - k));
            }
        }
        return MASK_CHANGED;
    }
};

/* A line that is neither horizontal nor vertical: the band between two
 * parallel edges, cut square at the end points. */
void line_skew(const Target & t, const lv_draw_line_dsc_t * dsc)
{
    lv_point_t p1 = {dsc->p1.x, dsc->p1.y}, p2 = {dsc->p2.x, dsc->p2.y};
    // p1 has to be the upper point, as the cuts at the ends keep what is below p1 and above p2.
    if(p1.y > p2.y) {
        lv_point_t tmp = p1;
        p1 = p2;
        p2 = tmp;
    }
    int32_t xdiff = p2.x - p1.x, ydiff = p2.y - p1.y;
    bool flat = LV_ABS(xdiff) > LV_ABS(ydiff);
    /* the width measured along the axis grows with the slope */
    static const uint8_t wcorr[] = {128, 128, 128, 129, 129, 130, 130, 131, 132, 133, 134, 135, 137, 138, 140, 141, 143,
                                    145, 147, 149, 151, 153, 155, 158, 160, 162, 165, 167, 170, 173, 175, 178, 181};
    // The slope in 1/32, from 0 to 32, which matches the table's 33 entries. The divisor is the
    // longer side and is not zero, because the caller has already returned for equal points.
    int32_t wi = flat ? (LV_ABS(ydiff) << 5) / LV_ABS(xdiff) : (LV_ABS(xdiff) << 5) / LV_ABS(ydiff);
    // The factors are in 1/128: a line of width 10 at 45 degrees gets (10 * 181 + 63) >> 7 = 14,
    // measured along the axis.
    int32_t w = (dsc->width * wcorr[wi] + 63) >> 7;
    int32_t w_half0 = w >> 1;
    int32_t w_half1 = w_half0 + (w & 0x1);
    lv_area_t area = {LV_MIN(p1.x, p2.x) - w, LV_MIN(p1.y, p2.y) - w, LV_MAX(p1.x, p2.x) + w, LV_MAX(p1.y, p2.y) + w};
    lv_area_t c;
    if(!lv_area_intersect(&c, &area, &t.clip)) return;
    LineMask masks[4];
    int n = 2;
    if(flat) {
        // For a flat line that falls to the right, the left side of an edge is the area below it,
        // so the upper edge keeps left and the lower one right. When it falls to the left, the
        // roles change.
        if(xdiff > 0) {
            masks[0].init(p1.x, p1.y - w_half0, p2.x, p2.y - w_half0, SIDE_LEFT);
            masks[1].init(p1.x, p1.y + w_half1, p2.x, p2.y + w_half1, SIDE_RIGHT);
        }
        else {
            masks[0].init(p1.x, p1.y + w_half1, p2.x, p2.y + w_half1, SIDE_LEFT);
            masks[1].init(p1.x, p1.y - w_half0, p2.x, p2.y - w_half0, SIDE_RIGHT);
        }
    }
    else {
        masks[0].init(p1.x + w_half1, p1.y, p2.x + w_half1, p2.y, SIDE_LEFT);
        masks[1].init(p1.x - w_half0, p1.y, p2.x - w_half0, p2.y, SIDE_RIGHT);
    }
    if(!dsc->raw_end) {
        /* the ends are cut along the normal */
        masks[2].init(p1.x, p1.y, p1.x - ydiff, p1.y + xdiff, SIDE_BOTTOM);
        // (-ydiff, xdiff) is the line's direction turned by 90 degrees, so both cuts are parallel
        // and square to the line.
        masks[3].init(p2.x, p2.y, p2.x - ydiff, p2.y + xdiff, SIDE_TOP);
        n = 4;
    }
    int32_t cw = lv_area_get_width(&c);
    std::vector<uint8_t> mask(static_cast<size_t>(cw));
    uint16_t c16 = to565(dsc->color);
    lv_opa_t opa = dsc->opa >= LV_OPA_MAX ? static_cast<lv_opa_t>(LV_OPA_COVER) : dsc->opa;
    for(int32_t y = c.y1; y <= c.y2; y++) {
        memset(mask.data(), 0xff, static_cast<size_t>(cw));
        bool transp = false;
        // The masks multiply into the same row; the first one that leaves nothing ends the row.
        for(int i = 0; i < n && !transp; i++) transp = masks[i].apply(mask.data(), c.x1, y, cw) == MASK_TRANSP;
        if(transp) continue;
        blend_masked(t.px(c.x1, y), mask.data(), cw, c16, opa);
    }
}
} // namespace

// Draws level and upright lines as rectangles, others through line_skew(), and then puts discs on
// the ends that are to be round.
void lv_draw_sw_line(lv_layer_t * layer, const lv_draw_line_dsc_t * dsc)
{
    Target t = target(layer);
    if(!t.ok || dsc->width == 0 || dsc->opa <= LV_OPA_MIN) return;
    // A line without length has no direction and draws nothing, its round ends included.
    if(dsc->p1.x == dsc->p2.x && dsc->p1.y == dsc->p2.y) return;
    lv_area_t a = {LV_MIN(dsc->p1.x, dsc->p2.x) - dsc->width / 2, LV_MIN(dsc->p1.y, dsc->p2.y) - dsc->width / 2,
                   LV_MAX(dsc->p1.x, dsc->p2.x) + dsc->width / 2, LV_MAX(dsc->p1.y, dsc->p2.y) + dsc->width / 2};
    lv_area_t c;
    if(!lv_area_intersect(&c, &a, &t.clip)) return;
    uint16_t c16 = to565(dsc->color);
    lv_opa_t opa = dsc->opa >= LV_OPA_MAX ? static_cast<lv_opa_t>(LV_OPA_COVER) : dsc->opa;
    // Splits the width around the line's coordinate, with the extra pixel of an even width before
    // it: width 4 gives w_half0 = 1 and w_half1 = 2, so rows y - 2 to y + 1.
    int32_t w = dsc->width - 1;
    int32_t w_half0 = w >> 1;
    int32_t w_half1 = w_half0 + (w & 0x1);
    bool dashed = dsc->dash_gap && dsc->dash_width;
    if(dsc->p1.y == dsc->p2.y) {
        // The end point is exclusive: a line from 10 to 20 fills 10 to 19, so segments that
        // continue each other do not blend a shared pixel twice.
        lv_area_t b = {LV_MIN(dsc->p1.x, dsc->p2.x), dsc->p1.y - w_half1, LV_MAX(dsc->p1.x, dsc->p2.x) - 1,
                       dsc->p1.y + w_half0};
        if(!dashed) blend_rect(t, b, c16, opa);
        else {
            int32_t period = dsc->dash_gap + dsc->dash_width;
            for(int32_t x = b.x1; x <= b.x2; x++) {
                // The pattern is tied to the absolute coordinate, not to the line's start, so it
                // does not jump when only a part is redrawn. With a dash of 6 and a gap of 4, x %
                // 10 from 0 to 5 is drawn.
                if((x % period) >= dsc->dash_width) continue;
                lv_area_t col = {x, b.y1, x, b.y2};
                blend_rect(t, col, c16, opa);
            }
        }
    }
    else if(dsc->p1.x == dsc->p2.x) {
        lv_area_t b = {dsc->p1.x - w_half1, LV_MIN(dsc->p1.y, dsc->p2.y), dsc->p1.x + w_half0,
                       LV_MAX(dsc->p1.y, dsc->p2.y) - 1};
        if(!dashed) blend_rect(t, b, c16, opa);
        else {
            int32_t period = dsc->dash_gap + dsc->dash_width;
            for(int32_t y = b.y1; y <= b.y2; y++) {
                if((y % period) >= dsc->dash_width) continue;
                lv_area_t row = {b.x1, y, b.x2, y};
                blend_rect(t, row, c16, opa);
            }
        }
    }
    else {
        line_skew(t, dsc);
    }
    if(dsc->round_start || dsc->round_end) {
        /* round ends: discs on the end points */
        int32_t r = dsc->width >> 1;
        // Makes the disc exactly as wide as the line: width 5 spans p - 2 to p + 2, width 4 spans
        // p - 2 to p + 1, the same rows as the straight line above.
        int32_t r_corr = (dsc->width & 1) ? 0 : 1;
        if(dsc->round_start) {
            lv_area_t d = {dsc->p1.x - r, dsc->p1.y - r, dsc->p1.x + r - r_corr, dsc->p1.y + r - r_corr};
            fill_rr(t, d, LV_MIN(LV_RADIUS_CIRCLE, LV_MIN(lv_area_get_width(&d), lv_area_get_height(&d)) >> 1),
                    dsc->color, dsc->opa, nullptr);
        }
        if(dsc->round_end) {
            lv_area_t d = {dsc->p2.x - r, dsc->p2.y - r, dsc->p2.x + r - r_corr, dsc->p2.y + r - r_corr};
            fill_rr(t, d, LV_MIN(LV_RADIUS_CIRCLE, LV_MIN(lv_area_get_width(&d), lv_area_get_height(&d)) >> 1),
                    dsc->color, dsc->opa, nullptr);
        }
    }
}

// Decides per pixel from its distance to the centre and its angle. The ring's two edges are
// smoothed over one pixel; with rounded ends, pixels outside the angles are measured against a
// disc at each end. Since y grows downwards, angles run clockwise from the right.
void lv_draw_sw_arc(lv_layer_t * layer, const lv_draw_arc_dsc_t * dsc)
{
    Target t = target(layer);
    if(!t.ok) return;
    // A width beyond the radius gives an inner radius of 0, a filled sector.
    double r_out = dsc->radius, r_in = LV_MAX(0.0, static_cast<double>(dsc->radius) - dsc->width);
    lv_area_t a = {dsc->center.x - dsc->radius, dsc->center.y - dsc->radius, dsc->center.x + dsc->radius,
                   dsc->center.y + dsc->radius};
    lv_area_t c;
    if(!lv_area_intersect(&c, &a, &t.clip)) return;
    double start = fmod(dsc->start_angle, 360.0), end = fmod(dsc->end_angle, 360.0);
    if(start < 0) start += 360;
    if(end < 0) end += 360;
    // Taken from the angles as given, because 0 to 360 would be 0 to 0 after the reduction.
    bool full = fabs(dsc->end_angle - dsc->start_angle) >= 360;
    uint16_t c16 = to565(dsc->color);
    double mid_r = (r_out + r_in) / 2, cap = (r_out - r_in) / 2;
    for(int32_t y = c.y1; y <= c.y2; y++) {
        uint16_t * dst = t.px(c.x1, y);
        for(int32_t x = c.x1; x <= c.x2; x++, dst++) {
            double dx = x + 0.5 - (dsc->center.x + 0.5), dy = y + 0.5 - (dsc->center.y + 0.5);
            double d = sqrt(dx * dx + dy * dy);
            // The coverage is one half exactly on either circle and changes over half a pixel to
            // both sides; the smaller value counts, so thin rings fade correctly.
            double cov = LV_MIN(r_out - d + 0.5, d - r_in + 0.5);
            if(cov <= 0) continue;
            if(cov > 1) cov = 1;
            if(!full) {
                double ang = atan2(dy, dx) * 180.0 / M_PI;
                if(ang < 0) ang += 360;
                // An arc that passes 0 has its start above its end: from 270 to 90, an angle
                // belongs to it if it is at least 270 or at most 90.
                bool in = start <= end ? (ang >= start && ang <= end) : (ang >= start || ang <= end);
                if(!in) {
                    if(!dsc->rounded) continue;
                    double best = 1e9;
                    double angs[2] = {start, end};
                    for(double an : angs) {
                        // The ends are discs centred in the middle of the ring, with half its
                        // thickness as radius; the nearer one decides.
                        double ex = cos(an * M_PI / 180) * mid_r, ey = sin(an * M_PI / 180) * mid_r;
                        best = LV_MIN(best, sqrt((dx - ex) * (dx - ex) + (dy - ey) * (dy - ey)));
                    }
                    // Replaces the ring's coverage by that of the end disc, with the same
                    // one-pixel smoothing.
                    cov = cap - best + 0.5;
                    if(cov <= 0) continue;
                    if(cov > 1) cov = 1;
                }
            }
            blend(dst, c16, static_cast<uint32_t>(dsc->opa * cov));
        }
    }
}
