/**
 * @file lv_math.h
 * Integer math helpers.
 */
#ifndef LV_MATH_H
#define LV_MATH_H

#include "lv_types.h"
#include "lv_area.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sets the fixed-point scales of the integer math: 32768 stands for 1.0 in sine results and 1024
   in Bezier coordinates, so products are shifted back by 15 or 10 bits. Cosine is the sine taken
   90 degrees further on, and the random functions share one seed. */
#define LV_TRIGO_SIN_MAX 32768
#define LV_TRIGO_SHIFT 15
#define LV_BEZIER_VAL_SHIFT 10
#define LV_BEZIER_VAL_MAX (1L << LV_BEZIER_VAL_SHIFT)
/* Truncates toward zero: 0.25 becomes 256. */
#define LV_BEZIER_VAL_FLOAT(f) ((int32_t)((f) * LV_BEZIER_VAL_MAX))
#define LV_IS_SIGNED(t) (((t)(-1)) < ((t)0))

typedef struct {
    uint16_t i;
    /* Fraction of the root in 1/256 steps, to be added to i. */
    uint16_t f;
} lv_sqrt_res_t;

/** Sine of an angle in degrees, scaled to +-32768. */
int32_t lv_trigo_sin(int16_t angle);
static inline int32_t lv_trigo_cos(int16_t angle)
{
    return lv_trigo_sin((int16_t)(angle + 90));
}
int32_t lv_cubic_bezier(int32_t x, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t lv_bezier3(int32_t t, int32_t u0, uint32_t u1, int32_t u2, int32_t u3);
uint16_t lv_atan2(int x, int y);
void lv_sqrt(uint32_t x, lv_sqrt_res_t * q, uint32_t mask);
int32_t lv_sqrt32(uint32_t x);
int64_t lv_pow(int64_t base, int8_t exp);
int32_t lv_map(int32_t x, int32_t min_in, int32_t max_in, int32_t min_out, int32_t max_out);
void lv_rand_set_seed(uint32_t seed);
uint32_t lv_rand(uint32_t min, uint32_t max);

#ifdef __cplusplus
}
#endif

#endif /* LV_MATH_H */
