#include "ui_CalculatorPage.h"

#include "ui_page_common.h"

void ui_CalculatorPage_init(void) { ui_page_placeholder("CalculatorPage", ui_page_swipe_back_cb); }

void ui_CalculatorPage_deinit(void) {}
