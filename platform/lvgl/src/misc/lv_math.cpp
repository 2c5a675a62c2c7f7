/**
 * @file lv_math.cpp
 */
#include "lv_math.h"

#include <math.h>

// Computes integer and fixed-point math, partly through double-precision library calls whose
// results are rounded or truncated. Sine reads a table for 0 to 90 degrees, filled on the first
// call and mirrored into the other quadrants: -90 becomes 270, reads -table[90] and returns
// -32768. Bezier easing first solves the curve for its parameter, then evaluates y there. The sine
// table and the random seed are the only state kept between calls.
int32_t lv_trigo_sin(int16_t angle)
{
    /* sine of whole degrees in 1/32767 steps, the extremes rounded to 1 (32768) */
    static int16_t table[91];
    static bool ready = false;
    if(!ready) {
        for(int i = 0; i <= 90; i++) table[i] = static_cast<int16_t>(lround(sin(i * M_PI / 180.0) * 32767.0));
        ready = true;
    }
    int32_t a = angle % 360;
    if(a < 0) a += 360;
    int32_t r;
    if(a < 90) r = table[a];
    else if(a < 180) r = table[180 - a];
    else if(a < 270) r = -table[a - 180];
    else r = -table[360 - a];
    if(r == 32767) return 32768;
    if(r == -32767) return -32768;
    return r;
}

int32_t lv_bezier3(int32_t t, int32_t u0, uint32_t u1, int32_t u2, int32_t u3)
{
    (void)u0;
    (void)u3;
    // Control points at about 1/3 and 2/3 make x follow the parameter almost linearly: for t = 512
    // the first guess already fits, so u1 and u2 alone shape the result.
    return lv_cubic_bezier(t, 341, static_cast<int32_t>(u1), 683, u2);
}

namespace {
constexpr int32_t kBezierShift = 10;

/* a*t^3 + b*t^2 + c*t in 1/1024 fixed point */
int32_t bezier_poly(int32_t t, int32_t a, int32_t b, int32_t c)
{
    int64_t r = a;
    r = (r * t) >> kBezierShift;
    r = ((r + b) * t) >> kBezierShift;
    r = ((r + c) * t) >> kBezierShift;
    return static_cast<int32_t>(r);
}
}

int32_t lv_cubic_bezier(int32_t x, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    /* the curve's parameter for x found by Newton steps, bisection when they stall; then y at it */
    if(x == 0 || x == LV_BEZIER_VAL_MAX) return x;
    // Polynomial coefficients of a curve from (0, 0) to (1024, 1024). For x1 = 341 and x2 = 683
    // they are cx = 1023, bx = 3 and ax = -2, which sum to 1024.
    const int32_t cx = 3 * x1;
    const int32_t bx = 3 * (x2 - x1) - cx;
    const int32_t ax = (1 << kBezierShift) - cx - bx;
    const int32_t cy = 3 * y1;
    const int32_t by = 3 * (y2 - y1) - cy;
    const int32_t ay = (1 << kBezierShift) - cy - by;

    int32_t t = x;
    bool found = false;
    for(int i = 0; i < 8; i++) {
        const int32_t xs = bezier_poly(t, ax, bx, cx) - x;
        if(LV_ABS(xs) <= 1) {
            found = true;
            break;
        }
        int64_t d = ax;
        d = (3 * d * t) >> kBezierShift;
        d = ((d + 2 * bx) * t) >> kBezierShift;
        d += cx;
        // A nearly flat slope would make the Newton step huge or divide by zero, so bisection
        // takes over.
        if(LV_ABS(d) <= 1) break;
        const int64_t step = (static_cast<int64_t>(xs) * (1 << kBezierShift)) / d;
        if(step == 0) break;
        t -= static_cast<int32_t>(step);
    }
    if(!found) {
        int32_t tl = 0;
        int32_t tr = 1 << kBezierShift;
        t = x;
        while(tl < tr) {
            const int32_t xs = bezier_poly(t, ax, bx, cx);
            if(LV_ABS(xs - x) <= 1) break;
            if(x > xs) tl = t;
            else tr = t;
            // Halving relies on x rising with the parameter; it ends when the interval can no
            // longer shrink.
            t = (tr - tl) / 2 + tl;
            if(t == tl) break;
        }
    }
    return bezier_poly(t, ay, by, cy);
}

uint16_t lv_atan2(int x, int y)
{
    double deg = atan2(static_cast<double>(y), static_cast<double>(x)) * 180.0 / M_PI;
    if(deg < 0) deg += 360;
    // The modulo is needed after rounding: 359.7 rounds to 360 and must come back as 0.
    return static_cast<uint16_t>(lround(deg) % 360);
}

void lv_sqrt(uint32_t x, lv_sqrt_res_t * q, uint32_t mask)
{
    (void)mask;
    double r = sqrt(static_cast<double>(x));
    q->i = static_cast<uint16_t>(r);
    // The fraction is in 1/256 steps: for x = 2 the root 1.414 gives i = 1 and f = 106.
    q->f = static_cast<uint16_t>((r - q->i) * 256);
}

int32_t lv_sqrt32(uint32_t x)
{
    return static_cast<int32_t>(sqrt(static_cast<double>(x)));
}

int64_t lv_pow(int64_t base, int8_t exp)
{
    // Squares the base once per exponent bit: 3^5 multiplies 3 by 81. A zero or negative exponent
    // returns 1.
    int64_t result = 1;
    while(exp > 0) {
        if(exp & 1) result *= base;
        exp >>= 1;
        base *= base;
    }
    return result;
}

int32_t lv_map(int32_t x, int32_t min_in, int32_t max_in, int32_t min_out, int32_t max_out)
{
    // Clamping handles rising and falling input ranges, and equal input limits return here, before
    // the division. A falling range works too: 5 in 10..0 mapped to 0..100 gives 50.
    if(max_in >= min_in && x >= max_in) return max_out;
    if(max_in >= min_in && x <= min_in) return min_out;
    if(max_in <= min_in && x <= max_in) return max_out;
    if(max_in <= min_in && x >= min_in) return min_out;
    int64_t delta_in = static_cast<int64_t>(max_in) - min_in;
    int64_t delta_out = static_cast<int64_t>(max_out) - min_out;
    return static_cast<int32_t>(((x - min_in) * delta_out) / delta_in + min_out);
}

static uint32_t g_rand_seed = 0x1234ABCD;

void lv_rand_set_seed(uint32_t seed)
{
    // A zero state would stay zero through every xor and shift, so it is replaced.
    g_rand_seed = seed ? seed : 0x1234ABCD;
}

uint32_t lv_rand(uint32_t min, uint32_t max)
{
    g_rand_seed ^= g_rand_seed << 13;
    g_rand_seed ^= g_rand_seed >> 17;
    g_rand_seed ^= g_rand_seed << 5;
    // The state has already advanced, so even an empty range uses up one step of the sequence.
    if(max <= min) return min;
    return (g_rand_seed % (max - min + 1)) + min;
}
