/*
 * Copies the clock into the parameter record and a text, and works out the pull-down panel's
 * movement from plain numbers without touching widgets.
 */
#include "app_HomePage.h"

#include <cstdio>

#include "ui.h"

void app_home_store_time(char *text, size_t size) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  sys_get_time(&year, &month, &day, &hour, &minute, nullptr);
  ui_record_time(year, month, day, hour, minute);
  snprintf(text, size, "%02d:%02d", hour, minute);
}

int32_t app_home_bar_y(int32_t y, int32_t screen_h, int32_t bar_h) {
  if (y < 0) return 0;
  if (y > screen_h - bar_h) return screen_h - bar_h;
  return y;
}

// On a screen 240 high, a closed panel opens from bar_y 80 on and an open one closes at 160 or
// less.
app_home_panel_move_t app_home_panel_release(bool panel_open, int32_t bar_y, int32_t screen_h) {
  if (!panel_open && bar_y >= screen_h / 3) return APP_HOME_PANEL_OPEN;
  if (panel_open && bar_y <= 2 * screen_h / 3) return APP_HOME_PANEL_CLOSE;
  return APP_HOME_PANEL_STAY;
}
