/**
 * @file lv_calendar_header_dropdown.c
 */
#include "lv_calendar_private.h"
#include "../dropdown/lv_dropdown.h"
#include "../../../lvgl.h"

/* Puts a row with a year list and a month list into a calendar and keeps both in step with the
   month shown. A choice in either list calls lv_calendar_set_showed_date with the other part
   unchanged, and a value-changed event on the header makes refresh select the matching entries
   again. The header must be a direct child of the calendar, because the calendar is found as its
   parent. */
static void header_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void year_event_cb(lv_event_t * e);
static void month_event_cb(lv_event_t * e);
static void calendar_changed_cb(lv_event_t * e);

/* The instance is a plain object: the header has no fields of its own and finds its lists by child
   index. */
const lv_obj_class_t lv_calendar_header_dropdown_class = {
    .base_class = &lv_obj_class,
    .width_def = LV_PCT(100),
    .height_def = LV_SIZE_CONTENT,
    .constructor_cb = header_constructor,
    .instance_size = sizeof(lv_obj_t),
    .name = "calendar-header-dropdown",
};

static const char month_list[] =
    "01\n02\n03\n04\n05\n06\n07\n08\n09\n10\n11\n12";

/* The years offered until the application sets a list: 2025 down to 1901 */
#define DEFAULT_FIRST_YEAR 2025
#define DEFAULT_LAST_YEAR 1901
static char default_year_list[(DEFAULT_FIRST_YEAR - DEFAULT_LAST_YEAR + 1) * 5];

static const char * get_default_year_list(void)
{
    if(default_year_list[0] == '\0') {
        char * w = default_year_list;
        for(int y = DEFAULT_FIRST_YEAR; y >= DEFAULT_LAST_YEAR; y--) {
            w[0] = (char)('0' + y / 1000);
            w[1] = (char)('0' + (y / 100) % 10);
            w[2] = (char)('0' + (y / 10) % 10);
            w[3] = (char)('0' + y % 10);
            w[4] = y > DEFAULT_LAST_YEAR ? '\n' : '\0';
            w += 5;
        }
    }
    return default_year_list;
}

static lv_obj_t * year_dropdown(lv_obj_t * header)
{
    /* The constructor creates the year list first and the month list second; these indexes depend
       on that order. */
    return lv_obj_get_child(header, 0);
}

static lv_obj_t * month_dropdown(lv_obj_t * header)
{
    return lv_obj_get_child(header, 1);
}

/* The year list's first year: its first four characters are read as digits.
 * The list runs down from it, one year a row. */
static uint32_t first_year(lv_obj_t * year_dd)
{
    const char * y = lv_dropdown_get_options(year_dd);
    return (uint32_t)(y[0] - '0') * 1000u + (uint32_t)(y[1] - '0') * 100u + (uint32_t)(y[2] - '0') * 10u +
           (uint32_t)(y[3] - '0');
}

/* Select the shown year and month in the two lists. A year after the list's
 * first one wraps to a huge row, which the drop-down takes as its last. */
static void refresh(lv_obj_t * header)
{
    lv_obj_t * calendar = lv_obj_get_parent(header);
    const lv_calendar_date_t * d = lv_calendar_get_showed_date(calendar);
    lv_obj_t * year_dd = year_dropdown(header);
    lv_dropdown_set_selected(year_dd, first_year(year_dd) - d->year);
    lv_dropdown_set_selected(month_dropdown(header), d->month - 1u);
}

static void header_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_obj_t * calendar = lv_obj_get_parent(obj);
    /* Makes the header the first child of the calendar. */
    lv_obj_move_to_index(obj, 0);
    lv_obj_set_flex_flow(obj, LV_FLEX_FLOW_ROW);

    lv_obj_t * year_dd = lv_dropdown_create(obj);
    lv_dropdown_set_options_static(year_dd, get_default_year_list());
    lv_obj_add_event_cb(year_dd, year_event_cb, LV_EVENT_VALUE_CHANGED, calendar);
    lv_obj_set_flex_grow(year_dd, 1);

    lv_obj_t * month_dd = lv_dropdown_create(obj);
    lv_dropdown_set_options_static(month_dd, month_list);
    lv_obj_add_event_cb(month_dd, month_event_cb, LV_EVENT_VALUE_CHANGED, calendar);
    lv_obj_set_flex_grow(month_dd, 1);

    /* the calendar tells its headers when it shows another month */
    lv_obj_add_event_cb(obj, calendar_changed_cb, LV_EVENT_VALUE_CHANGED, NULL);
    /* Both lists must exist and have their options by now, since refresh reads the year text and
       selects in each. */
    refresh(obj);
}

lv_obj_t * lv_calendar_header_dropdown_create(lv_obj_t * parent)
{
    lv_obj_t * obj = lv_obj_class_create_obj(&lv_calendar_header_dropdown_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

/* The list is copied. The selection goes to the list's first row and moves to
 * the shown year only when the calendar next shows a date. */
void lv_calendar_header_dropdown_set_year_list(lv_obj_t * parent, const char * years_list)
{
    uint32_t n = lv_obj_get_child_count(parent);
    for(uint32_t i = 0; i < n; i++) {
        lv_obj_t * child = lv_obj_get_child(parent, (int32_t)i);
        if(lv_obj_check_type(child, &lv_calendar_header_dropdown_class)) {
            lv_dropdown_set_options(year_dropdown(child), years_list);
            lv_obj_invalidate(parent);
            return;
        }
    }
}

static void year_event_cb(lv_event_t * e)
{
    lv_obj_t * dd = lv_event_get_current_target(e);
    lv_obj_t * calendar = lv_event_get_user_data(e);
    const lv_calendar_date_t * d = lv_calendar_get_showed_date(calendar);
    lv_calendar_set_showed_date(calendar, first_year(dd) - lv_dropdown_get_selected(dd), d->month);
}

static void month_event_cb(lv_event_t * e)
{
    lv_obj_t * dd = lv_event_get_current_target(e);
    lv_obj_t * calendar = lv_event_get_user_data(e);
    const lv_calendar_date_t * d = lv_calendar_get_showed_date(calendar);
    /* The selection counts from 0 and months from 1: index 1 is February. */
    lv_calendar_set_showed_date(calendar, d->year, lv_dropdown_get_selected(dd) + 1);
}

static void calendar_changed_cb(lv_event_t * e)
{
    refresh(lv_event_get_current_target(e));
}
