/*
 * Leaves building the page to the shared placeholder.
 */
#include "ui_HomePage.h"

#include "ui_page_common.h"

void ui_HomePage_init(void) { ui_page_placeholder("HomePage", nullptr); }

void ui_HomePage_deinit(void) {}
