/*
 * Registers named pages and switches between them, tearing down the page being left before
 * building the one being entered. The manager's page table keeps the created pages, while the
 * current pointer and the stack only refer to them. Opening a page pushes the one left behind, and
 * going back pops it. A manager has to be initialised before pages are opened, since every switch
 * uses the stack.
 */
#include "lv_lib_pm.h"

#include <cstdlib>
#include <cstring>

#include "lvgl.h"

// Resets only the navigation state. The page table and its count are left as they are, so the
// count must already be valid when pages are created.
void lv_lib_pm_Init(lv_lib_pm_t *manager) {
  if (!manager) {
    LV_LOG_WARN("Invalid parameters for init a page.");
    return;
  }
  lv_lib_stack_init(&manager->stack, LV_LIB_PM_STACK_DEPTH);
  manager->current = nullptr;
  manager->depth = 0;
}

// Ends navigation without calling the current page's deinit. The registered pages stay in the
// table.
void lv_lib_pm_Deinit(lv_lib_pm_t *manager) {
  if (!manager) {
    LV_LOG_WARN("Invalid parameters for deinit a page.");
    return;
  }
  lv_lib_stack_destroy(&manager->stack);
  manager->current = nullptr;
  manager->depth = 0;
}

// Compares names exactly, including case, and returns null for an unknown name or a null argument.
lv_lib_pm_page_t *_getPage(lv_lib_pm_t *manager, const char *name) {
  if (!manager || !name) return nullptr;
  for (uint8_t i = 0; i < manager->page_count && i < LV_LIB_PM_MAX_PAGES; ++i) {
    lv_lib_pm_page_t *p = manager->pages[i];
    if (p && p->name && std::strcmp(p->name, name) == 0) return p;
  }
  return nullptr;
}

// Both callbacks are required, but user_data may be null. The name is copied, so the caller's
// string need not outlive the call. Every failure returns null and leaves the table unchanged.
lv_lib_pm_page_t *lv_lib_pm_CreatePage(lv_lib_pm_t *manager, const char *name, lv_lib_pm_page_cb_t init,
                                       lv_lib_pm_page_cb_t deinit, void *user_data) {
  if (!manager || !name || !init || !deinit) {
    LV_LOG_WARN("PageManager: Invalid parameters for creating a page.");
    return nullptr;
  }
  // Names must be unique, because _getPage returns the first match and a second page of that name
  // could not be found.
  if (_getPage(manager, name)) {
    LV_LOG_WARN("PageManager: A page with the name '%s' already exists.", name);
    return nullptr;
  }
  auto *page = static_cast<lv_lib_pm_page_t *>(malloc(sizeof(lv_lib_pm_page_t)));
  if (!page) {
    LV_LOG_WARN("PageManager: Failed to allocate memory for the page.");
    return nullptr;
  }
  page->name = strdup(name);
  if (!page->name) {
    LV_LOG_WARN("PageManager: Failed to allocate memory for the page name.");
    free(page);
    return nullptr;
  }
  // With all 20 slots taken, the new page and its name copy are released again, as nothing else
  // refers to them yet.
  if (manager->page_count >= LV_LIB_PM_MAX_PAGES) {
    LV_LOG_WARN("PageManager: Maximum number of pages reached.");
    free(page->name);
    free(page);
    return nullptr;
  }
  page->init = init;
  page->deinit = deinit;
  page->user_data = user_data;
  manager->pages[manager->page_count++] = page;
  return page;
}

// A given page takes precedence, and the name is looked up only when page is null. An unknown name
// returns before anything is torn down, so the current page stays open.
void lv_lib_pm_OpenPage(lv_lib_pm_t *manager, lv_lib_pm_page_t *page, const char *name) {
  if (!manager) return;
  if (!page && !name) {
    LV_LOG_WARN("Both page and name are NULL. Cannot open page.");
    return;
  }
  if (!page) {
    page = _getPage(manager, name);
    if (!page) {
      LV_LOG_WARN("Page with name '%s' not found.", name);
      return;
    }
  }
  if (manager->current && manager->current->deinit) manager->current->deinit();
  lv_lib_stack_push(&manager->stack, manager->current);
  // The pointer is set before init runs, so a callback that asks for the current page gets the new
  // one.
  manager->current = page;
  if (page->init) page->init();
  manager->depth++;
}

// The page being left is not pushed, so there is no way forward again. With an empty stack the
// current page stays untouched.
void lv_lib_pm_OpenPrePage(lv_lib_pm_t *manager) {
  if (!manager) return;
  if (lv_lib_stack_is_empty(&manager->stack)) {
    LV_LOG_WARN("No previous page to return to.");
    return;
  }
  auto *prev = static_cast<lv_lib_pm_page_t *>(lv_lib_stack_pop(&manager->stack));
  if (manager->current && manager->current->deinit) manager->current->deinit();
  manager->current = prev;
  if (prev && prev->init) prev->init();
  manager->depth--;
}

lv_lib_pm_page_t *lv_lib_pm_GetCurrentPage(lv_lib_pm_t *manager) { return manager ? manager->current : nullptr; }

void lv_lib_pm_ReturnToBottom(lv_lib_pm_t *manager) {
  if (!manager) return;
  lv_lib_stack_t *s = &manager->stack;
  if (lv_lib_stack_is_empty(s) || !s->items[0]) {
    LV_LOG_WARN("No pages in stack.");
    return;
  }
  // The bottom entry is read before the stack is cleared, because it is needed afterwards as the
  // new current page.
  auto *bottom = static_cast<lv_lib_pm_page_t *>(s->items[0]);
  if (manager->current && manager->current->deinit) manager->current->deinit();
  lv_lib_stack_clear_content(s);
  manager->current = bottom;
  if (bottom->init) bottom->init();
  // One page is open with nothing beneath it, the same depth as after a first open.
  manager->depth = 1;
}
