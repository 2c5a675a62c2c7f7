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

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_CALENDAR_PRIVATE_H*/
