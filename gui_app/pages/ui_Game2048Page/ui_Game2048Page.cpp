#include "ui_Game2048Page.h"

#include "ui_page_common.h"

void ui_Game2048Page_init(void) { ui_page_placeholder("Game2048Page", ui_page_swipe_back_cb); }

void ui_Game2048Page_deinit(void) {}
