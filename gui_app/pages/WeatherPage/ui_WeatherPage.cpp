/*
 * Uses the shared simple-screen helper for init; deinit is empty.
 */
#include "../ui_pages.h"

void ui_WeatherPage_init(void) { ui_page_simple_screen("WeatherPage"); }

void ui_WeatherPage_deinit(void) {}
