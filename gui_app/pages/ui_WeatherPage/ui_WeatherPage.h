#pragma once

// Builds the page's screen and loads it; tears down what the screen does not own.
void ui_WeatherPage_init(void);
void ui_WeatherPage_deinit(void);
