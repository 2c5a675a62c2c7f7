/*
 * Brings up the desktop and holds the state its pages share: the parameter record, the page
 * manager and the message box handle. ui_init loads the record, sets clock and location from it or
 * from the network, prepares the GPIO lines, registers the pages of ui_apps and opens the home
 * page. The timer it returns then toggles the LED every second and, every 300 ticks, refreshes the
 * network flag and the clock and writes the record back. ui_msgbox_info keeps one box at a time
 * through current_mbox and mbox_exist.
 */
#include "ui.h"

#include "ui_HomePage/ui_HomePage.h"
#include "ui_SettingPage/ui_SettingPage.h"
#include "ui_WeatherPage/ui_WeatherPage.h"
#include "ui_CalendarPage/ui_CalendarPage.h"
#include "ui_GameMuyuPage/ui_GameMuyuPage.h"
#include "ui_Game2048Page/ui_Game2048Page.h"
#include "ui_ChatBotPage/ui_ChatBotPage.h"
#include "ui_YOLOPage/ui_YOLOPage.h"
#include "ui_GameMemoryPage/ui_GameMemoryPage.h"
#include "ui_DrawPage/ui_DrawPage.h"
#include "ui_CalculatorPage/ui_CalculatorPage.h"

ui_system_para_t ui_system_para;
lv_lib_pm_t page_manager;
const char *sys_config_path = "./system_para.conf";
const char *city_adcode_path = "./gaode_adcode.json";
lv_obj_t *current_mbox = nullptr;
uint8_t mbox_exist = 0;

lv_lib_pm_page_t ui_apps[UI_APP_COUNT] = {
    {const_cast<char *>("HomePage"), ui_HomePage_init, ui_HomePage_deinit, nullptr},
    {const_cast<char *>("SettingPage"), ui_SettingPage_init, ui_SettingPage_deinit, nullptr},
    {const_cast<char *>("WeatherPage"), ui_WeatherPage_init, ui_WeatherPage_deinit, nullptr},
    {const_cast<char *>("CalendarPage"), ui_CalendarPage_init, ui_CalendarPage_deinit, nullptr},
    {const_cast<char *>("GameMuyuPage"), ui_GameMuyuPage_init, ui_GameMuyuPage_deinit, nullptr},
    {const_cast<char *>("Game2048Page"), ui_Game2048Page_init, ui_Game2048Page_deinit, nullptr},
    {const_cast<char *>("ChatBotPage"), ui_ChatBotPage_init, ui_ChatBotPage_deinit, nullptr},
    {const_cast<char *>("YOLOPage"), ui_YOLOPage_init, ui_YOLOPage_deinit, nullptr},
    {const_cast<char *>("GameMemoryPage"), ui_GameMemoryPage_init, ui_GameMemoryPage_deinit, nullptr},
    {const_cast<char *>("DrawPage"), ui_DrawPage_init, ui_DrawPage_deinit, nullptr},
    {const_cast<char *>("CalculatorPage"), ui_CalculatorPage_init, ui_CalculatorPage_deinit, nullptr},
};

namespace {

const int kGpioLines[] = {4, 32, 33, 35, 36};

// Sets the clock from the stored date and time, second 0.
void set_clock_from_record(void) {
  sys_set_time(ui_system_para.year, ui_system_para.month, ui_system_para.day,
               static_cast<int>(ui_system_para.hour), static_cast<int>(ui_system_para.minute), 0);
}

// Queries NTP into the record and sets the clock from it; true on success.
bool ntp_into_record(void) {
  // Locals take the answer, so a failed query leaves the record as it was. No seconds are asked
  // for, since the record has no field for them.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  if (sys_get_time_from_ntp(sys_ntp_server(), &year, &month, &day, &hour, &minute, nullptr) != 0) {
    LV_LOG_WARN("Get time from NTP failed, use system time.");
    return false;
  }
  ui_system_para.year = year;
  ui_system_para.month = month;
  ui_system_para.day = day;
  ui_system_para.hour = static_cast<uint32_t>(hour);
  ui_system_para.minute = static_cast<uint32_t>(minute);
  set_clock_from_record();
  LV_LOG_USER("Auto NTP time year: %d, month: %d, day: %d, hour: %d, minute: %d", ui_system_para.year,
              ui_system_para.month, ui_system_para.day, static_cast<int>(ui_system_para.hour),
              static_cast<int>(ui_system_para.minute));
  return true;
}

// Clears the flag handed over as user data, so that the next ui_msgbox_info does not close a box
// that its close button already removed.
void mbox_close_cb(lv_event_t *e) {
  auto *flag = static_cast<uint8_t *>(lv_event_get_user_data(e));
  if (flag) *flag = 0;
}

}  // namespace

