#include "ui_WeatherPage.h"

#include "ui.h"
#include "ui_assets.h"
#include "ui_page_common.h"

ui_weather_para_t ui_weather_para = {
    0, 0, 0, 0, {"未知地", "440300"}, {"多云", "14", "75", "≤3"}, 1,
};

lv_obj_t *ui_ImgCloud = nullptr;
lv_obj_t *ui_LabelCity = nullptr;
lv_obj_t *ui_LabelDate = nullptr;
lv_obj_t *ui_LabelTemp = nullptr;
lv_obj_t *ui_LabelWeather = nullptr;
lv_obj_t *ui_LabelWind = nullptr;
lv_obj_t *ui_LabelHumi = nullptr;
lv_timer_t *ui_weather_timer = nullptr;

namespace {

const char *const kWeekdays[7] = {"Sun.", "Mon.", "Tues.", "Wed.", "Thurs.", "Fri.", "Sat."};
const char *const kUnknownCity = "未知地";
constexpr uint16_t kRefreshTicks = 300;  // 5 minutes of 1 s ticks
constexpr uint16_t kCloudTicks = 4;

// Ticks since the last query and since the last bob of the cloud; both
// start again at each visit.
uint16_t refresh_count = 0;
uint16_t cloud_count = 0;

const char *weekday_name(int32_t weekday) { return weekday >= 0 && weekday < 7 ? kWeekdays[weekday] : ""; }

void show_weather(void) {
  const ui_weather_para_t &p = ui_weather_para;
  lv_label_set_text(ui_LabelCity, p.location.city);
  lv_label_set_text_fmt(ui_LabelDate, "%02d.%02d %s", static_cast<int>(p.month), static_cast<int>(p.day),
                        weekday_name(p.weekday));
  lv_label_set_text_fmt(ui_LabelTemp, "%s°", p.weather.temperature);
  lv_label_set_text(ui_LabelWeather, p.weather.weather);
  lv_label_set_text(ui_LabelWind, p.weather.windpower);
  lv_label_set_text_fmt(ui_LabelHumi, "%s%%", p.weather.humidity);
}

void refresh_location(void) {
  sys_location_t &loc = ui_weather_para.location;
  if (!ui_system_para.auto_location) {
    sys_copy_text(loc.city, sizeof(loc.city), ui_system_para.location.city);
  } else if (sys_get_auto_location_by_ip(&loc, ui_system_para.gaode_api_key) != 0) {
    LV_LOG_WARN("Failed to get location info.");
    sys_copy_text(loc.city, sizeof(loc.city), kUnknownCity);
  }
  lv_label_set_text(ui_LabelCity, loc.city);
}

void refresh_weather(void) {
  refresh_location();
  if (get_weather_info_by_adcode(ui_weather_para.location.adcode, &ui_weather_para.weather) != 0) {
    ui_msgbox_info("Error", "weather info get fail.");
    return;
  }
  show_weather();
}

lv_obj_t *make_image(lv_obj_t *parent, const lv_image_dsc_t *src, int32_t x, int32_t y, uint32_t scale) {
  lv_obj_t *img = lv_image_create(parent);
  lv_image_set_src(img, src);
  lv_obj_set_size(img, LV_SIZE_CONTENT, LV_SIZE_CONTENT);
  lv_obj_align(img, LV_ALIGN_CENTER, x, y);
  lv_obj_add_flag(img, LV_OBJ_FLAG_CLICKABLE);
  lv_obj_remove_flag(img, LV_OBJ_FLAG_SCROLLABLE);
  lv_image_set_scale(img, scale);
  return img;
}

lv_obj_t *make_label(lv_obj_t *parent, lv_align_t align, int32_t x, int32_t y, const lv_font_t *font) {
  lv_obj_t *label = lv_label_create(parent);
  lv_obj_set_size(label, LV_SIZE_CONTENT, LV_SIZE_CONTENT);
  lv_obj_align(label, align, x, y);
  lv_obj_set_style_text_font(label, font, 0);
  return label;
}

lv_obj_t *make_strip(lv_obj_t *parent, int32_t w, int32_t h, int32_t x, int32_t y) {
  lv_obj_t *strip = lv_obj_create(parent);
  lv_obj_set_size(strip, w, h);
  lv_obj_align(strip, LV_ALIGN_CENTER, x, y);
  lv_obj_remove_flag(strip, LV_OBJ_FLAG_SCROLLABLE);
  lv_obj_set_style_bg_color(strip, lv_color_white(), 0);
  lv_obj_set_style_bg_opa(strip, LV_OPA_TRANSP, 0);
  lv_obj_set_style_border_opa(strip, LV_OPA_TRANSP, 0);
  return strip;
}

}  // namespace

