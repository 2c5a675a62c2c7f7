/*
 * Builds a touch drawing screen and turns finger movement into line segments on a canvas. The
 * screen's event callback keeps the last touch point and joins it to the next one, while the
 * button callbacks change the pen record that later segments read, or wipe the canvas. Init resets
 * the pen and the last point, and creates the canvas before the first clear and before the buttons
 * that lie over it. Deinit nulls the canvas pointer, and drawing and clearing do nothing while it
 * is null.
 */
#include "ui_DrawPage.h"

#include "ui.h"
#include "ui_page_common.h"

ui_draw_para_t ui_Draw_para;

namespace {

constexpr int32_t kCanvasW = 320;
constexpr int32_t kCanvasH = 240;
// Means that no stroke is under way; it lies far outside the canvas, so no touch point on it can
// be mistaken for it.
constexpr int32_t kNoPoint = -65535;
constexpr int32_t kMinWidth = 2;
constexpr int32_t kMaxWidth = 5;

// The canvas pixels: RGB565, two bytes each.
uint8_t buf_raw[kCanvasW * kCanvasH * 2];
lv_obj_t *canvas = nullptr;
int32_t last_x = kNoPoint;
int32_t last_y = kNoPoint;

void forget_last_point(void) {
  last_x = kNoPoint;
  last_y = kNoPoint;
}

lv_color_t pen_colour(uint8_t index) {
  switch (index) {
    case 1:
      return lv_palette_main(LV_PALETTE_BLUE);
    case 2:
      return lv_color_black();
    default:
      return lv_palette_main(LV_PALETTE_RED);
  }
}

void draw_segment(const lv_point_t &to) {
  lv_layer_t layer;
  // lv_draw_line only queues the line on the layer; finishing the layer renders it into the canvas
  // buffer, so the two layer calls must enclose it.
  lv_canvas_init_layer(canvas, &layer);
  lv_draw_line_dsc_t dsc;
  lv_draw_line_dsc_init(&dsc);
  dsc.color = ui_Draw_para.color;
  dsc.width = ui_Draw_para.width;
  // Round ends fill the notch where two segments meet at an angle.
  dsc.round_start = 1;
  dsc.round_end = 1;
  dsc.p1.x = last_x;
  dsc.p1.y = last_y;
  dsc.p2.x = to.x;
  dsc.p2.y = to.y;
  lv_draw_line(&layer, &dsc);
  lv_canvas_finish_layer(canvas, &layer);
}

lv_obj_t *make_button(lv_obj_t *screen, lv_align_t align, int32_t x, int32_t y, int32_t w, const char *text,
                      lv_event_cb_t cb) {
  lv_obj_t *button = lv_button_create(screen);
  lv_obj_set_size(button, w, 40);
  lv_obj_align(button, align, x, y);
  // Registered for all events, so each callback has to pick out the click itself.
  lv_obj_add_event_cb(button, cb, LV_EVENT_ALL, nullptr);
  // The label must stay the button's first child: the width button finds it as child 0 to change
  // its text.
  lv_obj_t *label = lv_label_create(button);
  lv_obj_set_style_text_font(label, &lv_font_montserrat_20, 0);
  lv_label_set_text(label, text);
  lv_obj_center(label);
  return button;
}

}  // namespace

void _ui_Draw_clear(void) {
  if (canvas) lv_canvas_fill_bg(canvas, lv_color_white(), LV_OPA_COVER);
}

void ui_canvas_event(lv_event_t *e) {
  lv_event_code_t code = lv_event_get_code(e);
  if (code == LV_EVENT_PRESSING) {
    lv_indev_t *indev = lv_indev_active();
    if (!indev || !canvas) return;
    lv_point_t p;
    lv_indev_get_point(indev, &p);
    // A finger that rests (a tap) draws nothing.
    if (last_x != kNoPoint && last_y != kNoPoint && (p.x != last_x || p.y != last_y)) draw_segment(p);
    // The first PRESSING after a press only stores its point, so strokes are not joined: (10,10),
    // (14,12), (20,12) draw two segments. Screen coordinates serve as canvas coordinates, which
    // needs the canvas to start at the screen's top left corner.
    last_x = p.x;
    last_y = p.y;
  } else if (code == LV_EVENT_PRESSED || code == LV_EVENT_RELEASED || code == LV_EVENT_PRESS_LOST) {
    forget_last_point();
  }
}

