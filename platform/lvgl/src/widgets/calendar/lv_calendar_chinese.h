/**
 * @file lv_calendar_chinese.h
 * The Chinese (lunar) calendar of the calendar widget: conversion of
 * Gregorian dates and the lunar day, month and festival names shown in the
 * day cells in Chinese mode.
 */
#ifndef LV_CALENDAR_CHINESE_H
#define LV_CALENDAR_CHINESE_H

#ifdef __cplusplus
extern "C" {
#endif

#include "lv_calendar.h"

typedef struct {
    lv_calendar_date_t today;   /**< lunar year, month (1..12) and day (1..30) */
    bool leep_month;            /**< true in a leap month */
} lv_calendar_chinese_t;

/**
 * Enable the Chinese calendar: every day cell shows the lunar day (or the
 * month name on the first day of a month, or a festival name) below the day.
 * @param obj   pointer to a calendar object
 * @param en    true: enable, false: disable
 */
void lv_calendar_set_chinese_mode(lv_obj_t * obj, bool en);

/**
 * Get the name shown for a Gregorian day in Chinese mode: a lunar festival,
 * else a Gregorian festival, else the lunar month name on the first day of a
 * lunar month, else the lunar day.
 * @param gregorian the day
 * @return          the name (static text), or NULL outside 1901..2099
 */
const char * lv_calendar_get_day_name(lv_calendar_date_t * gregorian);

/**
 * Convert a Gregorian date into the Chinese calendar. Dates outside the
 * supported range (1900-01-31 to 2100-02-08) give year, month and day 0.
 * @param gregorian_time    the Gregorian date
 * @param chinese_time      receives the lunar date
 */
void lv_calendar_gregorian_to_chinese(lv_calendar_date_t * gregorian_time, lv_calendar_chinese_t * chinese_time);

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_CALENDAR_CHINESE_H*/
