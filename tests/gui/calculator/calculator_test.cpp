// The calculator: the evaluator on its own, key sequences on the page to what
// the display shows, the lock after a result, backspace, and how the
// operator keys are drawn.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "page_fixture.h"
#include "ui_CalculatorPage/app_CalculatorPage.h"
#include "ui_CalculatorPage/ui_CalculatorPage.h"

namespace {

using page_test::PageFixture;
using widget_test::Harness;

cal_str_t expression(const char *text) {
  cal_str_t s{};
  for (const char *c = text; *c; ++c) strput(&s, *c);
  return s;
}

struct EvalCase {
  const char *expr;
  uint8_t separate;  // NumSymSeparate's result
  bool ok;           // StrCalculate succeeds
  double value;
};

const EvalCase kEval[] = {
    {"12+34", 0, true, 46},        {"7/2", 0, true, 3.5},         {"1-2-3", 0, true, -4},
    {"2+3*4", 0, true, 14},        {"8/2/2", 0, true, 2},         {"1-2*3+4", 0, true, -1},
    {"1.5.2", 0, true, 1.7},       {"9999*9999", 0, true, 99980001}, {"0.25*4", 0, true, 1},
    {"2*3-4/8", 0, true, 5.5},     {"1.5=\n", 0, true, 1.5},      {".5", 1, false, 0},
    {"+5", 1, false, 0},           {"", 1, false, 0},             {"1+.2", 2, false, 0},
    {"1++2", 5, false, 0},         {"1*/2", 5, false, 0},         {"1+", 0, false, 0},
    {"1+2*", 0, false, 0},         {"5/0", 0, false, 0},          {"0/0", 0, false, 0},
    {"1+2/0*3", 0, false, 0},
};

TEST(CalculatorEvaluation, ExpressionsGiveTheirValueOrFail) {
  for (const EvalCase &c : kEval) {
    SCOPED_TRACE(c.expr);
    cal_num_stack_t nums{};
    cal_sym_stack_t syms{};
    EXPECT_EQ(c.separate, NumSymSeparate(c.expr, static_cast<uint8_t>(std::strlen(c.expr)), &nums, &syms));
    cal_str_t s = expression(c.expr);
    ASSERT_EQ(c.ok ? 0 : 255, StrCalculate(&s, &nums, &syms));
    if (c.ok) {
      ASSERT_EQ(1, nums.count);
      EXPECT_NEAR(c.value, nums.num[0], 1e-12);
    } else {
      EXPECT_EQ(0, nums.count);
      EXPECT_EQ(0, syms.count);
    }
  }
}

TEST(CalculatorEvaluation, BufferAndStacksRefuseWhatDoesNotFit) {
  cal_str_t s{};
  for (int i = 0; i < CAL_STR_SIZE; ++i) EXPECT_EQ(0, strput(&s, '1'));
  EXPECT_EQ(255, strput(&s, '2'));
  EXPECT_EQ(CAL_STR_SIZE, s.count);
  EXPECT_EQ('1', s.str[CAL_STR_SIZE - 1]);
  strclear(&s);
  EXPECT_EQ(1, strstack_isEmpty(&s));
  EXPECT_EQ(255, strdel(&s));

  cal_num_stack_t nums{};
  cal_sym_stack_t syms{};
  for (int i = 0; i < CAL_STACK_SIZE; ++i) {
    EXPECT_EQ(0, NumStackPut(&nums, i));
    EXPECT_EQ(0, SymStackPut(&syms, '+'));
  }
  EXPECT_EQ(255, NumStackPut(&nums, 9));
  EXPECT_EQ(255, SymStackPut(&syms, '-'));
  NumStackClear(&nums);
  EXPECT_EQ(255, CalculateOne(&nums, &syms));  // no numbers to apply it to
  EXPECT_EQ(255, NumStackDel(&nums));
}

TEST(CalculatorEvaluation, PrecedenceAndIntegerTest) {
  EXPECT_EQ(1, SymisHighPriority('*', '+'));
  EXPECT_EQ(1, SymisHighPriority('-', '+'));
  EXPECT_EQ(1, SymisHighPriority('/', '*'));
  EXPECT_EQ(0, SymisHighPriority('+', '/'));
  // Any value, far beyond the integer types.
  for (double x : {0.0, -4.0, 99980001.0, 1e300, -1e300, 4294967296.5})
    EXPECT_EQ(std::trunc(x) == x, isIntNumber(x)) << x;
  EXPECT_EQ(0, isIntNumber(INFINITY));
  EXPECT_EQ(0, isIntNumber(NAN));
}

TEST(CalculatorEvaluation, ResultTexts) {
  const struct {
    double x;
    const char *text;
  } cases[] = {{46, "46"},       {3.5, "3.5000"},        {0.1 + 0.2, "0.3000"}, {-4, "-4"},
               {1.7, "1.7000"},  {99980001, "99980001"}, {0.1 * 30, "3"}, {-0.0, "0"},
               {1.0 / 3, "0.3333"}, {9999999999, "9999999999"}};
  for (const auto &c : cases) {
    char out[CAL_RESULT_TEXT_SIZE];
    CalResultText(c.x, out, sizeof(out));
    EXPECT_STREQ(c.text, out) << c.x;
  }
  // The largest double fits the result buffer whole.
  char out[CAL_RESULT_TEXT_SIZE];
  CalResultText(-1.7976931348623157e308, out, sizeof(out));
  EXPECT_EQ(310u, std::strlen(out));
}

class CalculatorPage : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    start();
    open_page("CalculatorPage");
    ASSERT_EQ("CalculatorPage", current_page());
    display = find([](lv_obj_t *o) { return lv_obj_check_type(o, &lv_textarea_class); });
    back = find([](lv_obj_t *o) { return lv_obj_check_type(o, &lv_button_class); });
    ASSERT_NE(nullptr, display);
    ASSERT_NE(nullptr, back);
  }

  // The key that stores `c` ('*' is "×", '/' is "÷").
  static uint32_t key_of(char c) {
    const char keys[] = "123+456-789*.0=/";
    return static_cast<uint32_t>(std::strchr(keys, c) - keys);
  }

  // Types `keys`: 'B' a click on backspace, 'L' a long press on it, 'H'
  // holds the next key down for 1.5 s, other characters the key that
  // stores them.
  void type(const std::string &keys) {
    bool hold = false;
    for (char c : keys) {
      if (c == 'B') {
        tap(back);
      } else if (c == 'L') {
        lv_point_t p = centre(back);
        long_press(p.x, p.y);
      } else if (c == 'H') {
        hold = true;
      } else {
        lv_point_t p = key_centre(ui_CompageBtnM, key_of(c));
        if (hold)
          long_press(p.x, p.y, 1500);
        else
          tap(p.x, p.y);
        hold = false;
      }
    }
  }

  std::string shown() const { return lv_textarea_get_text(display); }

  lv_obj_t *display = nullptr;
  lv_obj_t *back = nullptr;
};

