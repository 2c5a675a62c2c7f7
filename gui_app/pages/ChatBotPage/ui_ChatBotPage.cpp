/*
 * Passes its page name to the simple-screen helper; deinit is empty.
 */
#include "../ui_pages.h"

void ui_ChatBotPage_init(void) { ui_page_simple_screen("ChatBotPage"); }

void ui_ChatBotPage_deinit(void) {}