void _ui_WeatherPage_Para_Init(void) {
  ui_weather_para_t &p = ui_weather_para;
  int year = 0, month = 0, day = 0;
  sys_get_time(&year, &month, &day, nullptr, nullptr, nullptr);
  p.year = year;
  p.month = month;
  p.day = day;
  p.weekday = sys_get_day_of_week(year, month, day);
  p.location = ui_system_para.location;
  p.refresh = 1;
  refresh_count = 0;
  cloud_count = 0;
}

void _cloud_move_anim(void) {
  lv_lib_anim_user_animation(ui_ImgCloud, 0, 1000, -60, -50, 0, 0, 0, 0, lv_anim_path_linear,
                             lv_lib_anim_callback_set_y, nullptr);
  lv_lib_anim_user_animation(ui_ImgCloud, 1000, 1000, -50, -60, 0, 0, 0, 0, lv_anim_path_linear,
                             lv_lib_anim_callback_set_y, nullptr);
}

void _ui_weather_timer_cb(lv_timer_t *timer) {
  LV_UNUSED(timer);
  if (++refresh_count >= kRefreshTicks) {
    refresh_count = 0;
    ui_weather_para.refresh = 1;
  }
  if (ui_weather_para.refresh == 1) {
    ui_weather_para.refresh = 0;
    // The next query comes a whole period after this one.
    refresh_count = 0;
    refresh_weather();
  }
  if (++cloud_count >= kCloudTicks) {
    cloud_count = 0;
    _cloud_move_anim();
  }
}

void ui_WeatherPage_init(void) {
  _ui_WeatherPage_Para_Init();
  lv_obj_t *screen = ui_page_create_screen();
  lv_obj_add_event_cb(screen, ui_page_swipe_back_cb, LV_EVENT_GESTURE, nullptr);

  make_image(screen, &ui_img_sun_png, 95, -45, 208);
  ui_ImgCloud = make_image(screen, &ui_img_clouds_png, 105, -60, 206);

  lv_obj_t *info = make_strip(screen, 200, 240, -50, 0);
  ui_LabelCity = make_label(info, LV_ALIGN_TOP_MID, -10, 0, &ui_font_heiti22);
  ui_LabelDate = make_label(info, LV_ALIGN_TOP_MID, -10, 30, &ui_font_heiti22);
  lv_obj_set_style_text_color(ui_LabelDate, lv_color_white(), 0);
  lv_obj_set_style_text_opa(ui_LabelDate, 128, 0);
  ui_LabelTemp = make_label(info, LV_ALIGN_CENTER, 0, 5, &ui_font_NuberBig90);
  ui_LabelWeather = make_label(info, LV_ALIGN_TOP_MID, -10, 150, &ui_font_heiti22);
  lv_obj_set_style_text_color(ui_LabelWeather, lv_color_white(), 0);
  lv_obj_set_style_text_opa(ui_LabelWeather, 128, 0);

  lv_obj_t *strip = make_strip(screen, 320, 50, 0, 95);
  lv_obj_t *wind_icon = make_label(strip, LV_ALIGN_CENTER, -70, 0, &ui_font_iconfont30);
  lv_label_set_text(wind_icon, "\xEE\xA8\xB2");  // U+EA32
  lv_obj_set_style_text_color(wind_icon, lv_color_hex(0xEEB27D), 0);
  ui_LabelWind = make_label(strip, LV_ALIGN_CENTER, -35, 0, &ui_font_heiti22);
  lv_obj_set_style_text_color(ui_LabelWind, lv_color_hex(0xEEB27D), 0);
  lv_obj_t *humi_icon = make_label(strip, LV_ALIGN_CENTER, 35, 0, &ui_font_iconfont30);
  lv_label_set_text(humi_icon, "\xEE\x98\x8A");  // U+E60A
  lv_obj_set_style_text_color(humi_icon, lv_color_hex(0x42D2F4), 0);
  ui_LabelHumi = make_label(strip, LV_ALIGN_CENTER, 75, 1, &ui_font_heiti22);
  lv_obj_set_style_text_color(ui_LabelHumi, lv_color_hex(0x42D2F4), 0);

  show_weather();
  ui_weather_timer = lv_timer_create(_ui_weather_timer_cb, 1000, nullptr);
  ui_page_load_screen(screen);
}

void ui_WeatherPage_deinit(void) {
  if (ui_weather_timer) {
    lv_timer_delete(ui_weather_timer);
    ui_weather_timer = nullptr;
  }
}
