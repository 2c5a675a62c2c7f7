/*
 * Builds the calculator screen and links its keypad and backspace button to the expression buffer.
 * Each accepted key goes into the buffer and onto the display together, so that backspace can
 * remove one from both. The equals key evaluates the buffer, appends the result, empties the
 * buffer and locks the keypad. From then on the empty buffer tells the backspace handler to wipe
 * the display and unlock the keypad.
 */
#include "ui_CalculatorPage.h"

#include "app_CalculatorPage.h"
#include "ui_assets.h"
#include "ui_page_common.h"

// Global because the backspace handler has to unlock the keypad, while its user data already
// carries the display.
lv_obj_t *ui_CompageBtnM;

namespace {

// Line feeds only start a new row and take no key index, so the keys count 0 to 15 in reading
// order; the empty string ends the map. LVGL keeps the pointer, so the array must outlive the
// keypad.
const char *const ui_ComPageBtnmap[] = {"1", "2", "3", "+", "\n", "4", "5", "6", "-",  "\n",
                                        "7", "8", "9", "×", "\n", ".", "0", "=", "÷", ""};
// What each key stores in the expression buffer.
const char kKeyChar[16] = {'1', '2', '3', '+', '4', '5', '6', '-', '7', '8', '9', '*', '.', '0', '=', '/'};
// Index of "=" in kKeyChar; it must move along with the key map.
constexpr uint32_t kEqualsKey = 14;

// The indices of plus, minus, times, equals and divide, tied to the order of the map.
bool is_operator_key(uint32_t k) { return k == 3 || k == 7 || k == 11 || k == 14 || k == 15; }

// Runs for each draw task of the keypad. Only key backgrounds have a fill descriptor, so label
// tasks leave at the null check; id1 is the key's index.
void draw_key(lv_event_t *e) {
  lv_draw_task_t *task = lv_event_get_draw_task(e);
  lv_draw_dsc_base_t *base = static_cast<lv_draw_dsc_base_t *>(lv_draw_task_get_draw_dsc(task));
  if (!base || base->part != LV_PART_ITEMS || !is_operator_key(base->id1)) return;
  lv_draw_fill_dsc_t *fill = lv_draw_task_get_fill_dsc(task);
  if (!fill) return;
  lv_obj_t *keypad = lv_event_get_current_target_obj(e);
  fill->radius = LV_RADIUS_CIRCLE;
  fill->color = lv_buttonmatrix_get_selected_button(keypad) == base->id1 ? lv_palette_darken(LV_PALETTE_BLUE, 3)
                                                                           : lv_palette_main(LV_PALETTE_BLUE);
}

void press_key(lv_obj_t *keypad, lv_obj_t *display) {
  uint32_t k = lv_buttonmatrix_get_selected_button(keypad);
  const char *text = lv_buttonmatrix_get_button_text(keypad, k);
  // With no key selected LVGL returns no text; the bound keeps the index inside the 16 entries of
  // kKeyChar.
  if (!text || k >= sizeof(kKeyChar)) return;
  if (k != kEqualsKey) {
    // The display shows exactly what the buffer holds.
    if (strput(&CalStr, kKeyChar[k]) == 0) lv_textarea_add_text(display, text);
    return;
  }
  // With ten keys typed the buffer is full and these two are not stored, which does no harm: the
  // evaluator skips both characters.
  strput(&CalStr, '=');
  strput(&CalStr, '\n');
  lv_textarea_add_text(display, "=\n");
  if (StrCalculate(&CalStr, &NumStack, &SymStack) != 0) {
    lv_textarea_add_text(display, "erro");
  } else {
    char result[CAL_RESULT_TEXT_SIZE];
    // After a success exactly one number is left on the stack, the result.
    CalResultText(NumStack.num[NumStack.count - 1], result, sizeof(result));
    lv_textarea_add_text(display, result);
  }
  // Emptying the buffer also marks the display as showing a result, which is what the backspace
  // handler tests.
  strclear(&CalStr);
  lv_obj_remove_flag(keypad, LV_OBJ_FLAG_CLICKABLE);  // locked until backspace clears the display
}

}  // namespace

void ui_CompageBtnM_event_cb(lv_event_t *e) {
  lv_event_code_t code = lv_event_get_code(e);
  if (code == LV_EVENT_DRAW_TASK_ADDED) {
    draw_key(e);
  } else if (code == LV_EVENT_VALUE_CHANGED) {
    press_key(lv_event_get_current_target_obj(e),
              static_cast<lv_obj_t *>(lv_event_get_user_data(e)));
  }
}

