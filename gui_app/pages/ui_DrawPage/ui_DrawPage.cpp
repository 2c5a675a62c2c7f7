/*
 * Shows a named placeholder with a swipe-back callback; the tear-down does nothing.
 */
#include "ui_DrawPage.h"

#include "ui_page_common.h"

void ui_DrawPage_init(void) { ui_page_placeholder("DrawPage", ui_page_swipe_back_cb); }

void ui_DrawPage_deinit(void) {}
