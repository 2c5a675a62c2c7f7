// What the desktop keeps besides its widgets: the record's date and time in
// step with the clock, and where the pull-down panel goes when the drag bar
// is moved or let go.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads the local time, stores its year, month, day, hour and minute in the
// parameter record and writes it as "HH:MM" into `text`.
void app_home_store_time(char *text, size_t size);

// The drag bar's y while a finger drags it: held between 0 (panel closed)
// and the screen height less the bar's height (panel open), so the bar
// never leaves the screen and the panel can always be closed again.
int32_t app_home_bar_y(int32_t y, int32_t screen_h, int32_t bar_h);

typedef enum {
  APP_HOME_PANEL_STAY,   // bar and panel stay where the finger left them
  APP_HOME_PANEL_OPEN,   // the panel opens fully
  APP_HOME_PANEL_CLOSE,  // the panel closes
} app_home_panel_move_t;

// What letting the drag bar go at `bar_y` does: a closed panel opens once
// the bar is a third of the screen down, an open one closes once the bar is
// back up to two thirds.
app_home_panel_move_t app_home_panel_release(bool panel_open, int32_t bar_y, int32_t screen_h);
