/*
 * Keeps pointers in a malloc'ed array whose top index moves up on push and down on pop. Init must
 * come first and destroy last; in between, the other calls pass through one readiness check. The
 * items belong to the caller: neither clearing nor destroying frees what they point to.
 */
#include "lv_lib_stack.h"

#include <cstdlib>

#include "lvgl.h"

namespace {
bool ready(lv_lib_stack_t *stack) {
  if (!stack || !stack->items) {
    LV_LOG_WARN("Stack not initialized.");
    return false;
  }
  return true;
}
}  // namespace

void lv_lib_stack_init(lv_lib_stack_t *stack, int32_t capacity) {
  if (!stack) return;
  stack->top = -1;
  // A capacity of zero or less takes the same failure path as a failed malloc: null items and
  // capacity 0.
  stack->items = capacity > 0 ? static_cast<void **>(malloc(sizeof(void *) * static_cast<size_t>(capacity)))
                              : nullptr;
  if (!stack->items) {
    LV_LOG_WARN("Stack initialization failed: Memory allocation error.");
    stack->capacity = 0;
    return;
  }
  stack->capacity = capacity;
}

int lv_lib_stack_is_empty(lv_lib_stack_t *stack) {
  if (!ready(stack)) return 1;
  return stack->top == -1 ? 1 : 0;
}

int lv_lib_stack_is_full(lv_lib_stack_t *stack) {
  // An uninitialised stack reports both full and empty, so callers testing either one neither push
  // nor pop.
  if (!ready(stack)) return 1;
  return stack->capacity == stack->top + 1 ? 1 : 0;
}

int lv_lib_stack_push(lv_lib_stack_t *stack, void *item) {
  if (!ready(stack)) return -1;
  if (stack->top + 1 >= stack->capacity) {
    LV_LOG_ERROR("Stack overflow! Cannot push data.");
    return -1;
  }
  stack->items[++stack->top] = item;
  return 0;
}

void *lv_lib_stack_pop(lv_lib_stack_t *stack) {
  if (!ready(stack) || stack->top < 0) return nullptr;
  return stack->items[stack->top--];
}

void *lv_lib_stack_top(lv_lib_stack_t *stack) {
  if (!ready(stack) || stack->top < 0) return nullptr;
  return stack->items[stack->top];
}

void lv_lib_stack_clear_content(lv_lib_stack_t *stack) {
  if (!ready(stack)) return;
  stack->top = -1;
}

void lv_lib_stack_destroy(lv_lib_stack_t *stack) {
  if (!stack || !stack->items) return;
  free(stack->items);
  // Null items make a second destroy return early instead of freeing twice.
  stack->items = nullptr;
  stack->top = -1;
  stack->capacity = 0;
}
