/*
 * Shows a placeholder page with the swipe-back handler; deinit is empty.
 */
#include "ui_CalendarPage.h"

#include "ui_page_common.h"

void ui_CalendarPage_init(void) { ui_page_placeholder("CalendarPage", ui_page_swipe_back_cb); }

void ui_CalendarPage_deinit(void) {}
