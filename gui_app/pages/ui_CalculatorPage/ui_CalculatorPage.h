#pragma once

// Builds the page's screen and loads it; tears down what the screen does not own.
void ui_CalculatorPage_init(void);
void ui_CalculatorPage_deinit(void);
