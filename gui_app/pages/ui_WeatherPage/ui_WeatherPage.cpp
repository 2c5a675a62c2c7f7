/*
 * Puts up a screen with just a title; swiping left or right goes back.
 */
#include "ui_WeatherPage.h"

#include "ui_page_common.h"

void ui_WeatherPage_init(void) { ui_page_placeholder("WeatherPage", ui_page_swipe_back_cb); }

void ui_WeatherPage_deinit(void) {}