struct KeyCase {
  const char *keys;
  const char *display;
};

const KeyCase kKeys[] = {
    {"12+34=", "12+34=\n46"},
    {"7/2=", "7÷2=\n3.5000"},
    {"0.1+0.2=", "0.1+0.2=\n0.3000"},
    {"1-2-3=", "1-2-3=\n-4"},
    {"2+3*4=", "2+3×4=\n14"},
    {"8/2/2=", "8÷2÷2=\n2"},
    {"1.5.2=", "1.5.2=\n1.7000"},
    {"9999*9999=", "9999×9999=\n99980001"},
    {"0.1*30=", "0.1×30=\n3"},
    // Malformed: a leading point or operator, two operators in a row, a point
    // after an operator, a trailing operator, nothing at all.
    {".5=", ".5=\nerro"},
    {"+5=", "+5=\nerro"},
    {"1+*2=", "1+×2=\nerro"},
    {"1+.2=", "1+.2=\nerro"},
    {"12+=", "12+=\nerro"},
    {"=", "=\nerro"},
    {"5/0=", "5÷0=\nerro"},
    {"0/0=", "0÷0=\nerro"},
    // A full buffer takes no more keys; "=" evaluates what is shown, and the
    // display holds the whole result line.
    {"12345678901=", "1234567890=\n1234567890"},
    {"123456789+1=", "123456789+=\nerro"},
    {"99999*99999=", "99999×9999=\n999890001"},
    // Backspace removes the last key; after a result the keypad is locked
    // until a click clears the display.
    {"12+3B4=", "12+4=\n16"},
    {"1+1=5", "1+1=\n2"},
    {"1+1=B", ""},
    {"1+1=B7", "7"},
    {"1+1=BB", ""},
    // A long press clears the expression (the click after it finds the
    // buffer empty: the display stays clear and the keypad unlocked).
    {"12+3L", ""},
    {"12L3=", "3=\n3"},
    {"1+1=L8", "8"},
    // A key held down types once.
    {"H9", "9"},
    {"1+H2=", "1+2=\n3"},
};

