/*
 * Shows a titled placeholder screen that a left or right swipe leaves again.
 */
#include "ui_SettingPage.h"

#include "ui_page_common.h"

void ui_SettingPage_init(void) { ui_page_placeholder("SettingPage", ui_page_swipe_back_cb); }

void ui_SettingPage_deinit(void) {}
