#include "ui_ChatBotPage.h"

#include "ui_page_common.h"

void ui_ChatBotPage_init(void) { ui_page_placeholder("ChatBotPage", ui_page_swipe_back_cb); }

void ui_ChatBotPage_deinit(void) {}
