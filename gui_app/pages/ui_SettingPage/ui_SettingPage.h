// The settings: a root menu whose rows open sub-menus (common settings,
// time, location, information), each sub-menu a page of its own that the
// page manager registers on the first opening of the root menu. Leaving the
// root menu saves the parameter file; sub-menus go back without saving.
#pragma once

#include "lv_lib_pm.h"
#include "lvgl.h"

#define UI_SUB_MENU_COUNT 9

extern lv_lib_pm_page_t ui_sub_menu_apps[UI_SUB_MENU_COUNT];
extern lv_obj_t *ui_SettingRootMenu;
extern lv_obj_t *ui_LabelLocationName;
extern lv_obj_t *ui_LabelLocationName2;

// The root menu.
void ui_SettingPage_init(void);
void ui_SettingPage_deinit(void);
// Registers the sub-menus with the page manager; a failure is logged.
void _ui_sub_menus_creat(void);

// The sub-menus (their tear-downs have nothing to do).
void ui_CommonMenu_init(void);
void ui_CommonMenu_deinit(void);
void ui_TimeDateMenu_init(void);
void ui_TimeDateMenu_deinit(void);
void ui_LocationMenu_init(void);
void ui_LocationMenu_deinit(void);
void ui_AboutMenu_init(void);
void ui_AboutMenu_deinit(void);
void ui_TimeSetMenu_init(void);
void ui_TimeSetMenu_deinit(void);
void ui_DateSetMenu_init(void);
void ui_DateSetMenu_deinit(void);
void ui_AdcodeSetMenu_init(void);
void ui_AdcodeSetMenu_deinit(void);
void ui_SoftWareInfoMenu_init(void);
void ui_SoftWareInfoMenu_deinit(void);
void ui_LegalInfoMenu_init(void);
void ui_LegalInfoMenu_deinit(void);

// Back buttons: back to the previous page; the root menu's saves the
// parameter file first.
void back_event_handler(lv_event_t *e);
// Rows: open the page named by the user data (none for a row without one).
void sub_menu_click_cb(lv_event_t *e);
void light_slider_event_cb(lv_event_t *e);
void sound_slider_event_cb(lv_event_t *e);
// The switches: user data is the group they hide while they are on.
void AutoTime_event_cb(lv_event_t *e);
void IPlocatiing_event_cb(lv_event_t *e);
// The "Set" buttons: user data is the group holding the rollers.
void time_set_confirm_cb(lv_event_t *e);
void date_set_confirm_cb(lv_event_t *e);
void adcode_set_confirm_cb(lv_event_t *e);
