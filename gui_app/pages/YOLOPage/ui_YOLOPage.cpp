/*
 * Sets up a simple screen by name; deinit does nothing.
 */
#include "../ui_pages.h"

void ui_YOLOPage_init(void) { ui_page_simple_screen("YOLOPage"); }

void ui_YOLOPage_deinit(void) {}
