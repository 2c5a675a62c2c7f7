#pragma once

// Builds the page's screen and loads it; tears down what the screen does not own.
void ui_HomePage_init(void);
void ui_HomePage_deinit(void);
