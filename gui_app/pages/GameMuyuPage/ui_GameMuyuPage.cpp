/*
 * Delegates its screen to the simple-screen helper; deinit is empty.
 */
#include "../ui_pages.h"

void ui_GameMuyuPage_init(void) { ui_page_simple_screen("GameMuyuPage"); }

void ui_GameMuyuPage_deinit(void) {}
