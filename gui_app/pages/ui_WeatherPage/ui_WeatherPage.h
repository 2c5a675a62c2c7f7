// The weather page: place, date, temperature, description, wind and
// humidity of the robot's location, queried 1 s after opening and then
// every 5 minutes; a left or right swipe goes back.
#pragma once

#include <cstdint>

#include "app_WeatherPage.h"
#include "lvgl.h"
#include "sys_manager.h"

typedef struct {
  int32_t weekday;  // 0 Sunday .. 6 Saturday
  int32_t year;
  int32_t month;
  int32_t day;
  sys_location_t location;  // place whose weather is shown
  weather_info_t weather;   // last weather received
  int32_t refresh;          // 1: query at the next timer tick
} ui_weather_para_t;

extern ui_weather_para_t ui_weather_para;

extern lv_obj_t *ui_ImgCloud;
extern lv_obj_t *ui_LabelCity;
extern lv_obj_t *ui_LabelDate;
extern lv_obj_t *ui_LabelTemp;
extern lv_obj_t *ui_LabelWeather;
extern lv_obj_t *ui_LabelWind;
extern lv_obj_t *ui_LabelHumi;
extern lv_timer_t *ui_weather_timer;

// Builds the page's screen and loads it; tears down what the screen does not own.
void ui_WeatherPage_init(void);
void ui_WeatherPage_deinit(void);

// Fills the record for a new visit: date, location, a query at the next tick.
void _ui_WeatherPage_Para_Init(void);
// Every second: the queries, and the cloud's bob every 4 s.
void _ui_weather_timer_cb(lv_timer_t *timer);
void _cloud_move_anim(void);
