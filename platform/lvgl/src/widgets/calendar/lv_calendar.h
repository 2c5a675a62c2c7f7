/**
 * @file lv_calendar.h
 * Calendar: the days of one month in a 7 x 7 button matrix (a row of day
 * names and six weeks), today and highlighted days marked.
 */
#ifndef LV_CALENDAR_H
#define LV_CALENDAR_H

#ifdef __cplusplus
extern "C" {
#endif

#include "../../core/lv_obj.h"

typedef struct {
    uint16_t year;
    int8_t month;  /**< 1..12 */
    int8_t day;    /**< 1..31 */
} lv_calendar_date_t;

typedef struct _lv_calendar_t lv_calendar_t;

extern const lv_obj_class_t lv_calendar_class;

lv_obj_t * lv_calendar_create(lv_obj_t * parent);

void lv_calendar_set_today_date(lv_obj_t * obj, uint32_t year, uint32_t month, uint32_t day);
void lv_calendar_set_showed_date(lv_obj_t * obj, uint32_t year, uint32_t month);
/** Only the pointer is kept: the array must stay valid. */
void lv_calendar_set_highlighted_dates(lv_obj_t * obj, lv_calendar_date_t highlighted[], size_t date_num);
/** Seven names, Sunday first; only the pointer is kept. */
void lv_calendar_set_day_names(lv_obj_t * obj, const char ** day_names);

lv_obj_t * lv_calendar_get_btnmatrix(const lv_obj_t * obj);
const lv_calendar_date_t * lv_calendar_get_today_date(const lv_obj_t * calendar);
const lv_calendar_date_t * lv_calendar_get_showed_date(const lv_obj_t * calendar);
lv_calendar_date_t * lv_calendar_get_highlighted_dates(const lv_obj_t * calendar);
size_t lv_calendar_get_highlighted_dates_num(const lv_obj_t * calendar);
/** The day last pressed; LV_RESULT_INVALID when no day of the shown month is pressed. */
lv_result_t lv_calendar_get_pressed_date(const lv_obj_t * calendar, lv_calendar_date_t * date);

#ifdef __cplusplus
} /*extern "C"*/
#endif

#include "lv_calendar_header_dropdown.h"
#include "lv_calendar_chinese.h"

#endif /*LV_CALENDAR_H*/
