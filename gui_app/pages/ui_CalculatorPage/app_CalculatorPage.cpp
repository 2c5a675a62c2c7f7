/*
 * Evaluates a typed expression in one pass from left to right. Numbers and operators go onto two
 * stacks, and a waiting operator is applied as soon as the next one does not bind tighter;
 * StrCalculate then applies what is left and checks the result. For "1+2*3-4" the minus first
 * turns 2*3 into 6 and 1+6 into 7, and the final step gives 3. The stacks are passed in by the
 * caller and emptied at the start of each evaluation.
 */
#include "app_CalculatorPage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

// Shared with the keypad page, which clears all three when it opens.
cal_str_t CalStr;
cal_num_stack_t NumStack;
cal_sym_stack_t SymStack;

namespace {

// The buffer and both stacks are an array with a count.
template <typename T, size_t N>
uint8_t put(T (&items)[N], uint8_t &count, T x) {
  if (count >= N) return 255;
  items[count++] = x;
  return 0;
}

template <typename T, size_t N>
uint8_t del(T (&items)[N], uint8_t &count) {
  if (count == 0) return 255;
  items[--count] = T();
  return 0;
}

}  // namespace

uint8_t strput(cal_str_t *s, char c) { return put(s->str, s->count, c); }
uint8_t strdel(cal_str_t *s) { return del(s->str, s->count); }
uint8_t strstack_isEmpty(const cal_str_t *s) { return s->count == 0; }
uint8_t strclear(cal_str_t *s) {
  *s = cal_str_t{};
  return 0;
}

uint8_t NumStackPut(cal_num_stack_t *s, double x) { return put(s->num, s->count, x); }
uint8_t NumStackDel(cal_num_stack_t *s) { return del(s->num, s->count); }
uint8_t NumStack_isEmpty(const cal_num_stack_t *s) { return s->count == 0; }
uint8_t NumStackClear(cal_num_stack_t *s) {
  *s = cal_num_stack_t{};
  return 0;
}

uint8_t SymStackPut(cal_sym_stack_t *s, char c) { return put(s->sym, s->count, c); }
uint8_t SymStackDel(cal_sym_stack_t *s) { return del(s->sym, s->count); }
uint8_t SymStack_isEmpty(const cal_sym_stack_t *s) { return s->count == 0; }
uint8_t SymStackClear(cal_sym_stack_t *s) {
  *s = cal_sym_stack_t{};
  return 0;
}

namespace {

int precedence(char op) { return op == '*' || op == '/' ? 2 : 1; }

bool is_operator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Equality counts as higher, which makes equal operators group from the left: 8-3-2 is 5-2 = 3,
// not 8-1 = 7.
uint8_t SymisHighPriority(char stacked, char incoming) { return precedence(stacked) >= precedence(incoming); }

uint8_t CalculateOne(cal_num_stack_t *nums, cal_sym_stack_t *syms) {
  if (syms->count == 0 || nums->count < 2) return 255;
  char o = syms->sym[syms->count - 1];
  double a = nums->num[nums->count - 2];
  double b = nums->num[nums->count - 1];
  double r;
  switch (o) {
    case '+': r = a + b; break;
    case '-': r = a - b; break;
    case '*': r = a * b; break;
    default: r = b == 0 ? std::numeric_limits<double>::quiet_NaN() : a / b; break;
  }
  // Dropping b makes a's slot the top, and the result overwrites it: 6 and 3 under "/" leave the
  // single number 2.
  NumStackDel(nums);
  nums->num[nums->count - 1] = r;
  SymStackDel(syms);
  return 0;
}

uint8_t NumSymSeparate(const char *expr, uint8_t len, cal_num_stack_t *nums, cal_sym_stack_t *syms) {
  NumStackClear(nums);
  SymStackClear(syms);
  if (len == 0 || !is_digit(expr[0])) return 1;
  enum { kOperator, kNumber, kPoint } state = kOperator;
  int d = 0;  // decimals of the number being read
  for (uint8_t i = 0; i < len; ++i) {
    char ch = expr[i];
    if (ch == '.') {
      if (state != kNumber) return 2;
      state = kPoint;
    } else if (is_digit(ch)) {
      double v = ch - '0';
      // The index falls back to 0 because the stack is empty at the first digit; that digit is
      // pushed and does not use the reference.
      double &top = nums->num[nums->count ? nums->count - 1 : 0];
      if (state == kOperator) {
        if (NumStackPut(nums, v) != 0) return 3;
      } else if (state == kPoint) {
        // Decimals are added by place: for "1.25" the 2 adds 2/10 and sets d to 1, then the 5 adds
        // 5/100.
        top += v / 10;
        d = 1;
      } else if (d == 0) {
        top = top * 10 + v;
      } else {
        top += v / std::pow(10.0, d + 1);
        ++d;
      }
      state = kNumber;
    } else if (is_operator(ch)) {
      if (state == kOperator) return 5;
      // After this loop only operators of lower precedence remain below the new one. With two
      // precedence levels that means at most two waiting operators and three numbers, within the
      // four slots.
      while (!SymStack_isEmpty(syms) && SymisHighPriority(syms->sym[syms->count - 1], ch))
        if (CalculateOne(nums, syms) != 0) return 4;
      if (SymStackPut(syms, ch) != 0) return 4;
      state = kOperator;
      d = 0;
    }
    // "=" and the line feed are not part of the expression.
  }
  return 0;
}

uint8_t StrCalculate(const cal_str_t *expr, cal_num_stack_t *nums, cal_sym_stack_t *syms) {
  uint8_t count = expr->count < CAL_STR_SIZE ? expr->count : CAL_STR_SIZE;
  bool ok = NumSymSeparate(expr->str, count, nums, syms) == 0;
  // An operator without its right-hand number leaves as many operators as numbers.
  ok = ok && nums->count == syms->count + 1;
  while (ok && !SymStack_isEmpty(syms)) ok = CalculateOne(nums, syms) == 0;
  // Not-a-number from a division by zero carries through later operations, so one test at the end
  // catches it.
  ok = ok && nums->count == 1 && std::isfinite(nums->num[0]);
  if (!ok) {
    NumStackClear(nums);
    SymStackClear(syms);
    return 255;
  }
  return 0;
}

// The finite test is needed because truncating an infinity gives the same infinity back.
uint8_t isIntNumber(double x) { return std::isfinite(x) && std::trunc(x) == x; }

void CalResultText(double x, char *out, size_t size) {
  if (std::isfinite(x)) {
    // Decimal inputs in binary arithmetic are exact to 15 significant digits:
    // 0.1 + 0.2 is 0.3, and 0.1 * 30 is 3.
    char digits[32];
    std::snprintf(digits, sizeof(digits), "%.15g", x);
    double rounded = std::strtod(digits, nullptr);
    if (std::isfinite(rounded)) x = rounded;  // not where rounding passes the largest double
    if (x == 0) x = 0;                        // no "-0"
  }
  // 2.5 is shown as "2.5000", 7 as "7".
  std::snprintf(out, size, isIntNumber(x) ? "%.0f" : "%.4f", x);
}
