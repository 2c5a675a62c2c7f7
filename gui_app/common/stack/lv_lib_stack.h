// A fixed-capacity stack of untyped pointers.
#pragma once

#include <cstdint>

typedef struct {
  void **items;      // null while the stack is not initialised
  int32_t top;       // index of the top entry, -1 when empty
  int32_t capacity;  // number of slots
} lv_lib_stack_t;

void lv_lib_stack_init(lv_lib_stack_t *stack, int32_t capacity);
int lv_lib_stack_is_empty(lv_lib_stack_t *stack);
int lv_lib_stack_is_full(lv_lib_stack_t *stack);
// 0 on success, -1 when the stack is full or not initialised.
int lv_lib_stack_push(lv_lib_stack_t *stack, void *item);
void *lv_lib_stack_pop(lv_lib_stack_t *stack);
void *lv_lib_stack_top(lv_lib_stack_t *stack);
void lv_lib_stack_clear_content(lv_lib_stack_t *stack);
void lv_lib_stack_destroy(lv_lib_stack_t *stack);