TEST_F(CalculatorPage, KeySequencesShowTheirText) {
  for (const KeyCase &c : kKeys) {
    SCOPED_TRACE(c.keys);
    type(c.keys);
    EXPECT_EQ(c.display, shown());
    // Back to a clear display and an unlocked keypad.
    type("BB");
    ASSERT_EQ("", shown());
    ASSERT_TRUE(lv_obj_has_flag(ui_CompageBtnM, LV_OBJ_FLAG_CLICKABLE));
    ASSERT_EQ(0, CalStr.count);
  }
}

TEST_F(CalculatorPage, ResultLocksTheKeypad) {
  type("6*7=");
  save_png("calculator_result");
  EXPECT_FALSE(lv_obj_has_flag(ui_CompageBtnM, LV_OBJ_FLAG_CLICKABLE));
  EXPECT_EQ(0, CalStr.count);
  type("B");
  EXPECT_TRUE(lv_obj_has_flag(ui_CompageBtnM, LV_OBJ_FLAG_CLICKABLE));
}

// The display as drawn: the first and last column of each line of text,
// top to bottom, from the pixels in the text's colour (the cursor has
// another).
std::vector<std::pair<int32_t, int32_t>> drawn_lines(const std::vector<uint16_t> &frame, const lv_area_t &area,
                                                     uint16_t ink) {
  std::vector<std::pair<int32_t, int32_t>> lines;
  bool in_line = false;
  for (int32_t y = area.y1; y <= area.y2; ++y) {
    int32_t first = INT32_MAX, last = INT32_MIN;
    for (int32_t x = area.x1; x <= area.x2; ++x)
      if (frame[y * Harness::kW + x] == ink) first = std::min(first, x), last = std::max(last, x);
    if (first > last) {
      in_line = false;
      continue;
    }
    if (!in_line) lines.push_back({first, last});
    lines.back() = {std::min(lines.back().first, first), std::max(lines.back().second, last)};
    in_line = true;
  }
  return lines;
}

// An expression too long for one line wraps, and every line stands at the
// display's right edge.
TEST_F(CalculatorPage, WrappedDisplayIsDrawnRightAligned) {
  type("12345678901=");
  ASSERT_EQ("1234567890=\n1234567890", shown());
  save_png("calculator_wrapped");
  lv_area_t area;
  lv_obj_get_coords(display, &area);
  const uint16_t ink = lv_color_to_u16(lv_obj_get_style_text_color(display, LV_PART_MAIN));
  std::vector<std::pair<int32_t, int32_t>> lines = drawn_lines(render(), area, ink);
  ASSERT_GE(lines.size(), 3u);
  const int32_t right = area.x2 - lv_obj_get_style_pad_right(display, LV_PART_MAIN);
  int32_t widest = 0, narrowest = INT32_MAX;
  for (const auto &l : lines) {
    EXPECT_NEAR(right, l.second, 3) << l.first << " " << l.second;
    widest = std::max(widest, l.second - l.first);
    narrowest = std::min(narrowest, l.second - l.first);
  }
  // Lines of other lengths: a left-aligned text would end them apart.
  EXPECT_GT(widest - narrowest, 20);
}

TEST_F(CalculatorPage, EveryVisitStartsClear) {
  type("1+1=");
  swipe(LV_DIR_RIGHT);
  ASSERT_EQ("HomePage", current_page());
  open_page("CalculatorPage");
  display = find([](lv_obj_t *o) { return lv_obj_check_type(o, &lv_textarea_class); });
  EXPECT_EQ("", shown());
  EXPECT_TRUE(lv_obj_has_flag(ui_CompageBtnM, LV_OBJ_FLAG_CLICKABLE));
  type("3=");
  EXPECT_EQ("3=\n3", shown());
}

