/*
 * Connects the 2048 rules to the screen. A swipe changes the board, then a new tile, the map and
 * the score follow, in that order. The button matrix draws the map, and a draw event colours each
 * cell from the board while it is being drawn. The game lives in the global Game_2048, because the
 * matrix keeps a pointer to its map instead of a copy.
 */
#include "ui_Game2048Page.h"

#include "app_Game2048Page.h"
#include "ui.h"
#include "ui_page_common.h"

lv_obj_t *ui_Game2048Page;
lv_obj_t *ui_Game2048BtnM;
lv_obj_t *ui_Game2048ScLabel;

namespace {

void show_score(void) { lv_label_set_text_fmt(ui_Game2048ScLabel, "Sc: %4d", Game_2048.score); }

// The score is left to the caller, since the build starts a game before the score label exists.
void new_game(void) {
  Game_2048_init(&Game_2048);
  lv_buttonmatrix_set_map(ui_Game2048BtnM, Game_2048.map);
}

void side_button(const char *text, int32_t y, lv_event_cb_t cb) {
  lv_obj_t *button = lv_button_create(ui_Game2048Page);
  lv_obj_set_size(button, 85, 35);
  lv_obj_align(button, LV_ALIGN_RIGHT_MID, -5, y);
  lv_obj_t *label = lv_label_create(button);
  lv_label_set_text(label, text);
  lv_obj_set_style_text_font(label, &lv_font_montserrat_20, 0);
  lv_obj_center(label);
  lv_obj_add_event_cb(button, cb, LV_EVENT_LONG_PRESSED, nullptr);
}

}  // namespace

void ui_event_Game2048Page(lv_event_t *e) {
  if (lv_event_get_code(e) != LV_EVENT_GESTURE) return;
  lv_dir_t dir = ui_page_gesture_dir(e);
  // The game ends as soon as the board is full, even when neighbours could merge.
  Game_2048.over = game_over(Game_2048.board);
  // The board is tested before the move, so the swipe that fills the last cell still counts and
  // the next one is ignored.
  if (Game_2048.over) return;
  uint8_t changed = 0;
  switch (dir) {
    case LV_DIR_LEFT: changed = move_left(&Game_2048.score, Game_2048.board); break;
    case LV_DIR_RIGHT: changed = move_right(&Game_2048.score, Game_2048.board); break;
    case LV_DIR_TOP: changed = move_up(&Game_2048.score, Game_2048.board); break;
    case LV_DIR_BOTTOM: changed = move_down(&Game_2048.score, Game_2048.board); break;
    default: break;
  }
  // A swipe that moves nothing adds no tile, so pushing against a wall does not fill the board.
  if (!changed) return;
  addRandom(Game_2048.board);
  update_btnm_map(&Game_2048);
  // Setting the same map again makes the matrix lay out and redraw its changed texts.
  lv_buttonmatrix_set_map(ui_Game2048BtnM, Game_2048.map);
  show_score();
}

void ui_event_Game2048BtnM(lv_event_t *e) {
  if (lv_event_get_code(e) != LV_EVENT_DRAW_TASK_ADDED) return;
  lv_draw_task_t *task = lv_event_get_draw_task(e);
  lv_draw_dsc_base_t *base = static_cast<lv_draw_dsc_base_t *>(lv_draw_task_get_draw_dsc(task));
  // For the items part, id1 is the button's index without the row breaks, so it matches the board
  // index directly. The matrix's own background is another part and is skipped.
  if (!base || base->part != LV_PART_ITEMS || base->id1 >= GAME_2048_CELLS) return;
  uint32_t value = tile_value(Game_2048.board[base->id1]);
  if (value == 0) value = 1;
  // A cell is drawn by several tasks; the getters return null for a task of another type, so the
  // background and the text are each coloured in their own task.
  if (lv_draw_fill_dsc_t *fill = lv_draw_task_get_fill_dsc(task)) fill->color = lv_color_hex(get_num_color(value));
  if (lv_draw_label_dsc_t *label = lv_draw_task_get_label_dsc(task))
    label->color = lv_color_hex(get_num_text_color(value));
}

void ui_event_new_game_btn(lv_event_t *e) {
  if (lv_event_get_code(e) != LV_EVENT_LONG_PRESSED) return;
  new_game();
  show_score();
}

void ui_event_return_btn(lv_event_t *e) {
  if (lv_event_get_code(e) != LV_EVENT_LONG_PRESSED) return;
  // The finger is still down: its release must not click what the previous
  // page has under it (the home page's 2048 icon lies under this button).
  lv_indev_wait_release(lv_indev_active());
  lv_lib_pm_OpenPrePage(&page_manager);
}

void ui_Game2048Page_init(void) {
  ui_Game2048Page = ui_page_create_screen();

  ui_Game2048BtnM = lv_buttonmatrix_create(ui_Game2048Page);
  lv_obj_add_event_cb(ui_Game2048BtnM, ui_event_Game2048BtnM, LV_EVENT_ALL, nullptr);
  // LVGL sends the draw task events that colour the tiles only to objects with this flag.
  lv_obj_add_flag(ui_Game2048BtnM, LV_OBJ_FLAG_SEND_DRAW_TASK_EVENTS);
  // The matrix must exist by now, because this hands it the map.
  new_game();
  lv_obj_set_style_text_font(ui_Game2048BtnM, &lv_font_montserrat_20, 0);
  lv_buttonmatrix_set_one_checked(ui_Game2048BtnM, true);
  lv_obj_remove_flag(ui_Game2048BtnM, LV_OBJ_FLAG_CLICKABLE);  // presses and swipes go to the screen
  lv_obj_set_style_border_width(ui_Game2048BtnM, 0, 0);
  lv_obj_set_style_bg_opa(ui_Game2048BtnM, LV_OPA_TRANSP, 0);
  lv_obj_set_size(ui_Game2048BtnM, 240, 240);
  lv_obj_align(ui_Game2048BtnM, LV_ALIGN_BOTTOM_MID, -40, 0);

  side_button("Restart", -50, ui_event_new_game_btn);
  side_button("Back", 50, ui_event_return_btn);

  ui_Game2048ScLabel = lv_label_create(ui_Game2048Page);
  lv_obj_align(ui_Game2048ScLabel, LV_ALIGN_RIGHT_MID, -6, 0);
  lv_obj_set_style_text_font(ui_Game2048ScLabel, &lv_font_montserrat_20, 0);
  show_score();

  lv_obj_add_event_cb(ui_Game2048Page, ui_event_Game2048Page, LV_EVENT_ALL, nullptr);
  ui_page_load_screen(ui_Game2048Page);
}

// The page creates nothing outside its screen, such as a timer, so there is nothing to delete.
void ui_Game2048Page_deinit(void) {}
