// The desktop: the clock, the network icon, two icon pages of six
// application icons each that the user swipes between, and the pull-down
// panel with the brightness and volume sliders and the settings button.
#pragma once

#include <cstdint>

#include "lvgl.h"

typedef struct {
  uint16_t width;        // width of one icon page and of the screen
  uint16_t height;       // height of the screen
  uint8_t page_count;    // icon pages
  uint8_t current_page;  // icon page shown; kept while other pages are open
  uint8_t panel_open;    // 1 while the pull-down panel is open
  uint8_t animating;     // 1 while the icon pages slide
} ui_desktop_data_t;

extern ui_desktop_data_t ui_desktop_data;
extern lv_obj_t *ui_WifiLabel;
extern lv_obj_t *ui_NoWifiLabel;
extern lv_obj_t *ui_ScrollDots[2];
extern lv_timer_t *ui_home_timer;

// Builds the desktop's screen and loads it; the tear-down deletes the clock timer.
void ui_HomePage_init(void);
void ui_HomePage_deinit(void);

void ui_event_scroll_gesture(lv_event_t *e);
void ui_event_TopDrag(lv_event_t *e);
void ui_event_AppsBtn(lv_event_t *e);
void ui_event_SetBtn(lv_event_t *e);
void ui_event_LightSlider(lv_event_t *e);
void ui_event_SoundSlider(lv_event_t *e);
// Every 5 s: the clock label and the record follow the clock, the network
// icon follows the last reachability probe.
void ui_home_timer_cb(lv_timer_t *timer);
void _wifi_connected_icon_set(uint8_t connected);
// Slide the icon container one page to the left or to the right.
void AppContLeft_Animation(lv_obj_t *container);
void AppContRight_Animation(lv_obj_t *container);
void _ui_anim_completed_cb(lv_anim_t *a);