// The farthest step from (x, y) along (dx, dy), within `limit` steps, at
// which the frame has the colour `px` (0 when none).
int reach(const std::vector<uint16_t> &frame, lv_point_t p, int dx, int dy, uint16_t px, int limit = 29) {
  int far = 0;
  for (int n = 1; n <= limit; ++n) {
    int32_t x = p.x + dx * n, y = p.y + dy * n;
    if (x >= 0 && y >= 0 && x < Harness::kW && y < Harness::kH && frame[y * Harness::kW + x] == px) far = n;
  }
  return far;
}

TEST_F(CalculatorPage, OperatorKeysAreBlueCircles) {
  const uint16_t blue = lv_color_to_u16(lv_palette_main(LV_PALETTE_BLUE));
  const uint16_t dark = lv_color_to_u16(lv_palette_darken(LV_PALETTE_BLUE, 3));
  save_png("calculator_page");
  const std::vector<uint16_t> frame = render();
  for (uint32_t k : {3u, 7u, 11u, 14u, 15u}) {
    SCOPED_TRACE(k);
    lv_point_t c = key_centre(ui_CompageBtnM, k);
    ASSERT_EQ(blue, frame[(c.y + 14) * Harness::kW + c.x]);  // beside the key's text
    int right = reach(frame, c, 1, 0, blue), down = reach(frame, c, 0, 1, blue);
    ASSERT_GT(std::min(right, down), 15);
    // The corner is an arc whose radius is half the key's smaller side: a
    // circle, or a pill on a key wider than tall.
    int r = std::min(right, down), arc = r * 707 / 1000;
    lv_point_t centre{c.x + right - r, c.y + down - r};
    auto at = [&](int d) { return frame[(centre.y + d) * Harness::kW + centre.x + d]; };
    EXPECT_EQ(blue, at(arc - 3)) << right << " " << down;
    EXPECT_NE(blue, at(arc + 2)) << right << " " << down;
  }
  for (uint32_t k : {0u, 5u, 12u, 13u}) {
    lv_point_t c = key_centre(ui_CompageBtnM, k);
    EXPECT_NE(blue, frame[(c.y + 14) * Harness::kW + c.x]) << k;
  }

  // A pressed operator key is a darker blue; the others stay as they are.
  lv_point_t plus = key_centre(ui_CompageBtnM, 3);
  harness->press(plus.x, plus.y);
  EXPECT_EQ(dark, pixel(plus.x, plus.y + 14));
  lv_point_t minus = key_centre(ui_CompageBtnM, 7);
  EXPECT_EQ(blue, pixel(minus.x, minus.y + 14));
  save_png("calculator_pressed");
  harness->release();
  EXPECT_EQ("+", shown());
}

}  // namespace

// A line that wraps at a break character keeps it at its end: the display,
// 100 px wide and right-aligned, draws exactly what the same lines split by
// hand draw (a minus or point past the right edge would be lost).
TEST_F(CalculatorPage, WrappedLinesKeepTheirBreakCharacters) {
  const struct {
    const char *keys;
    const char *lines;
  } cases[] = {
      {"1-99999999=", "1-\n99999\n999=\n-\n99999\n998"},
      {"12345.5+1=", "12345.\n5+1=\n12346.\n5000"},
  };
  lv_area_t a;
  lv_obj_get_coords(display, &a);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.keys);
    type(c.keys);
    save_png(std::string("calculator_wrap_") + (c.keys[5] == '.' ? "point" : "minus"));
    const std::vector<uint16_t> drawn = render();
    lv_textarea_set_text(display, c.lines);
    const std::vector<uint16_t> &by_hand = render();
    int differ = 0, ink = 0;
    for (int32_t y = a.y1; y <= a.y2; ++y)
      for (int32_t x = a.x1; x <= a.x2; ++x) {
        differ += drawn[y * Harness::kW + x] != by_hand[y * Harness::kW + x];
        ink += drawn[y * Harness::kW + x] != drawn[a.y2 * Harness::kW + a.x1];
      }
    EXPECT_EQ(0, differ);
    EXPECT_GT(ink, 0);
    type("B");
    ASSERT_EQ("", shown());
  }
}
