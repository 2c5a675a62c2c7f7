// The memory game page: 16 cards on a button matrix, and a "Replay" button
// once every pair is found.
#pragma once

#include "lvgl.h"

extern lv_obj_t *ui_GameMem_Page;
extern lv_obj_t *ui_GameMem_BtnM;
extern lv_obj_t *ui_new_game_btn;

// Builds the page's screen with a new deal and loads it; tears down what the
// screen does not own.
void ui_GameMemoryPage_init(void);
void ui_GameMemoryPage_deinit(void);

void ui_event_GameMemBtnM_handler(lv_event_t *e);  // card touches and the cards' look
void ui_event_NewGameBtn_handler(lv_event_t *e);   // "Replay"
