// The calculator's expression buffer, its two stacks and the evaluator:
// operator precedence ("*" and "/" before "+" and "-", equal precedence from
// left to right) with a number stack and an operator stack, in double
// precision.
#pragma once

#include <cstddef>
#include <cstdint>

#define CAL_STR_SIZE 10
#define CAL_STACK_SIZE 4
// Room for any result text: a double formatted with "%.4f" has at most 309
// integer digits, a sign, a point and four decimals.
#define CAL_RESULT_TEXT_SIZE 320

// The keys typed so far: "0"-"9", ".", "+", "-", "*", "/", and "=" with a
// line feed; what does not fit is not stored.
typedef struct {
  char str[CAL_STR_SIZE];
  uint8_t count;
} cal_str_t;

typedef struct {
  double num[CAL_STACK_SIZE];
  uint8_t count;
} cal_num_stack_t;

typedef struct {
  char sym[CAL_STACK_SIZE];
  uint8_t count;
} cal_sym_stack_t;

extern cal_str_t CalStr;
extern cal_num_stack_t NumStack;
extern cal_sym_stack_t SymStack;

// Each returns 0, or 255 when it cannot act (full on put, empty on delete);
// the _isEmpty tests return 1 for empty.
uint8_t strput(cal_str_t *s, char c);
uint8_t strdel(cal_str_t *s);
uint8_t strstack_isEmpty(const cal_str_t *s);
uint8_t strclear(cal_str_t *s);
uint8_t NumStackPut(cal_num_stack_t *s, double x);
uint8_t NumStackDel(cal_num_stack_t *s);
uint8_t NumStack_isEmpty(const cal_num_stack_t *s);
uint8_t NumStackClear(cal_num_stack_t *s);
uint8_t SymStackPut(cal_sym_stack_t *s, char c);
uint8_t SymStackDel(cal_sym_stack_t *s);
uint8_t SymStack_isEmpty(const cal_sym_stack_t *s);
uint8_t SymStackClear(cal_sym_stack_t *s);

// 1 when the operator on the stack is applied before `incoming` is pushed
// (same or higher precedence).
uint8_t SymisHighPriority(char stacked, char incoming);
// Replaces the top two numbers a (lower) and b (top) by a o b, o being the top
// operator, which is popped. A division by zero gives not-a-number. 255 when
// there is no operator or fewer than two numbers, else 0.
uint8_t CalculateOne(cal_num_stack_t *nums, cal_sym_stack_t *syms);
// Splits `len` characters of `expr` into numbers and operators and reduces
// what precedence allows. 0, or an error: 1 the expression does not start
// with a digit, 2 a point not after a digit, 3 and 4 a full stack at a digit
// or an operator, 5 two operators in a row.
uint8_t NumSymSeparate(const char *expr, uint8_t len, cal_num_stack_t *nums, cal_sym_stack_t *syms);
// Evaluates the buffer: 0 with the result on top of `nums`, or 255 for a
// malformed expression or a result that is not a finite number (a division
// by zero); both stacks are empty after a failure.
uint8_t StrCalculate(const cal_str_t *expr, cal_num_stack_t *nums, cal_sym_stack_t *syms);
// 1 when x equals its integer part (0 for infinities and not-a-number).
uint8_t isIntNumber(double x);
// The result as shown: rounded to 15 significant digits, then "%.0f" when it
// is an integer and "%.4f" otherwise. `out` holds CAL_RESULT_TEXT_SIZE bytes.
void CalResultText(double x, char *out, size_t size);
