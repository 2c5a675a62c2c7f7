// Build and tear-down functions of the desktop's top-level pages.
#pragma once

#include "lvgl.h"

void ui_HomePage_init(void);
void ui_HomePage_deinit(void);
void ui_SettingPage_init(void);
void ui_SettingPage_deinit(void);
void ui_WeatherPage_init(void);
void ui_WeatherPage_deinit(void);
void ui_CalendarPage_init(void);
void ui_CalendarPage_deinit(void);
void ui_GameMuyuPage_init(void);
void ui_GameMuyuPage_deinit(void);
void ui_Game2048Page_init(void);
void ui_Game2048Page_deinit(void);
void ui_ChatBotPage_init(void);
void ui_ChatBotPage_deinit(void);
void ui_YOLOPage_init(void);
void ui_YOLOPage_deinit(void);
void ui_GameMemoryPage_init(void);
void ui_GameMemoryPage_deinit(void);
void ui_DrawPage_init(void);
void ui_DrawPage_deinit(void);
void ui_CalculatorPage_init(void);
void ui_CalculatorPage_deinit(void);

// Builds a screen that shows only `title` and loads it with the page
// transition (move right, 100 ms, the previous screen deleted). Returns the
// new screen.
lv_obj_t *ui_page_simple_screen(const char *title);
