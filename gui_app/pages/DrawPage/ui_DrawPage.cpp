/*
 * Builds its page through the shared simple-screen helper; deinit is empty.
 */
#include "../ui_pages.h"

void ui_DrawPage_init(void) { ui_page_simple_screen("DrawPage"); }

void ui_DrawPage_deinit(void) {}
