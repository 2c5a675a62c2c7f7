#include "ui_SettingPage.h"

#include "ui.h"
#include "ui_SettingFrame.h"
#include "ui_page_common.h"

lv_lib_pm_page_t ui_sub_menu_apps[UI_SUB_MENU_COUNT] = {
    {const_cast<char *>("CommonSetMenu"), ui_CommonMenu_init, ui_CommonMenu_deinit, nullptr},
    {const_cast<char *>("TimeDateMenu"), ui_TimeDateMenu_init, ui_TimeDateMenu_deinit, nullptr},
    {const_cast<char *>("LocationMenu"), ui_LocationMenu_init, ui_LocationMenu_deinit, nullptr},
    {const_cast<char *>("AboutMenu"), ui_AboutMenu_init, ui_AboutMenu_deinit, nullptr},
    {const_cast<char *>("TimeSetMenu"), ui_TimeSetMenu_init, ui_TimeSetMenu_deinit, nullptr},
    {const_cast<char *>("DateSetMenu"), ui_DateSetMenu_init, ui_DateSetMenu_deinit, nullptr},
    {const_cast<char *>("AdcodeSetMenu"), ui_AdcodeSetMenu_init, ui_AdcodeSetMenu_deinit, nullptr},
    {const_cast<char *>("SoftwareInfoMenu"), ui_SoftWareInfoMenu_init, ui_SoftWareInfoMenu_deinit, nullptr},
    {const_cast<char *>("LegalInfoMenu"), ui_LegalInfoMenu_init, ui_LegalInfoMenu_deinit, nullptr},
};

lv_obj_t *ui_SettingRootMenu = nullptr;

namespace {

// The sub-menus are registered once per page manager: the page manager
// itself knows whether they are.
bool sub_menus_registered(void) { return _getPage(&page_manager, ui_sub_menu_apps[0].name) != nullptr; }

}  // namespace

void _ui_sub_menus_creat(void) {
  for (auto &menu : ui_sub_menu_apps) {
    if (!lv_lib_pm_CreatePage(&page_manager, menu.name, menu.init, menu.deinit, nullptr))
      LV_LOG_ERROR("Sub menu '%s' could not be registered.", menu.name);
  }
}

void ui_SettingPage_init(void) {
  if (!sub_menus_registered()) {
    _ui_sub_menus_creat();
    LV_LOG_USER("SettingPage sub menus created.");
  }
  ui_setting_frame_t frame = ui_setting_frame_create(true);
  ui_SettingRootMenu = frame.screen;

  lv_obj_t *group = ui_setting_group_create(frame.list, 300, 120, 0, -10);
  ui_setting_row_create(group, -15, "\uE60F", "Common", "CommonSetMenu");
  ui_setting_row_create(group, 25, "\uE6CA", "Time", "TimeDateMenu");
  ui_setting_row_create(group, 65, "\uE679", "Location", "LocationMenu");

  lv_obj_align(ui_setting_label_create(frame.list, "Others"), LV_ALIGN_CENTER, -105, 45);

  group = ui_setting_group_create(frame.list, 300, 80, 0, 150);
  ui_setting_row_create(group, -15, "\uE691", "About", "AboutMenu");
  ui_setting_row_create(group, 25, "\uEC7E", "Menu Mode", nullptr);

  ui_page_load_screen(frame.screen);
}

void ui_SettingPage_deinit(void) {}

void back_event_handler(lv_event_t *e) {
  if (ui_setting_back_saves(e)) {
    LV_LOG_USER("Save system parameters.");
    if (sys_save_system_parameters(sys_config_path, &ui_system_para) != 0)
      LV_LOG_ERROR("System parameters could not be saved to %s.", sys_config_path);
  }
  lv_lib_pm_OpenPrePage(&page_manager);
}

void sub_menu_click_cb(lv_event_t *e) {
  auto *name = static_cast<const char *>(lv_event_get_user_data(e));
  if (name) lv_lib_pm_OpenPage(&page_manager, nullptr, name);
}
