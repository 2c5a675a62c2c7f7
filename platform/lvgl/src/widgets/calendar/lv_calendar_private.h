/**
 * @file lv_calendar_private.h
 * Instance data of the calendar.
 */
#ifndef LV_CALENDAR_PRIVATE_H
#define LV_CALENDAR_PRIVATE_H

#include "lv_calendar.h"
#include "../../core/lv_obj_private.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _lv_calendar_t {
    lv_obj_t obj;
    lv_obj_t * btnm;
    lv_calendar_date_t today;
    lv_calendar_date_t showed_date;   /**< the month shown (day unused) */
    lv_calendar_date_t * highlighted_dates;
    size_t highlighted_dates_num;
    const char * map[8 * 7];
    bool use_chinese_calendar;
    /* 7 * 6 day cells: the day number and, in Chinese mode, a line break
     * and the lunar name */
    char nums[7 * 6][20];
};

/** Days of a Gregorian month (1..12), 0 for another month number. */
static inline uint32_t lv_calendar_days_in_month(int32_t year, int32_t month)
{
    static const uint8_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if(month < 1 || month > 12) return 0;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return days[month - 1] + (month == 2 && leap);
}

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_CALENDAR_PRIVATE_H*/
