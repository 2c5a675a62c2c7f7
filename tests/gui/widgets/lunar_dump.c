/* Prints, for every day of the given Gregorian years (default 1901..2099),
 * "YYYY-MM-DD year/month[L]/day name" as the calendar's Chinese mode has it. */
#include <stdio.h>
#include <stdlib.h>

#include "lvgl.h"

static int is_leap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int main(int argc, char ** argv)
{
    static const int mdays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    /* The year range is taken only when both years are given; a single argument is ignored and
       1901 to 2099 stands. */
    int first = argc > 2 ? atoi(argv[1]) : 1901;
    int last = argc > 2 ? atoi(argv[2]) : 2099;
    for(int y = first; y <= last; y++) {
        for(int m = 1; m <= 12; m++) {
            /* The bracketed test counts as 0 or 1, so February has 28 + 1 = 29 days in 2024 and 28
               in 1900. */
            int n = mdays[m - 1] + (m == 2 && is_leap(y));
            for(int d = 1; d <= n; d++) {
                lv_calendar_date_t g = {(uint16_t)y, (uint8_t)m, (uint8_t)d};
                lv_calendar_chinese_t c;
                lv_calendar_gregorian_to_chinese(&g, &c);
                const char * name = lv_calendar_get_day_name(&g);
                /* A day without a name prints as a dash, so no null pointer reaches %s. */
                printf("%04d-%02d-%02d %d/%d%s/%d %s\n", y, m, d, c.today.year, c.today.month,
                       c.leep_month ? "L" : "", c.today.day, name ? name : "-");
            }
        }
    }
    return 0;
}
