/*
 * Gets its screen from the shared helper; deinit does nothing.
 */
#include "../ui_pages.h"

void ui_HomePage_init(void) { ui_page_simple_screen("HomePage"); }

void ui_HomePage_deinit(void) {}
