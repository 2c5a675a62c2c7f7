/*
 * Names itself to the simple-screen helper; deinit has no work.
 */
#include "../ui_pages.h"

void ui_SettingPage_init(void) { ui_page_simple_screen("SettingPage"); }

void ui_SettingPage_deinit(void) {}
