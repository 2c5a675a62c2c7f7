// Page manager: named pages with build and tear-down functions, opened by
// name, with a small stack of the pages left behind.
#pragma once

#include <cstdint>

#include "lv_lib_stack.h"

#define LV_LIB_PM_MAX_PAGES 20
#define LV_LIB_PM_STACK_DEPTH 5

typedef void (*lv_lib_pm_page_cb_t)(void);

typedef struct {
  char *name;  // own copy
  lv_lib_pm_page_cb_t init;
  lv_lib_pm_page_cb_t deinit;
  void *user_data;
} lv_lib_pm_page_t;

typedef struct {
  lv_lib_stack_t stack;  // previous pages
  lv_lib_pm_page_t *current;
  int32_t depth;  // opens minus returns
  lv_lib_pm_page_t *pages[LV_LIB_PM_MAX_PAGES];
  uint8_t page_count;
} lv_lib_pm_t;

void lv_lib_pm_Init(lv_lib_pm_t *manager);
void lv_lib_pm_Deinit(lv_lib_pm_t *manager);
lv_lib_pm_page_t *lv_lib_pm_CreatePage(lv_lib_pm_t *manager, const char *name, lv_lib_pm_page_cb_t init,
                                       lv_lib_pm_page_cb_t deinit, void *user_data);
void lv_lib_pm_OpenPage(lv_lib_pm_t *manager, lv_lib_pm_page_t *page, const char *name);
void lv_lib_pm_OpenPrePage(lv_lib_pm_t *manager);
lv_lib_pm_page_t *lv_lib_pm_GetCurrentPage(lv_lib_pm_t *manager);
void lv_lib_pm_ReturnToBottom(lv_lib_pm_t *manager);
lv_lib_pm_page_t *_getPage(lv_lib_pm_t *manager, const char *name);
