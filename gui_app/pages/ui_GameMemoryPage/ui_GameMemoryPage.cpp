/*
 * Runs the memory game page by linking an LVGL button matrix to the game state in Game_Mem. A
 * touch becomes a Game_Mem_Touch call, and its result decides whether two cards vanish and whether
 * the matrix is redrawn. During the redraw the draw-task handler reads Game_Mem.face to colour
 * each card. The deal has to be made before its map is given to the matrix, both on page entry and
 * on replay.
 */
#include "ui_GameMemoryPage.h"

#include "app_GameMemoryPage.h"
#include "ui_page_common.h"

lv_obj_t *ui_GameMem_Page;
lv_obj_t *ui_GameMem_BtnM;
lv_obj_t *ui_new_game_btn;

namespace {

constexpr uint32_t kCardColour = 0xB07010;

void draw_card(lv_event_t *e) {
  lv_draw_task_t *task = lv_event_get_draw_task(e);
  lv_draw_dsc_base_t *base = static_cast<lv_draw_dsc_base_t *>(lv_draw_task_get_draw_dsc(task));
  // Drops tasks for the matrix background and keeps id1, the button index, inside the face array.
  if (!base || base->part != LV_PART_ITEMS || base->id1 >= GAME_MEM_CELLS) return;
  if (lv_draw_fill_dsc_t *fill = lv_draw_task_get_fill_dsc(task)) fill->color = lv_color_hex(kCardColour);
  // A face-down card is a plain brown face; a face-up one shows its number.
  if (lv_draw_label_dsc_t *label = lv_draw_task_get_label_dsc(task)) {
    label->color = lv_color_white();
    // The face value is itself the opacity of the number, so 0 leaves just the card colour.
    label->opa = Game_Mem.face[base->id1];
  }
}

void touch_card(lv_obj_t *matrix) {
  uint32_t a = lv_buttonmatrix_get_selected_button(matrix);
  // With no button selected LVGL returns 0xFFFF, which ends here; the cast to uint8_t below would
  // turn it into 255.
  if (a >= GAME_MEM_CELLS) return;
  uint8_t other = GAME_MEM_NONE;
  game_mem_touch_t result = Game_Mem_Touch(&Game_Mem, static_cast<uint8_t>(a), &other);
  if (result == GAME_MEM_MATCHED) {
    // Hidden buttons keep their place in the grid, so the remaining cards do not move.
    lv_buttonmatrix_set_button_ctrl(matrix, a, LV_BUTTONMATRIX_CTRL_HIDDEN);
    lv_buttonmatrix_set_button_ctrl(matrix, other, LV_BUTTONMATRIX_CTRL_HIDDEN);
    if (Game_Mem_Finish(&Game_Mem)) lv_obj_remove_flag(ui_new_game_btn, LV_OBJ_FLAG_HIDDEN);
  }
  // The faces live outside the widget, so LVGL has to be told that the look changed.
  if (result != GAME_MEM_UNCHANGED) lv_obj_invalidate(matrix);
}

}  // namespace

void ui_event_GameMemBtnM_handler(lv_event_t *e) {
  lv_event_code_t code = lv_event_get_code(e);
  if (code == LV_EVENT_DRAW_TASK_ADDED)
    draw_card(e);
  else if (code == LV_EVENT_VALUE_CHANGED)
    touch_card(lv_event_get_current_target_obj(e));
}

void ui_event_NewGameBtn_handler(lv_event_t *e) {
  if (lv_event_get_code(e) != LV_EVENT_CLICKED) return;
  Game_Mem_Init(&Game_Mem);
  lv_buttonmatrix_set_map(ui_GameMem_BtnM, Game_Mem.map);
  lv_buttonmatrix_clear_button_ctrl_all(ui_GameMem_BtnM, LV_BUTTONMATRIX_CTRL_HIDDEN);
  lv_obj_add_flag(ui_new_game_btn, LV_OBJ_FLAG_HIDDEN);
}

void ui_GameMemoryPage_init(void) {
  Game_Mem_Init(&Game_Mem);
  ui_GameMem_Page = ui_page_create_screen();

  ui_GameMem_BtnM = lv_buttonmatrix_create(ui_GameMem_Page);
  lv_buttonmatrix_set_map(ui_GameMem_BtnM, Game_Mem.map);
  lv_buttonmatrix_set_one_checked(ui_GameMem_BtnM, true);
  lv_obj_set_style_border_width(ui_GameMem_BtnM, 0, 0);
  lv_obj_set_style_bg_opa(ui_GameMem_BtnM, LV_OPA_TRANSP, 0);
  lv_obj_set_size(ui_GameMem_BtnM, 240, 240);
  lv_obj_center(ui_GameMem_BtnM);
  // Without this flag LVGL sends no LV_EVENT_DRAW_TASK_ADDED and draw_card never runs.
  lv_obj_add_flag(ui_GameMem_BtnM, LV_OBJ_FLAG_SEND_DRAW_TASK_EVENTS);

  ui_new_game_btn = lv_button_create(ui_GameMem_Page);
  lv_obj_set_size(ui_new_game_btn, 90, 45);
  lv_obj_center(ui_new_game_btn);
  lv_obj_t *label = lv_label_create(ui_new_game_btn);
  lv_label_set_text(label, "Replay");
  lv_obj_set_style_text_font(label, &lv_font_montserrat_22, 0);
  lv_obj_center(label);
  lv_obj_add_flag(ui_new_game_btn, LV_OBJ_FLAG_HIDDEN);

  lv_obj_add_event_cb(ui_GameMem_BtnM, ui_event_GameMemBtnM_handler, LV_EVENT_ALL, nullptr);
  lv_obj_add_event_cb(ui_new_game_btn, ui_event_NewGameBtn_handler, LV_EVENT_ALL, nullptr);
  lv_obj_add_event_cb(ui_GameMem_Page, ui_page_swipe_back_cb, LV_EVENT_GESTURE, nullptr);
  ui_page_load_screen(ui_GameMem_Page);
}

void ui_GameMemoryPage_deinit(void) {}
