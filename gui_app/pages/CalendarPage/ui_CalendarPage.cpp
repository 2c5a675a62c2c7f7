/*
 * Opens the shared simple screen under its name; deinit is empty.
 */
#include "../ui_pages.h"

void ui_CalendarPage_init(void) { ui_page_simple_screen("CalendarPage"); }

void ui_CalendarPage_deinit(void) {}
