/*
 * Shows a simple screen by page name; deinit does nothing.
 */
#include "../ui_pages.h"

void ui_CalculatorPage_init(void) { ui_page_simple_screen("CalculatorPage"); }

void ui_CalculatorPage_deinit(void) {}
