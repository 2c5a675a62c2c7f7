/*
 * Requests a simple screen by name and has an empty deinit.
 */
#include "../ui_pages.h"

void ui_Game2048Page_init(void) { ui_page_simple_screen("Game2048Page"); }

void ui_Game2048Page_deinit(void) {}
