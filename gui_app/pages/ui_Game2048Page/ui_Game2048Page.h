#pragma once

// Builds the page's screen and loads it; tears down what the screen does not own.
void ui_Game2048Page_init(void);
void ui_Game2048Page_deinit(void);
