/*
 * Leaves its screen to the shared helper; deinit does nothing.
 */
#include "../ui_pages.h"

void ui_GameMemoryPage_init(void) { ui_page_simple_screen("GameMemoryPage"); }

void ui_GameMemoryPage_deinit(void) {}
