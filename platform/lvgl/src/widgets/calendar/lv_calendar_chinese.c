/**
 * @file lv_calendar_chinese.c
 * Gregorian to Chinese calendar conversion from a table of lunar years and
 * the names of lunar days, months and festivals.
 */
#include "lv_calendar_private.h"
#include "lv_calendar_chinese_table_private.h"

#include <stddef.h>

/* Finds the lunar date of a Gregorian day by counting: the day and the lunar new year both become
   day numbers, and their difference is walked through month lengths packed into one table word per
   year. The naming function builds on that conversion and looks the result up in the festival
   lists and name arrays. Lunar year 0 marks a day that cannot be converted, which the naming
   function turns into NULL. */
typedef struct {
    uint8_t month;
    uint8_t day;
    const char * name;
} festival_t;

static const char * const month_names[12] = {
    "正月", "二月", "三月", "四月", "五月", "六月",
    "七月", "八月", "九月", "十月", "十一月", "腊月",
};

static const char * const leap_month_names[12] = {
    "闰正月", "闰二月", "闰三月", "闰四月", "闰五月", "闰六月",
    "闰七月", "闰八月", "闰九月", "闰十月", "闰十一月", "闰腊月",
};

static const char * const day_names[30] = {
    "初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
    "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
    "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十",
};

/* Lunar festivals (not in leap months); New Year's Eve is handled apart. */
static const festival_t lunar_festivals[] = {
    {1, 1, "春节"}, {1, 15, "元宵节"}, {5, 5, "端午节"}, {7, 7, "七夕节"},
    {7, 15, "中元节"}, {8, 15, "中秋节"}, {9, 9, "重阳节"}, {12, 8, "腊八节"},
};

static const festival_t gregorian_festivals[] = {
    {1, 1, "元旦"}, {2, 14, "情人节"}, {3, 8, "妇女节"}, {3, 12, "植树节"},
    {3, 15, "消费节"}, {4, 1, "愚人节"}, {5, 1, "劳动节"}, {5, 4, "青年节"},
    {6, 1, "儿童节"}, {7, 1, "建党节"}, {8, 1, "建军节"}, {9, 10, "教师节"},
};

/* Days since 1970-01-01 of a proleptic Gregorian date. */
static int32_t days_from_civil(int32_t y, int32_t m, int32_t d)
{
    /* The year is counted from March, so January and February belong to the year before and a leap
       day comes last. 1970-01-01 gives y 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097
       + 135080 - 719468 is 0. */
    y -= m <= 2;
    int32_t era = (y >= 0 ? y : y - 399) / 400;
    int32_t yoe = y - era * 400;
    int32_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

/* A month outside 1..12 has 0 days according to lv_calendar_days_in_month, so the day test rejects
   it too. */
static bool gregorian_valid(const lv_calendar_date_t * g)
{
    return g->day >= 1 && (uint32_t)g->day <= lv_calendar_days_in_month(g->year, g->month);
}

/* Day number on which a lunar year starts: bits 17 to 22 of the table word hold its distance from
   1 January. The index is not checked here, so callers keep lunar_year within the table. */
static int32_t new_year_days(int32_t lunar_year)
{
    uint32_t info = lv_calendar_chinese_years[lunar_year - LV_CALENDAR_CHINESE_FIRST_YEAR];
    return days_from_civil(lunar_year, 1, 1) + (int32_t)((info >> 17) & 0x3f);
}

/* Bits 13 to 16 hold the number of the month that a leap month follows, or 0 in a year without
   one. */
static uint32_t months_in_year(uint32_t info)
{
    return ((info >> 13) & 0xf) ? 13 : 12;
}

void lv_calendar_gregorian_to_chinese(lv_calendar_date_t * gregorian_time, lv_calendar_chinese_t * chinese_time)
{
    /* Cleared first, so that each early return below leaves year 0 as the sign of failure. */
    chinese_time->today.year = 0;
    chinese_time->today.month = 0;
    chinese_time->today.day = 0;
    chinese_time->leep_month = false;
    if(!gregorian_valid(gregorian_time)) return;

    int32_t days = days_from_civil(gregorian_time->year, gregorian_time->month, gregorian_time->day);
    int32_t year = gregorian_time->year;
    /* The first days of the Gregorian year after the table can still belong to the last lunar
       year. Later days run past all its months and keep the zeros. */
    if(year > LV_CALENDAR_CHINESE_LAST_YEAR) year = LV_CALENDAR_CHINESE_LAST_YEAR;
    if(year < LV_CALENDAR_CHINESE_FIRST_YEAR) return;
    /* Before the lunar new year the day still belongs to the previous lunar year. */
    if(days < new_year_days(year)) {
        year--;
        if(year < LV_CALENDAR_CHINESE_FIRST_YEAR) return;
    }

    uint32_t info = lv_calendar_chinese_years[year - LV_CALENDAR_CHINESE_FIRST_YEAR];
    uint32_t leap = (info >> 13) & 0xf;
    int32_t offset = days - new_year_days(year);
    for(uint32_t i = 0; i < months_in_year(info); i++) {
        /* Bit i is the length of the i-th month in calendar order, the leap month included. */
        int32_t len = (info & (1u << i)) ? 30 : 29;
        if(offset < len) {
            uint32_t month = i + 1;
            bool is_leap = false;
            /* With leap 4, i 0 to 3 are months 1 to 4, i 4 is the leap month 4 and i 5 is month 5. */
            if(leap) {
                if(i == leap) is_leap = true;
                if(i >= leap) month = i;
            }
            chinese_time->today.year = (uint16_t)year;
            chinese_time->today.month = (uint8_t)month;
            chinese_time->today.day = (uint8_t)(offset + 1);
            chinese_time->leep_month = is_leap;
            return;
        }
        offset -= len;
    }
    /* past the last month of the table */
}

static const char * find_festival(const festival_t * list, size_t n, uint32_t month, uint32_t day)
{
    for(size_t i = 0; i < n; i++) {
        if(list[i].month == month && list[i].day == day) return list[i].name;
    }
    return NULL;
}

const char * lv_calendar_get_day_name(lv_calendar_date_t * gregorian)
{
    lv_calendar_chinese_t c;
    lv_calendar_gregorian_to_chinese(gregorian, &c);
    if(c.today.year == 0) return NULL;

    if(!c.leep_month) {
        const char * name = find_festival(lunar_festivals, sizeof(lunar_festivals) / sizeof(lunar_festivals[0]),
                                          c.today.month, c.today.day);
        if(name) return name;
        /* The last month has 29 or 30 days. On day 29 of a long one the next day is day 30, so
           only converting the next day tells whether the year ends here. */
        if(c.today.month == 12 && c.today.day >= 29) {
            /* New Year's Eve: the next day starts a lunar year */
            lv_calendar_date_t next = *gregorian;
            if((uint32_t)next.day < lv_calendar_days_in_month(next.year, next.month)) next.day++;
            else {
                next.day = 1;
                if(next.month < 12) next.month++;
                else {
                    next.month = 1;
                    next.year++;
                }
            }
            lv_calendar_chinese_t n;
            lv_calendar_gregorian_to_chinese(&next, &n);
            if(n.today.month == 1 && n.today.day == 1 && !n.leep_month) return "除夕";
        }
    }

    const char * name = find_festival(gregorian_festivals,
                                      sizeof(gregorian_festivals) / sizeof(gregorian_festivals[0]),
                                      gregorian->month, gregorian->day);
    if(name) return name;

    if(c.today.day == 1) return c.leep_month ? leap_month_names[c.today.month - 1] : month_names[c.today.month - 1];
    return day_names[c.today.day - 1];
}
