/**
 * @file lv_calendar.c
 */
#include "lv_calendar_private.h"
#include "../buttonmatrix/lv_buttonmatrix.h"
#include "../../../lvgl.h"

#include <stdio.h>
#include <string.h>

/* Shows one month as a button matrix of a row of day names and six weeks of days. The instance
   holds the matrix's map and the cell texts it points to, so update_days can rewrite the texts in
   place. The setters that change a date, the highlights or the Chinese mode store their input and
   call update_days, which also marks cells through control flags. The draw callback turns those
   flags into colours and frames, and lv_calendar_get_pressed_date maps a button back to a date
   with the same arithmetic that filled the cells. */
#define MY_CLASS (&lv_calendar_class)
/* These two custom bits carry a day's marks from update_days to the draw callback. */
#define LV_CALENDAR_CTRL_TODAY LV_BUTTONMATRIX_CTRL_CUSTOM_1
#define LV_CALENDAR_CTRL_HIGHLIGHT LV_BUTTONMATRIX_CTRL_CUSTOM_2

static void lv_calendar_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj);
static void draw_task_added_event_cb(lv_event_t * e);
static void update_days(lv_obj_t * obj);

/* Sunday comes first to match day_of_week, whose result is used directly as a column number. */
static const char * default_day_names[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};

const lv_obj_class_t lv_calendar_class = {
    .constructor_cb = lv_calendar_constructor,
    .width_def = (LV_DPI_DEF * 3) / 2,
    .height_def = (LV_DPI_DEF * 3) / 2,
    .group_def = LV_OBJ_CLASS_GROUP_DEF_TRUE,
    .instance_size = sizeof(lv_calendar_t),
    .base_class = &lv_obj_class,
    .name = "calendar",
};

