/**
 * @file lv_calendar_header_dropdown.h
 * A calendar header with a year and a month drop-down list that set the
 * month the calendar shows.
 */
#ifndef LV_CALENDAR_HEADER_DROPDOWN_H
#define LV_CALENDAR_HEADER_DROPDOWN_H

#ifdef __cplusplus
extern "C" {
#endif

#include "../../core/lv_obj.h"

extern const lv_obj_class_t lv_calendar_header_dropdown_class;

/** Create the header on top of the calendar `parent`. */
lv_obj_t * lv_calendar_header_dropdown_create(lv_obj_t * parent);

/** Set the years offered by the drop-down header of the calendar `parent`, newest first, one per
 *  line ("2030\n2029\n..."); the text is copied. */
void lv_calendar_header_dropdown_set_year_list(lv_obj_t * parent, const char * years_list);

#ifdef __cplusplus
} /*extern "C"*/
#endif

#endif /*LV_CALENDAR_HEADER_DROPDOWN_H*/