void ui_CompageBackBtn_event_cb(lv_event_t *e) {
  lv_event_code_t code = lv_event_get_code(e);
  lv_obj_t *display = static_cast<lv_obj_t *>(lv_event_get_user_data(e));
  if (code == LV_EVENT_CLICKED) {
    if (strstack_isEmpty(&CalStr)) {
      lv_textarea_set_text(display, "");
      lv_obj_add_flag(ui_CompageBtnM, LV_OBJ_FLAG_CLICKABLE);
    } else {
      // LVGL deletes a whole character, so a multi-byte "×" leaves the display as one key, just as
      // its single "*" leaves the buffer.
      lv_textarea_delete_char(display);
      strdel(&CalStr);
    }
  } else if (code == LV_EVENT_LONG_PRESSED) {
    // The click that follows the release unlocks the keypad.
    if (!strstack_isEmpty(&CalStr)) {
      strclear(&CalStr);
      lv_textarea_set_text(display, "");
    }
  }
}

void ui_CalculatorPage_init(void) {
  // These globals outlive the screen, so an expression left from an earlier visit would otherwise
  // stay in the buffer while the new display is empty.
  strclear(&CalStr);
  NumStackClear(&NumStack);
  SymStackClear(&SymStack);

  lv_obj_t *screen = ui_page_create_screen();
  lv_obj_add_event_cb(screen, ui_page_swipe_back_cb, LV_EVENT_GESTURE, nullptr);

  ui_CompageBtnM = lv_buttonmatrix_create(screen);
  lv_buttonmatrix_set_map(ui_CompageBtnM, ui_ComPageBtnmap);
  lv_obj_set_style_text_font(ui_CompageBtnM, &ui_font_heiti24, 0);
  lv_buttonmatrix_set_one_checked(ui_CompageBtnM, true);
  // Holding a key down types it only once.
  lv_buttonmatrix_set_button_ctrl_all(ui_CompageBtnM, LV_BUTTONMATRIX_CTRL_NO_REPEAT);
  lv_obj_remove_flag(ui_CompageBtnM, LV_OBJ_FLAG_CLICK_FOCUSABLE);
  lv_obj_set_style_border_width(ui_CompageBtnM, 0, 0);
  lv_obj_set_style_bg_opa(ui_CompageBtnM, LV_OPA_TRANSP, 0);
  lv_obj_set_size(ui_CompageBtnM, 240, 240);
  lv_obj_align(ui_CompageBtnM, LV_ALIGN_LEFT_MID, 0, 0);
  // Without this flag LVGL sends no draw task events and the operator keys keep their default
  // look.
  lv_obj_add_flag(ui_CompageBtnM, LV_OBJ_FLAG_SEND_DRAW_TASK_EVENTS);

  // The display holds the expression (at most CAL_STR_SIZE keys), "=" with a
  // line feed and the whole result, so it is given no length of its own.
  lv_obj_t *display = lv_textarea_create(screen);
  lv_obj_add_state(display, LV_STATE_FOCUSED);  // the cursor shows
  lv_obj_set_style_radius(display, 0, 0);
  lv_obj_set_style_border_width(display, 0, 0);
  lv_obj_set_style_bg_color(display, lv_color_white(), 0);
  lv_obj_set_style_bg_opa(display, LV_OPA_TRANSP, 0);
  lv_obj_set_size(display, 100, 240);
  lv_obj_align(display, LV_ALIGN_TOP_RIGHT, 0, 0);
  // A touch cannot move the cursor, so typing and deleting stay at the end of the text, in step
  // with the buffer.
  lv_obj_remove_flag(display, LV_OBJ_FLAG_CLICKABLE);
  lv_obj_set_style_text_font(display, &ui_font_heiti24, 0);
  lv_obj_set_style_text_align(display, LV_TEXT_ALIGN_RIGHT, 0);
  // Registered only now because the display, its user data, has to exist first.
  lv_obj_add_event_cb(ui_CompageBtnM, ui_CompageBtnM_event_cb, LV_EVENT_ALL, display);

  lv_obj_t *back = lv_button_create(screen);
  lv_obj_set_size(back, 50, 50);
  // Half of the 50-pixel side, which makes the button a circle.
  lv_obj_set_style_radius(back, 25, 0);
  lv_obj_set_style_bg_color(back, lv_color_hex(0x808080), 0);
  lv_obj_set_style_bg_opa(back, LV_OPA_COVER, 0);
  lv_obj_align(back, LV_ALIGN_BOTTOM_RIGHT, -16, -12);
  lv_obj_t *symbol = lv_label_create(back);
  lv_label_set_text(symbol, LV_SYMBOL_BACKSPACE);
  lv_obj_set_style_text_font(symbol, &lv_font_montserrat_24, 0);
  lv_obj_center(symbol);
  lv_obj_add_event_cb(back, ui_CompageBackBtn_event_cb, LV_EVENT_ALL, display);

  ui_page_load_screen(screen);
}

void ui_CalculatorPage_deinit(void) {}