void _sys_para_init(void) {
  if (sys_load_system_parameters(sys_config_path, &ui_system_para) != 0) {
    LV_LOG_WARN("Load system parameters failed, create a new config file.");
    sys_set_default_parameters(&ui_system_para);
    sys_save_system_parameters(sys_config_path, &ui_system_para);
  }
  ui_system_para.wifi_connected = static_cast<uint8_t>(sys_get_wifi_status());

  if (!ui_system_para.auto_time) {
    set_clock_from_record();
    LV_LOG_USER("Manual time year: %d, month: %d, day: %d, hour: %d, minute: %d", ui_system_para.year,
                ui_system_para.month, ui_system_para.day, static_cast<int>(ui_system_para.hour),
                static_cast<int>(ui_system_para.minute));
  } else {
    ntp_into_record();
  }

  if (ui_system_para.auto_location) {
    // Success ends the function here, because city and area code then come from the service; the
    // lookup below serves the manual setting and the failed query.
    if (sys_get_auto_location_by_ip(&ui_system_para.location, ui_system_para.gaode_api_key) == 0) {
      LV_LOG_USER("Auto location city: %s, adcode: %s", ui_system_para.location.city,
                  ui_system_para.location.adcode);
      LV_LOG_USER("System para init done.");
      return;
    }
    LV_LOG_WARN("Get location by IP failed, use system location.");
  }
  const char *name = sys_get_city_name_by_adcode(city_adcode_path, ui_system_para.location.adcode);
  // An unknown area code gives null and keeps the city name already in the record. The name is
  // copied at once, since the returned text lasts only until the next lookup.
  if (name) sys_copy_text(ui_system_para.location.city, sizeof(ui_system_para.location.city), name);
  LV_LOG_USER("Manual location city: %s, adcode: %s", ui_system_para.location.city,
              ui_system_para.location.adcode);
  LV_LOG_USER("System para init done.");
}

void _gpios_init(void) {
  for (int line : kGpioLines) gpio_init(line, "out");
  for (int line : kGpioLines) gpio_set_value(line, 0);
}

void _maintimer_cb(lv_timer_t *timer) {
  LV_UNUSED(timer);
  // Starting at 299 makes the first tick, one second after ui_init, reach 300 and do the full
  // refresh; the reset to 0 then gives one refresh per 300 ticks, about five minutes. Both 300 and
  // 0 are even, so the LED line keeps alternating: 1 at 300, 0 at 1, 1 at 2.
  static uint16_t count = 299;
  count = static_cast<uint16_t>(count + 1);
  gpio_set_value(UI_LED_LINE, count % 2 == 0 ? 1 : 0);
  if (count < 300) return;
  ui_system_para.wifi_connected = static_cast<uint8_t>(sys_get_wifi_status());
  if (!ui_system_para.auto_time) {
    set_clock_from_record();
  } else {
    ntp_into_record();
  }
  sys_save_system_parameters(sys_config_path, &ui_system_para);
  count = 0;
}

lv_timer_t *ui_init(void) {
  _sys_para_init();
  // The lines have to be outputs before the timer callback writes UI_LED_LINE, which is one of
  // kGpioLines.
  _gpios_init();
  lv_display_t *disp = lv_display_get_default();
  lv_theme_t *theme = lv_theme_default_init(disp, lv_palette_main(LV_PALETTE_BLUE),
                                            lv_palette_main(LV_PALETTE_RED), true, &lv_font_montserrat_14);
  lv_display_set_theme(disp, theme);
  lv_lib_pm_Init(&page_manager);
  // Registration comes before HomePage is opened by its name; a page that cannot be registered is
  // logged and the others still go in.
  for (auto &app : ui_apps) {
    if (!lv_lib_pm_CreatePage(&page_manager, app.name, app.init, app.deinit, nullptr))
      LV_LOG_ERROR("Page '%s' could not be registered.", app.name);
  }
  lv_lib_pm_OpenPage(&page_manager, nullptr, "HomePage");
  return lv_timer_create(_maintimer_cb, 1000, nullptr);
}

void ui_msgbox_info(const char *title, const char *text) {
  // The old box is closed before current_mbox is overwritten, otherwise its handle would be lost
  // and it would stay on the screen.
  if (mbox_exist == 1) {
    lv_msgbox_close(current_mbox);
    mbox_exist = 0;
  }
  current_mbox = lv_msgbox_create(nullptr);
  mbox_exist = 1;
  lv_msgbox_add_title(current_mbox, title);
  lv_msgbox_add_text(current_mbox, text);
  lv_obj_t *close = lv_msgbox_add_close_button(current_mbox);
  lv_obj_add_event_cb(close, mbox_close_cb, LV_EVENT_PRESSED, &mbox_exist);
}