/* 0 = Sunday */
static uint32_t day_of_week(uint32_t year, uint32_t month, uint32_t day)
{
    /* One offset per month, so month must be 1..12. */
    static const uint8_t t[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    /* January and February count with the year before, so a leap day takes effect from March on.
       For 1 January 2024 the year becomes 2023, and 2023 + 505 - 20 + 5 + 0 + 1 = 2514, which
       leaves 1 modulo 7, a Monday. */
    if(month < 3) year--;
    return (year + year / 4 - year / 100 + year / 400 + t[month - 1] + day) % 7;
}

static void lv_calendar_constructor(const lv_obj_class_t * class_p, lv_obj_t * obj)
{
    LV_UNUSED(class_p);
    lv_calendar_t * cal = (lv_calendar_t *)obj;
    cal->today.year = 2024;
    cal->today.month = 1;
    cal->today.day = 1;
    cal->showed_date = cal->today;
    cal->highlighted_dates = NULL;
    cal->highlighted_dates_num = 0;
    cal->use_chinese_calendar = false;

    uint32_t i = 0;
    /* Map layout: seven names and a row break, then six rows of seven cells with a break after
       each but the last, which gets the empty string that ends the map. Breaks are not buttons, so
       names are buttons 0..6 and days are buttons 7..48. */
    for(uint32_t d = 0; d < 7; d++) cal->map[i++] = default_day_names[d];
    cal->map[i++] = "\n";
    for(uint32_t row = 0; row < 6; row++) {
        for(uint32_t col = 0; col < 7; col++) {
            uint32_t n = row * 7 + col;
            cal->nums[n][0] = '\0';
            /* The map points at the text buffer inside the instance, so later writes to nums
               change the labels without rebuilding the map. */
            cal->map[i++] = cal->nums[n];
        }
        cal->map[i++] = row < 5 ? "\n" : "";
    }

    cal->btnm = lv_buttonmatrix_create(obj);
    lv_buttonmatrix_set_map(cal->btnm, cal->map);
    /* Has to follow the map, since a change in the number of buttons clears the flags. A day then
       reports on release and does not repeat while held. */
    lv_buttonmatrix_set_button_ctrl_all(cal->btnm, LV_BUTTONMATRIX_CTRL_CLICK_TRIG | LV_BUTTONMATRIX_CTRL_NO_REPEAT);
    lv_obj_add_event_cb(cal->btnm, draw_task_added_event_cb, LV_EVENT_DRAW_TASK_ADDED, NULL);
    /* Lets the matrix's events reach handlers attached to the calendar itself. */
    lv_obj_add_flag(cal->btnm, LV_OBJ_FLAG_EVENT_BUBBLE);
    /* Without this flag the matrix would not send the draw task events that the callback above
       waits for. */
    lv_obj_add_flag(cal->btnm, LV_OBJ_FLAG_SEND_DRAW_TASK_EVENTS);
    lv_obj_set_width(cal->btnm, lv_pct(100));
    /* The matrix takes the height left in the column after other children, such as headers. */
    lv_obj_set_flex_grow(cal->btnm, 1);

    lv_obj_set_flex_flow(obj, LV_FLEX_FLOW_COLUMN);
    lv_obj_remove_flag(obj, LV_OBJ_FLAG_SCROLLABLE);
    /* Comes last because it needs the matrix, the map and the dates set above. */
    update_days(obj);
}

lv_obj_t * lv_calendar_create(lv_obj_t * parent)
{
    lv_obj_t * obj = lv_obj_class_create_obj(MY_CLASS, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

static bool is_highlighted(lv_calendar_t * cal, int32_t year, int32_t month, int32_t day)
{
    /* An empty list is never dereferenced, so NULL with a count of 0 is fine. The year is compared
       too, so a highlight does not recur each year. */
    for(size_t i = 0; i < cal->highlighted_dates_num; i++) {
        const lv_calendar_date_t * d = &cal->highlighted_dates[i];
        if(d->year == year && d->month == month && d->day == day) return true;
    }
    return false;
}

static void set_cell(lv_calendar_t * cal, uint32_t cell, int32_t year, int32_t month, uint32_t day)
{
    if(cal->use_chinese_calendar) {
        lv_calendar_date_t g = {(uint16_t)year, (uint8_t)month, (uint8_t)day};
        const char * name = lv_calendar_get_day_name(&g);
        /* A day without a name gets an empty second line, and text longer than the cell's buffer
           is cut off. */
        snprintf(cal->nums[cell], sizeof(cal->nums[cell]), "%u\n%s", (unsigned)day, name ? name : "");
    }
    else {
        snprintf(cal->nums[cell], sizeof(cal->nums[cell]), "%u", (unsigned)day);
    }
}

/* Fill the 42 day cells of the shown month (with the end of the month
 * before and the start of the month after) and their control flags. */
static void update_days(lv_obj_t * obj)
{
    lv_calendar_t * cal = (lv_calendar_t *)obj;
    int32_t year = cal->showed_date.year;
    int32_t month = cal->showed_date.month;
    /* Also the number of leading cells that belong to the month before. At most 6 + 31 = 37 cells
       are needed, so 42 hold any month. */
    uint32_t first = day_of_week((uint32_t)year, (uint32_t)month, 1);
    uint32_t len = lv_calendar_days_in_month(year, month);
    int32_t prev_year = month == 1 ? year - 1 : year;
    int32_t prev_month = month == 1 ? 12 : month - 1;
    int32_t next_year = month == 12 ? year + 1 : year;
    int32_t next_month = month == 12 ? 1 : month + 1;
    uint32_t prev_len = lv_calendar_days_in_month(prev_year, prev_month);

    /* Removes the marks of the month shown before. The click and repeat flags from the constructor
       are not in this mask and stay. */
    lv_buttonmatrix_clear_button_ctrl_all(cal->btnm, LV_BUTTONMATRIX_CTRL_DISABLED | LV_CALENDAR_CTRL_TODAY |
                                          LV_CALENDAR_CTRL_HIGHLIGHT);
    /* The call above also enabled the day names, so they are disabled again on each update. */
    for(uint32_t i = 0; i < 7; i++) {
        lv_buttonmatrix_set_button_ctrl(cal->btnm, i, LV_BUTTONMATRIX_CTRL_DISABLED);
    }
    for(uint32_t cell = 0; cell < 42; cell++) {
        uint32_t btn = cell + 7;
        if(cell < first) {
            /* For January 2024 first is 1 and December has 31 days, so cell 0 shows 31 - 1 + 0 + 1
               = 31. */
            set_cell(cal, cell, prev_year, prev_month, prev_len - first + cell + 1);
            lv_buttonmatrix_set_button_ctrl(cal->btnm, btn, LV_BUTTONMATRIX_CTRL_DISABLED);
        }
        else if(cell < first + len) {
            uint32_t day = cell - first + 1;
            set_cell(cal, cell, year, month, day);
            if(cal->today.year == year && cal->today.month == month && (uint32_t)cal->today.day == day) {
                lv_buttonmatrix_set_button_ctrl(cal->btnm, btn, LV_CALENDAR_CTRL_TODAY);
            }
            if(is_highlighted(cal, year, month, (int32_t)day)) {
                lv_buttonmatrix_set_button_ctrl(cal->btnm, btn, LV_CALENDAR_CTRL_HIGHLIGHT);
            }
        }
        else {
            /* Counts on from 1 after the month's end: for January 2024 cell 32 gives 32 - 1 - 31 +
               1 = 1, and cell 41 shows 10. */
            set_cell(cal, cell, next_year, next_month, cell - first - len + 1);
            lv_buttonmatrix_set_button_ctrl(cal->btnm, btn, LV_BUTTONMATRIX_CTRL_DISABLED);
        }
    }
    /* The button count is unchanged, so the control flags set above survive this call. */
    lv_buttonmatrix_set_map(cal->btnm, cal->map);
    lv_obj_invalidate(cal->btnm);
}

void lv_calendar_set_today_date(lv_obj_t * obj, uint32_t year, uint32_t month, uint32_t day)
{
    lv_calendar_t * cal = (lv_calendar_t *)obj;
    cal->today.year = (uint16_t)year;
    cal->today.month = (uint8_t)month;
    cal->today.day = (uint8_t)day;
    /* Moves the mark for today but not the shown month; if today lies in another month, no cell is
       marked. */
    update_days(obj);
}

void lv_calendar_set_showed_date(lv_obj_t * obj, uint32_t year, uint32_t month)
{
    lv_calendar_t * cal = (lv_calendar_t *)obj;
    /* Ignoring a bad month keeps day_of_week within its table. */
    if(month < 1 || month > 12) return;
    cal->showed_date.year = (uint16_t)year;
    cal->showed_date.month = (uint8_t)month;
    cal->showed_date.day = 1;
    update_days(obj);
    /* the other children are headers: they follow the shown month */
    for(uint32_t i = 0; i < lv_obj_get_child_count(obj); i++) {
        lv_obj_t * child = lv_obj_get_child(obj, (int32_t)i);
        /* Sent after the update, so a header that reads the calendar sees the new month. The
           calendar is passed as the event's parameter. */
        if(child != cal->btnm) lv_obj_send_event(child, LV_EVENT_VALUE_CHANGED, obj);
    }
}

void lv_calendar_set_highlighted_dates(lv_obj_t * obj, lv_calendar_date_t highlighted[], size_t date_num)
{
    lv_calendar_t * cal = (lv_calendar_t *)obj;
    /* The array is not copied: it must stay valid while it is set, and edits to it show up after
       the next update_days. */
    cal->highlighted_dates = highlighted;
    cal->highlighted_dates_num = date_num;
    update_days(obj);
}

void lv_calendar_set_day_names(lv_obj_t * obj, const char ** day_names)
{
    lv_calendar_t * cal = (lv_calendar_t *)obj;
    /* Keeps the seven string pointers but not the array holding them, so the strings must outlive
       their use here. Entry 0 heads the Sunday column. */
    for(uint32_t i = 0; i < 7; i++) cal->map[i] = day_names[i];
    lv_buttonmatrix_set_map(cal->btnm, cal->map);
    lv_obj_invalidate(obj);
}

void lv_calendar_set_chinese_mode(lv_obj_t * obj, bool en)
{
    lv_calendar_t * cal = (lv_calendar_t *)obj;
    cal->use_chinese_calendar = en;
    update_days(obj);
}

lv_obj_t * lv_calendar_get_btnmatrix(const lv_obj_t * obj)
{
    return ((const lv_calendar_t *)obj)->btnm;
}

const lv_calendar_date_t * lv_calendar_get_today_date(const lv_obj_t * obj)
{
    /* Points into the instance: it follows later changes and is valid as long as the calendar
       exists. */
    return &((const lv_calendar_t *)obj)->today;
}

const lv_calendar_date_t * lv_calendar_get_showed_date(const lv_obj_t * obj)
{
    return &((const lv_calendar_t *)obj)->showed_date;
}

lv_calendar_date_t * lv_calendar_get_highlighted_dates(const lv_obj_t * obj)
{
    return ((const lv_calendar_t *)obj)->highlighted_dates;
}

size_t lv_calendar_get_highlighted_dates_num(const lv_obj_t * obj)
{
    return ((const lv_calendar_t *)obj)->highlighted_dates_num;
}

lv_result_t lv_calendar_get_pressed_date(const lv_obj_t * obj, lv_calendar_date_t * date)
{
    const lv_calendar_t * cal = (const lv_calendar_t *)obj;
    uint32_t btn = lv_buttonmatrix_get_selected_button(cal->btnm);
    /* Nothing selected, or a day name. On an invalid result date is left untouched. */
    if(btn == LV_BUTTONMATRIX_BUTTON_NONE || btn < 7) return LV_RESULT_INVALID;
    uint32_t first = day_of_week(cal->showed_date.year, cal->showed_date.month, 1);
    uint32_t len = lv_calendar_days_in_month(cal->showed_date.year, cal->showed_date.month);
    uint32_t cell = btn - 7;
    /* Days of the neighbouring months are rejected. For January 2024 button 22 is cell 15, which
       gives 15 - 1 + 1 = 15 January. The offsets must stay in step with update_days. */
    if(cell < first || cell >= first + len) return LV_RESULT_INVALID;
    date->year = cal->showed_date.year;
    date->month = cal->showed_date.month;
    date->day = (uint8_t)(cell - first + 1);
    return LV_RESULT_OK;
}

/* Looks of the cells: day names and days of other months without
 * background and border (the theme greys their text), highlighted days
 * tinted, today framed in the primary colour. */
static void draw_task_added_event_cb(lv_event_t * e)
{
    lv_obj_t * btnm = lv_event_get_current_target(e);
    lv_draw_task_t * task = lv_event_get_draw_task(e);
    lv_draw_dsc_base_t * base = lv_draw_task_get_draw_dsc(task);
    if(base == NULL || base->part != LV_PART_ITEMS) return;
    lv_draw_fill_dsc_t * fill = lv_draw_task_get_fill_dsc(task);
    lv_draw_border_dsc_t * border = lv_draw_task_get_border_dsc(task);
    /* Tasks that are neither a fill nor a border, such as the text, keep their look. The two kinds
       are checked separately below because a task may be just one of them. */
    if(fill == NULL && border == NULL) return;
    uint32_t id = base->id1;
    /* No return is needed here, as update_days gives the two marks below to days of the shown
       month alone. */
    if(id < 7 || lv_buttonmatrix_has_button_ctrl(btnm, id, LV_BUTTONMATRIX_CTRL_DISABLED)) {
        if(fill) fill->opa = LV_OPA_TRANSP;
        if(border) border->opa = LV_OPA_TRANSP;
    }
    lv_color_t primary = lv_theme_get_color_primary(btnm);
    if(lv_buttonmatrix_has_button_ctrl(btnm, id, LV_CALENDAR_CTRL_HIGHLIGHT)) {
        if(border) border->color = primary;
        if(fill) {
            /* The selected day gets a stronger tint, so it still stands out among highlighted
               ones. */
            fill->opa = lv_buttonmatrix_get_selected_button(btnm) == id ? LV_OPA_70 : LV_OPA_40;
            fill->color = primary;
        }
    }
    /* Comes after the highlight step, so a day that is both keeps its tint and also gets the
       frame. */
    if(lv_buttonmatrix_has_button_ctrl(btnm, id, LV_CALENDAR_CTRL_TODAY) && border) {
        border->opa = LV_OPA_COVER;
        border->color = primary;
        /* Adds to the width from the style, so the frame is one pixel thicker than that of other
           days. */
        border->width += 1;
    }
}
