/*
 * Loads a title-only placeholder screen whose left or right swipe goes back.
 */
#include "ui_YOLOPage.h"

#include "ui_page_common.h"

void ui_YOLOPage_init(void) { ui_page_placeholder("YOLOPage", ui_page_swipe_back_cb); }

void ui_YOLOPage_deinit(void) {}
