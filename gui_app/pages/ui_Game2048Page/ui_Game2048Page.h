// The 2048 page: the board, played by swiping, the score, and the Restart and
// Back buttons, which act on a long press.
#pragma once

#include "lvgl.h"

extern lv_obj_t *ui_Game2048Page;
extern lv_obj_t *ui_Game2048BtnM;
extern lv_obj_t *ui_Game2048ScLabel;

// Builds the page's screen and loads it (a new game at every visit);
// tears down what the screen does not own.
void ui_Game2048Page_init(void);
void ui_Game2048Page_deinit(void);

void ui_event_Game2048Page(lv_event_t *e);  // the swipes
void ui_event_Game2048BtnM(lv_event_t *e);  // the tiles' colours
void ui_event_new_game_btn(lv_event_t *e);
void ui_event_return_btn(lv_event_t *e);
