#include "ui_GameMemoryPage.h"

#include "ui_page_common.h"

void ui_GameMemoryPage_init(void) { ui_page_placeholder("GameMemoryPage", ui_page_swipe_back_cb); }

void ui_GameMemoryPage_deinit(void) {}
