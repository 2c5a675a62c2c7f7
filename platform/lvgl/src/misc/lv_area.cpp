/**
 * @file lv_area.cpp
 */
#include "lv_area_private.h"
#include "lv_math.h"

#include <math.h>

// Does the arithmetic on rectangles and points: size, move, overlap, hit tests with rounded
// corners, alignment and rotation. Both corners of an area belong to it, so a width is x2 - x1 + 1
// and the code that sets an edge from a size subtracts 1. The functions keep no state and work on
// the structs the caller passes in.
void lv_area_set(lv_area_t * a, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    a->x1 = x1;
    a->y1 = y1;
    a->x2 = x2;
    a->y2 = y2;
}

void lv_area_copy(lv_area_t * dest, const lv_area_t * src) { *dest = *src; }
int32_t lv_area_get_width(const lv_area_t * a) { return a->x2 - a->x1 + 1; }
int32_t lv_area_get_height(const lv_area_t * a) { return a->y2 - a->y1 + 1; }
// With x1 = 10 and w = 5, x2 becomes 14; w = 0 gives x2 = x1 - 1, which lv_area_get_width()
// measures as 0.
void lv_area_set_width(lv_area_t * a, int32_t w) { a->x2 = a->x1 + w - 1; }
void lv_area_set_height(lv_area_t * a, int32_t h) { a->y2 = a->y1 + h - 1; }

uint32_t lv_area_get_size(const lv_area_t * a)
{
    return static_cast<uint32_t>((a->x2 - a->x1 + 1) * (a->y2 - a->y1 + 1));
}

void lv_area_increase(lv_area_t * a, int32_t w_extra, int32_t h_extra)
{
    a->x1 -= w_extra;
    a->x2 += w_extra;
    a->y1 -= h_extra;
    a->y2 += h_extra;
}

void lv_area_move(lv_area_t * a, int32_t x_ofs, int32_t y_ofs)
{
    a->x1 += x_ofs;
    a->x2 += x_ofs;
    a->y1 += y_ofs;
    a->y2 += y_ofs;
}

// Writes res even when the areas do not meet; its corners are then crossed, so check the return
// value before using it. Building the result in r lets res be one of the inputs.
bool lv_area_intersect(lv_area_t * res, const lv_area_t * a1, const lv_area_t * a2)
{
    lv_area_t r;
    r.x1 = LV_MAX(a1->x1, a2->x1);
    r.y1 = LV_MAX(a1->y1, a2->y1);
    r.x2 = LV_MIN(a1->x2, a2->x2);
    r.y2 = LV_MIN(a1->y2, a2->y2);
    *res = r;
    return r.x1 <= r.x2 && r.y1 <= r.y2;
}

void lv_area_join(lv_area_t * res, const lv_area_t * a1, const lv_area_t * a2)
{
    lv_area_t r;
    r.x1 = LV_MIN(a1->x1, a2->x1);
    r.y1 = LV_MIN(a1->y1, a2->y1);
    r.x2 = LV_MAX(a1->x2, a2->x2);
    r.y2 = LV_MAX(a1->y2, a2->y2);
    *res = r;
}

// Tests the box first, then the corner circles. In an area from 0,0 to 99,99 with radius 20, the
// point 2,2 is measured from the centre 20,20: 18 * 18 * 2 = 648 exceeds 400, so it is off.
bool lv_area_is_point_on(const lv_area_t * a, const lv_point_t * p, int32_t radius)
{
    if(p->x < a->x1 || p->x > a->x2 || p->y < a->y1 || p->y > a->y2) return false;
    if(radius <= 0) return true;
    int32_t w = lv_area_get_width(a) / 2, h = lv_area_get_height(a) / 2;
    // A larger radius is cut to half the shorter side, so that corner circles do not overlap.
    int32_t r = LV_MIN(radius, LV_MIN(w, h));
    int32_t cx, cy;
    // Only a point within r of both a vertical and a horizontal edge needs the circle test; the
    // others return true.
    if(p->x < a->x1 + r) cx = a->x1 + r;
    else if(p->x > a->x2 - r) cx = a->x2 - r;
    else return true;
    if(p->y < a->y1 + r) cy = a->y1 + r;
    else if(p->y > a->y2 - r) cy = a->y2 - r;
    else return true;
    int32_t dx = p->x - cx, dy = p->y - cy;
    return dx * dx + dy * dy <= r * r;
}

// Areas that share a single edge pixel count as overlapping, since the bounds are inclusive.
bool lv_area_is_on(const lv_area_t * a1, const lv_area_t * a2)
{
    return a1->x1 <= a2->x2 && a1->x2 >= a2->x1 && a1->y1 <= a2->y2 && a1->y2 >= a2->y1;
}

bool lv_area_is_in(const lv_area_t * ain, const lv_area_t * holder, int32_t radius)
{
    if(ain->x1 < holder->x1 || ain->y1 < holder->y1 || ain->x2 > holder->x2 || ain->y2 > holder->y2) return false;
    if(radius <= 0) return true;
    /* and the corners inside the holder's rounded ones */
    const lv_point_t corners[4] = {{ain->x1, ain->y1}, {ain->x2, ain->y1}, {ain->x1, ain->y2}, {ain->x2, ain->y2}};
    for(const lv_point_t & p : corners)
        if(!lv_area_is_point_on(holder, &p, radius)) return false;
    return true;
}

