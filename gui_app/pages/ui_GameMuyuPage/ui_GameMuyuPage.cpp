#include "ui_GameMuyuPage.h"

#include "ui_page_common.h"

void ui_GameMuyuPage_init(void) { ui_page_placeholder("GameMuyuPage", ui_page_swipe_back_cb); }

void ui_GameMuyuPage_deinit(void) {}
