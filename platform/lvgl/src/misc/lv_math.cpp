/**
 * @file lv_math.cpp
 */
#include "lv_math.h"

#include <math.h>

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
    int64_t t_rem = 1024 - t;
    int64_t t_rem2 = (t_rem * t_rem) >> 10;
    int64_t t_rem3 = (t_rem2 * t_rem) >> 10;
    int64_t t2 = (static_cast<int64_t>(t) * t) >> 10;
    int64_t t3 = (t2 * t) >> 10;
    int64_t v1 = (t_rem3 * u0) >> 10;
    int64_t v2 = (3 * t_rem2 * t * static_cast<int64_t>(u1)) >> 20;
    int64_t v3 = (3 * t_rem * t2 * u2) >> 20;
    int64_t v4 = (t3 * u3) >> 10;
    return static_cast<int32_t>(v1 + v2 + v3 + v4);
}

int32_t lv_cubic_bezier(int32_t x, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if(x <= 0) return 0;
    if(x >= LV_BEZIER_VAL_MAX) return LV_BEZIER_VAL_MAX;
    const double X = static_cast<double>(x) / LV_BEZIER_VAL_MAX;
    const double ax1 = static_cast<double>(x1) / LV_BEZIER_VAL_MAX, ax2 = static_cast<double>(x2) / LV_BEZIER_VAL_MAX;
    const double ay1 = static_cast<double>(y1) / LV_BEZIER_VAL_MAX, ay2 = static_cast<double>(y2) / LV_BEZIER_VAL_MAX;
    auto bx = [&](double t) { double u = 1 - t; return 3 * u * u * t * ax1 + 3 * u * t * t * ax2 + t * t * t; };
    auto by = [&](double t) { double u = 1 - t; return 3 * u * u * t * ay1 + 3 * u * t * t * ay2 + t * t * t; };
    double lo = 0, hi = 1, t = X;
    for(int i = 0; i < 40; i++) {
        t = (lo + hi) / 2;
        if(bx(t) < X) lo = t;
        else hi = t;
    }
    return static_cast<int32_t>(lround(by(t) * LV_BEZIER_VAL_MAX));
}

uint16_t lv_atan2(int x, int y)
{
    double deg = atan2(static_cast<double>(y), static_cast<double>(x)) * 180.0 / M_PI;
    if(deg < 0) deg += 360;
    return static_cast<uint16_t>(lround(deg) % 360);
}

void lv_sqrt(uint32_t x, lv_sqrt_res_t * q, uint32_t mask)
{
    (void)mask;
    double r = sqrt(static_cast<double>(x));
    q->i = static_cast<uint16_t>(r);
    q->f = static_cast<uint16_t>((r - q->i) * 256);
}

int32_t lv_sqrt32(uint32_t x)
{
    return static_cast<int32_t>(sqrt(static_cast<double>(x)));
}

int64_t lv_pow(int64_t base, int8_t exp)
{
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
    g_rand_seed = seed ? seed : 0x1234ABCD;
}

uint32_t lv_rand(uint32_t min, uint32_t max)
{
    g_rand_seed ^= g_rand_seed << 13;
    g_rand_seed ^= g_rand_seed >> 17;
    g_rand_seed ^= g_rand_seed << 5;
    if(max <= min) return min;
    return (g_rand_seed % (max - min + 1)) + min;
}
