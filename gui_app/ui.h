// Start-up of the desktop: the parameter record, GPIO lines, theme, page
// manager and page table, the main timer and the message box.
#pragma once

#include <cstdint>

#include "gpio_manager.h"
#include "lv_lib_animation.h"
#include "lv_lib_pm.h"
#include "lvgl.h"
#include "sys_env.h"
#include "sys_manager.h"

#define UI_APP_COUNT 11
#define UI_LED_LINE 4

extern ui_system_para_t ui_system_para;
extern lv_lib_pm_t page_manager;
extern lv_lib_pm_page_t ui_apps[UI_APP_COUNT];
extern const char *sys_config_path;
extern const char *city_adcode_path;
extern lv_obj_t *current_mbox;
extern uint8_t mbox_exist;

// Brings up the desktop; returns the main timer.
lv_timer_t *ui_init(void);
void _sys_para_init(void);
void _gpios_init(void);
void _maintimer_cb(lv_timer_t *timer);
// Shows a modal message box ("Error" for failures, "Note" for
// confirmations); a new box replaces the one shown before.
void ui_msgbox_info(const char *title, const char *text);