void ui_event_clear_btn(lv_event_t *e) {
  if (lv_event_get_code(e) == LV_EVENT_CLICKED) _ui_Draw_clear();
}

void ui_event_back_btn(lv_event_t *e) {
  if (lv_event_get_code(e) == LV_EVENT_CLICKED) lv_lib_pm_OpenPrePage(&page_manager);
}

void ui_event_color_btn(lv_event_t *e) {
  if (lv_event_get_code(e) != LV_EVENT_CLICKED) return;
  ui_Draw_para.color_index = static_cast<uint8_t>((ui_Draw_para.color_index + 1) % 3);
  ui_Draw_para.color = pen_colour(ui_Draw_para.color_index);
  lv_obj_set_style_bg_color(static_cast<lv_obj_t *>(lv_event_get_target(e)), ui_Draw_para.color, 0);
}

void ui_event_width_btn(lv_event_t *e) {
  if (lv_event_get_code(e) != LV_EVENT_CLICKED) return;
  // Steps 2, 3, 4, 5 and then back to 2.
  ui_Draw_para.width = ui_Draw_para.width >= kMaxWidth ? kMinWidth : ui_Draw_para.width + 1;
  lv_obj_t *label = lv_obj_get_child(static_cast<lv_obj_t *>(lv_event_get_target(e)), 0);
  if (label) lv_label_set_text_fmt(label, "W: %d", static_cast<int>(ui_Draw_para.width));
}

void ui_DrawPage_init(void) {
  lv_obj_t *screen = ui_page_create_screen();
  ui_Draw_para.color_index = 0;
  ui_Draw_para.color = pen_colour(0);
  ui_Draw_para.width = kMinWidth;
  forget_last_point();

  canvas = lv_canvas_create(screen);
  // The canvas draws straight into this buffer, which therefore has to outlive it; it is static
  // and takes 320 x 240 x 2 = 153600 bytes.
  lv_canvas_set_buffer(canvas, buf_raw, kCanvasW, kCanvasH, LV_COLOR_FORMAT_RGB565);
  lv_obj_center(canvas);
  _ui_Draw_clear();
  // A stroke stays the screen's press wherever the finger goes: without the
  // lock the press would pass to a button it slides on to, and ending there
  // would click it (Clear wiping the drawing, Back leaving it).
  lv_obj_add_flag(screen, LV_OBJ_FLAG_PRESS_LOCK);
  lv_obj_add_event_cb(screen, ui_canvas_event, LV_EVENT_ALL, nullptr);

  make_button(screen, LV_ALIGN_TOP_RIGHT, -5, 10, 75, "Clear", ui_event_clear_btn);
  make_button(screen, LV_ALIGN_TOP_LEFT, 5, 10, 75, "Back", ui_event_back_btn);
  lv_obj_t *colour = make_button(screen, LV_ALIGN_TOP_MID, -35, 10, 60, "Color", ui_event_color_btn);
  lv_obj_set_style_bg_color(colour, ui_Draw_para.color, 0);
  lv_obj_t *width = make_button(screen, LV_ALIGN_TOP_MID, 35, 10, 60, "", ui_event_width_btn);
  lv_obj_set_style_bg_color(width, lv_palette_main(LV_PALETTE_CYAN), 0);
  lv_label_set_text_fmt(lv_obj_get_child(width, 0), "W: %d", static_cast<int>(ui_Draw_para.width));

  ui_page_load_screen(screen);
}

void ui_DrawPage_deinit(void) { canvas = nullptr; }
