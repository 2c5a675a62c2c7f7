// The drawing page: strokes on the canvas, the pen's colour and width
// cycles, Clear and Back, and strokes that never join one another.
#include <cstdlib>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "ui_DrawPage/ui_DrawPage.h"

namespace {

using page_test::PageFixture;

class Draw : public PageFixture {
 protected:
  void open() {
    start();
    open_page("DrawPage");
    ASSERT_EQ("DrawPage", current_page());
    canvas = find([](lv_obj_t *o) { return lv_obj_check_type(o, &lv_canvas_class); });
    ASSERT_NE(nullptr, canvas);
  }
  lv_obj_t *button(const char *text) {
    lv_obj_t *label = find_label(text);
    return label ? lv_obj_get_parent(label) : nullptr;
  }
  // The canvas pixel as 0xRRGGBB, read from its RGB565 buffer (LVGL 9.2.2's
  // lv_canvas_get_px reads past the pixel in that format).
  uint32_t px(int32_t x, int32_t y) {
    const uint8_t *p = static_cast<const uint8_t *>(lv_draw_buf_goto_xy(lv_canvas_get_draw_buf(canvas), x, y));
    const uint32_t c = p[0] | p[1] << 8;
    const uint32_t r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
  }
  static bool near(uint32_t a, uint32_t b, int tolerance = 12) {
    for (int shift : {16, 8, 0}) {
      int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      if (d > tolerance || d < -tolerance) return false;
    }
    return true;
  }
  bool white(int32_t x, int32_t y) { return px(x, y) == 0xFFFFFF; }
  // How many canvas pixels of the row y, between x1 and x2, are not white.
  int inked(int32_t y, int32_t x1, int32_t x2) {
    int n = 0;
    for (int32_t x = x1; x <= x2; ++x) n += !white(x, y);
    return n;
  }
  int inked_everywhere() {
    int n = 0;
    for (int32_t y = 0; y < 240; ++y) n += inked(y, 0, 319);
    return n;
  }
  lv_obj_t *canvas = nullptr;
};

const uint32_t kRed = 0xF44336, kBlue = 0x2196F3, kBlack = 0x000000;

TEST_F(Draw, BuildShowsAWhiteCanvasAndTheFourButtons) {
  open();
  EXPECT_EQ(0, inked_everywhere());
  struct Want {
    const char *text;
    int32_t x, y, w, h;
  };
  // Top-left (5, 10); top-middle (-35, 10) and (35, 10); top-right (-5, 10).
  for (const Want &w : {Want{"Back", 5, 10, 75, 40}, Want{"Color", 95, 10, 60, 40}, Want{"W: 2", 165, 10, 60, 40},
                        Want{"Clear", 240, 10, 75, 40}}) {
    SCOPED_TRACE(w.text);
    lv_obj_t *b = button(w.text);
    ASSERT_NE(nullptr, b);
    lv_area_t a;
    lv_obj_get_coords(b, &a);
    EXPECT_EQ(w.x, a.x1);
    EXPECT_EQ(w.y, a.y1);
    EXPECT_EQ(w.w, lv_area_get_width(&a));
    EXPECT_EQ(w.h, lv_area_get_height(&a));
    EXPECT_EQ(&lv_font_montserrat_20, lv_obj_get_style_text_font(find_label(w.text), 0));
  }
  EXPECT_TRUE(near(kRed, lv_color_to_u32(lv_obj_get_style_bg_color(button("Color"), 0)) & 0xFFFFFF, 0));
  EXPECT_TRUE(near(0x00BCD4, lv_color_to_u32(lv_obj_get_style_bg_color(button("W: 2"), 0)) & 0xFFFFFF, 0));
  lv_area_t c;
  lv_obj_get_coords(canvas, &c);
  EXPECT_EQ(0, c.x1);
  EXPECT_EQ(0, c.y1);
  EXPECT_EQ(320, lv_area_get_width(&c));
  EXPECT_EQ(240, lv_area_get_height(&c));
}

TEST_F(Draw, TwoStrokesNeverJoinAndATapDrawsNothing) {
  open();
  drag(40, 120, 140, 120);
  drag(180, 200, 280, 200);
  for (int32_t x = 50; x <= 130; x += 10) EXPECT_TRUE(near(kRed, px(x, 120))) << x;
  for (int32_t x = 190; x <= 270; x += 10) EXPECT_TRUE(near(kRed, px(x, 200))) << x;
  // Nothing between the end of the first and the start of the second.
  for (int32_t i = 1; i < 10; ++i) EXPECT_TRUE(white(140 + 4 * i, 120 + 8 * i)) << i;
  EXPECT_EQ(0, inked(160, 0, 319));
  int before = inked_everywhere();
  tap(100, 170);
  EXPECT_EQ(before, inked_everywhere());
  save_png("draw_strokes");

  tap(button("Clear"));
  EXPECT_EQ(0, inked_everywhere());
  // No swipe goes back: only the Back button.
  swipe(LV_DIR_LEFT, 200, 150);
  swipe(LV_DIR_RIGHT, 100, 150);
  EXPECT_EQ("DrawPage", current_page());
  tap(button("Back"));
  run(200);
  EXPECT_EQ("HomePage", current_page());
}

TEST_F(Draw, TouchingAButtonDrawsNothingUnderIt) {
  open();
  lv_obj_t *b = button("Color");
  lv_area_t a;
  lv_obj_get_coords(b, &a);
  drag(a.x1 + 5, a.y1 + 20, a.x2 - 5, a.y1 + 20);
  tap(button("W: 2"));
  EXPECT_EQ(0, inked_everywhere());
}

// A stroke stays a stroke wherever it ends: the button under the finger at
// its end is not pressed, and the drawing, the pen and the page stay.
TEST_F(Draw, AStrokeEndingOnAButtonPressesNothing) {
  open();
  int32_t y = 70;
  for (const char *name : {"Clear", "Back", "Color", "W: 2"}) {
    SCOPED_TRACE(name);
    lv_point_t end = centre(button(name));
    int before = inked_everywhere();
    drag(160, y, end.x, end.y);
    run(200);
    ASSERT_EQ("DrawPage", current_page());
    EXPECT_GT(inked_everywhere(), before + 100);
    EXPECT_TRUE(near(kRed, lv_color_to_u32(lv_obj_get_style_bg_color(button("Color"), 0)) & 0xFFFFFF, 0));
    EXPECT_EQ(2, ui_Draw_para.width);
    EXPECT_NE(nullptr, button("W: 2"));
    y += 40;
  }
  save_png("draw_strokes_onto_buttons");
}

TEST_F(Draw, WidthCyclesFromTwoToFive) {
  open();
  lv_obj_t *b = button("W: 2");
  ASSERT_NE(nullptr, b);
  std::vector<std::string> seen;
  for (int i = 0; i < 7; ++i) {
    tap(b);
    seen.push_back(lv_label_get_text(lv_obj_get_child(b, 0)));
    EXPECT_EQ(std::stoi(seen.back().substr(3)), ui_Draw_para.width);
  }
  EXPECT_EQ((std::vector<std::string>{"W: 3", "W: 4", "W: 5", "W: 2", "W: 3", "W: 4", "W: 5"}), seen);
  // A vertical stroke is as wide as the pen, and its ends are round: they
  // reach half the pen's width past the first and the last point.
  drag(100, 100, 100, 220);
  int wide = inked(160, 80, 120);
  EXPECT_GE(wide, 5);
  EXPECT_LE(wide, 7);
  EXPECT_FALSE(white(100, 98));
  EXPECT_FALSE(white(100, 222));
  EXPECT_TRUE(white(100, 96));
  EXPECT_TRUE(white(100, 224));
  tap(b);  // back to 2
  drag(200, 100, 200, 220);
  int narrow = inked(160, 180, 220);
  EXPECT_GE(narrow, 2);
  EXPECT_LE(narrow, 4);
}

TEST_F(Draw, ColourCyclesBlueBlackRed) {
  open();
  lv_obj_t *b = button("Color");
  int32_t y = 90;
  for (uint32_t want : {kBlue, kBlack, kRed}) {
    SCOPED_TRACE(want);
    tap(b);
    EXPECT_TRUE(near(want, lv_color_to_u32(lv_obj_get_style_bg_color(b, 0)) & 0xFFFFFF, 0));
    drag(60, y, 260, y);
    EXPECT_TRUE(near(want, px(160, y)));
    y += 40;
  }
  save_png("draw_colours");
}

// A press the screen loses, or a press that starts without the release of
// the one before (the pointer was reset), starts a new stroke.
TEST_F(Draw, LostPressAndNewPressForgetTheLastPoint) {
  open();
  struct Interruption {
    int32_t y;
    void (*cut)();
  };
  const Interruption cuts[] = {
      {120, [] { lv_obj_send_event(lv_screen_active(), LV_EVENT_PRESS_LOST, nullptr); }},
      {180, [] { lv_indev_reset(nullptr, nullptr); }},
  };
  for (const Interruption &c : cuts) {
    SCOPED_TRACE(c.y);
    harness->press(40, c.y);
    harness->move(100, c.y);
    c.cut();
    harness->move(200, c.y);
    harness->move(260, c.y);
    harness->release();
    EXPECT_TRUE(near(kRed, px(70, c.y)));
    EXPECT_TRUE(near(kRed, px(230, c.y)));
    EXPECT_TRUE(white(150, c.y));
  }
}

// The page built again while a stroke is under way starts without it: the
// finger left on the screen that went away draws nothing more until it is
// lifted, and the next stroke starts at its own first point.
TEST_F(Draw, EachBuildStartsWithoutALastPoint) {
  open();
  harness->press(40, 150);
  harness->move(100, 150);
  lv_lib_pm_OpenPage(&page_manager, nullptr, "DrawPage");
  harness->move(220, 150);
  run(200);
  harness->move(260, 150);
  harness->release();
  canvas = find([](lv_obj_t *o) { return lv_obj_check_type(o, &lv_canvas_class); });
  EXPECT_EQ(0, inked_everywhere());
  drag(220, 190, 260, 190);
  EXPECT_EQ(0, inked(170, 0, 319));
  EXPECT_EQ(0, inked(190, 0, 210));
  EXPECT_TRUE(near(kRed, px(240, 190)));
}

}  // namespace