// Keeps the size of to_align and ignores its old position. x and y are first worked out relative
// to the top left corner of base, then moved by its position and the offsets.
void lv_area_align(const lv_area_t * base, lv_area_t * to_align, lv_align_t align, int32_t ofs_x, int32_t ofs_y)
{
    int32_t bw = lv_area_get_width(base), bh = lv_area_get_height(base);
    int32_t w = lv_area_get_width(to_align), h = lv_area_get_height(to_align);
    int32_t x = 0, y = 0;
    switch(align) {
        // Each size is halved on its own: a width of 31 in 100 gives 50 - 15 = 35.
        case LV_ALIGN_CENTER: x = bw / 2 - w / 2; y = bh / 2 - h / 2; break;
        case LV_ALIGN_DEFAULT:
        case LV_ALIGN_TOP_LEFT: break;
        case LV_ALIGN_TOP_MID: x = bw / 2 - w / 2; break;
        case LV_ALIGN_TOP_RIGHT: x = bw - w; break;
        case LV_ALIGN_BOTTOM_LEFT: y = bh - h; break;
        case LV_ALIGN_BOTTOM_MID: x = bw / 2 - w / 2; y = bh - h; break;
        case LV_ALIGN_BOTTOM_RIGHT: x = bw - w; y = bh - h; break;
        case LV_ALIGN_LEFT_MID: y = bh / 2 - h / 2; break;
        case LV_ALIGN_RIGHT_MID: x = bw - w; y = bh / 2 - h / 2; break;
        // Outside positions touch without overlap: with height 10 and base->y1 = 50 the area
        // covers rows 40 to 49.
        case LV_ALIGN_OUT_TOP_LEFT: y = -h; break;
        case LV_ALIGN_OUT_TOP_MID: x = bw / 2 - w / 2; y = -h; break;
        case LV_ALIGN_OUT_TOP_RIGHT: x = bw - w; y = -h; break;
        case LV_ALIGN_OUT_BOTTOM_LEFT: y = bh; break;
        case LV_ALIGN_OUT_BOTTOM_MID: x = bw / 2 - w / 2; y = bh; break;
        case LV_ALIGN_OUT_BOTTOM_RIGHT: x = bw - w; y = bh; break;
        case LV_ALIGN_OUT_LEFT_TOP: x = -w; break;
        case LV_ALIGN_OUT_LEFT_MID: x = -w; y = bh / 2 - h / 2; break;
        case LV_ALIGN_OUT_LEFT_BOTTOM: x = -w; y = bh - h; break;
        case LV_ALIGN_OUT_RIGHT_TOP: x = bw; break;
        case LV_ALIGN_OUT_RIGHT_MID: x = bw; y = bh / 2 - h / 2; break;
        case LV_ALIGN_OUT_RIGHT_BOTTOM: x = bw; y = bh - h; break;
    }
    x += base->x1 + ofs_x;
    y += base->y1 + ofs_y;
    to_align->x1 = x;
    to_align->y1 = y;
    to_align->x2 = x + w - 1;
    to_align->y2 = y + h - 1;
}

// Scales around the pivot first, then rotates, whatever zoom_first says. The angle is in tenths of
// a degree and a scale of 256 means unchanged: 10,0 around 0,0 at angle 900 becomes 0,10.
void lv_point_transform(lv_point_t * p, int32_t angle, int32_t scale_x, int32_t scale_y, const lv_point_t * pivot,
                        bool zoom_first)
{
    (void)zoom_first;
    if(angle == 0 && scale_x == 256 && scale_y == 256) return;
    double a = angle * M_PI / 1800.0;
    double c = cos(a), s = sin(a);
    double dx = (p->x - pivot->x) * scale_x / 256.0;
    double dy = (p->y - pivot->y) * scale_y / 256.0;
    p->x = static_cast<int32_t>(lround(dx * c - dy * s)) + pivot->x;
    p->y = static_cast<int32_t>(lround(dx * s + dy * c)) + pivot->y;
}

// The casts drop any fraction towards zero, so 3.9 becomes 3 and -3.9 becomes -3.
lv_point_t lv_point_from_precise(const lv_point_precise_t * p)
{
    lv_point_t r = {static_cast<int32_t>(p->x), static_cast<int32_t>(p->y)};
    return r;
}

lv_point_precise_t lv_point_to_precise(const lv_point_t * p)
{
    lv_point_precise_t r = {static_cast<lv_value_precise_t>(p->x), static_cast<lv_value_precise_t>(p->y)};
    return r;
}

void lv_point_set(lv_point_t * p, int32_t x, int32_t y)
{
    p->x = x;
    p->y = y;
}

void lv_point_precise_set(lv_point_precise_t * p, lv_value_precise_t x, lv_value_precise_t y)
{
    p->x = x;
    p->y = y;
}
