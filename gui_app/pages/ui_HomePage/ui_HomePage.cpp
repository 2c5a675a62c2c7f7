/*
 * Builds the desktop: a strip two screens wide with the application icons, moved sideways by
 * swipes, plus a clock, a network glyph, page dots and a panel pulled down from the top by a
 * transparent bar. ui_HomePage_init creates the objects and gives the swipe and drag handlers the
 * object they move as user data. The handlers share ui_desktop_data: animating blocks swipes and
 * page opening until a slide has ended, and panel_open blocks swipes while the panel is down. A
 * timer refreshes the clock and the network glyph; it holds a label of the screen, so
 * ui_HomePage_deinit deletes it.
 */
#include "ui_HomePage.h"

#include <cstring>

#include "app_HomePage.h"
#include "ui.h"
#include "ui_assets.h"
#include "ui_page_common.h"

// ui_HomePage_init resets animating and panel_open but keeps current_page, so the desktop comes
// back on the icon page the user left.
ui_desktop_data_t ui_desktop_data = {320, 240, 2, 0, 0, 0};
lv_obj_t *ui_WifiLabel = nullptr;
lv_obj_t *ui_NoWifiLabel = nullptr;
// Indexed by current_page, so page_count must not exceed the two entries here.
lv_obj_t *ui_ScrollDots[2] = {nullptr, nullptr};
lv_timer_t *ui_home_timer = nullptr;

namespace {

constexpr int32_t kBarHeight = 30;
constexpr uint32_t kSlideMs = 100;
constexpr uint32_t kClockPeriodMs = 5000;
constexpr lv_opa_t kDotDim = 96;
constexpr lv_opa_t kDotLit = LV_OPA_COVER;
// Negative, so it equals no 0xRRGGBB value, not even black (0); make_icon then leaves the theme's
// colour in place.
constexpr int32_t kThemeColour = -1;

// Glyphs of the desktop's icon fonts.
const char *const kGlyphNoNetwork = "\uE653";
const char *const kGlyphNetwork = "\uE76C";
const char *const kGlyphSettings = "\uE60F";
const char *const kGlyphBrightness = "\uE662";
const char *const kGlyphVolume = "\uE8B8";
const char *const kGlyphBluetooth = "\uE607";
const char *const kGlyphDarkMode = "\uE602";
// The calendar icon's label: the stored day of the month.
const char kDayOfMonth[] = "%d";

// One application icon: its cell on the icon container, its look and the
// page it opens.
struct AppIcon {
  const char *page;
  int32_t x, y;
  int32_t bg;  // 0xRRGGBB, or kThemeColour
  lv_opa_t bg_opa;
  const lv_image_dsc_t *image;  // background image, or null
  const char *text;             // label text (or kDayOfMonth), or null
  const lv_font_t *font;
  int32_t text_colour;  // 0xRRGGBB, or kThemeColour
  lv_opa_t text_opa;
  int32_t text_x, text_y;
};

// x counts from the left of the whole strip, y from its vertical middle. The second page repeats
// the first one's columns 320 further right: 15, 110 and 205 become 335, 430 and 525. bg_opa has
// no effect when bg is kThemeColour, and the font and text fields have none when text is null.
const AppIcon kIcons[] = {
    {"SettingPage", 15, -45, 0xFFFFFF, 168, nullptr, kGlyphSettings, &ui_font_iconfont48, kThemeColour, LV_OPA_COVER, 0,
     0},
    {"WeatherPage", 110, -45, kThemeColour, LV_OPA_COVER, &ui_img_weather64_png, nullptr, nullptr, kThemeColour,
     LV_OPA_COVER, 0, 0},
    {"CalendarPage", 205, -45, 0xFFFFFF, 224, &ui_img_calendar64_png, kDayOfMonth, &lv_font_montserrat_30, 0x000000,
     LV_OPA_COVER, 0, 8},
    {"MemoPage", 15, 55, 0xB83B5E, LV_OPA_COVER, &ui_img_memo64_png, nullptr, nullptr, kThemeColour, LV_OPA_COVER, 0,
     0},
    {"GameMuyuPage", 110, 55, 0x355C7D, LV_OPA_COVER, nullptr, "\uE61E", &ui_font_iconfont36, 0xF6AB75, LV_OPA_COVER, 0,
     0},
    {"Game2048Page", 205, 55, 0x11999E, LV_OPA_COVER, nullptr, "\uE620", &ui_font_iconfont48, 0xFFFFFF, 196, 0, 0},
    {"ChatBotPage", 335, -45, 0xA56CC1, LV_OPA_COVER, nullptr, "\uE610", &ui_font_iconfont48, 0xFFFFFF, LV_OPA_COVER, 0,
     0},
    {"CameraPage", 430, -45, 0xFF9A00, LV_OPA_COVER, nullptr, "\uE605", &ui_font_iconfont48, 0xF6F7D7, LV_OPA_COVER, 2,
     0},
    {"YOLOPage", 525, -45, 0xEEEF48, LV_OPA_COVER, nullptr, "YOLO", &lv_font_montserrat_22, 0x000000, LV_OPA_COVER, 0,
     0},
    {"GameMemoryPage", 335, 55, 0xDBE2EF, LV_OPA_COVER, &ui_img_gamememory64_png, nullptr, nullptr, kThemeColour,
     LV_OPA_COVER, 0, 0},
    {"DrawPage", 430, 55, 0x86A8E5, LV_OPA_COVER, &ui_img_paint60_png, nullptr, nullptr, kThemeColour, LV_OPA_COVER, 0,
     0},
    {"CalculatorPage", 525, 55, 0x707070, LV_OPA_COVER, nullptr, "\uE630", &ui_font_iconfont48, 0xFFFFFF, LV_OPA_COVER,
     0, 0},
};

// Where the finger was at the drag bar's last PRESSING.
lv_point_t g_drag_point = {0, 0};

// Hides the border by opacity alone: its width still counts in the layout, so aligned children
// stay where they are.
void no_frame(lv_obj_t *obj) { lv_obj_set_style_border_opa(obj, LV_OPA_TRANSP, LV_PART_MAIN | LV_STATE_DEFAULT); }

lv_obj_t *make_label(lv_obj_t *parent, const char *text, const lv_font_t *font) {
  lv_obj_t *label = lv_label_create(parent);
  lv_obj_set_size(label, LV_SIZE_CONTENT, LV_SIZE_CONTENT);
  lv_label_set_text(label, text);
  lv_obj_set_style_text_font(label, font, LV_PART_MAIN | LV_STATE_DEFAULT);
  return label;
}

// Turns one table entry into a button; fields that are null or kThemeColour are skipped, so the
// theme's style shows through.
void make_icon(lv_obj_t *container, const AppIcon &icon) {
  lv_obj_t *btn = lv_button_create(container);
  lv_obj_set_size(btn, 70, 70);
  lv_obj_align(btn, LV_ALIGN_LEFT_MID, icon.x, icon.y);
  lv_obj_add_flag(btn, LV_OBJ_FLAG_SCROLL_ON_FOCUS);
  lv_obj_remove_flag(btn, LV_OBJ_FLAG_SCROLLABLE);
  lv_obj_set_style_radius(btn, 15, LV_PART_MAIN | LV_STATE_DEFAULT);
  if (icon.bg != kThemeColour) {
    lv_obj_set_style_bg_color(btn, lv_color_hex(static_cast<uint32_t>(icon.bg)), LV_PART_MAIN | LV_STATE_DEFAULT);
    lv_obj_set_style_bg_opa(btn, icon.bg_opa, LV_PART_MAIN | LV_STATE_DEFAULT);
  }
  if (icon.image) lv_obj_set_style_bg_image_src(btn, icon.image, LV_PART_MAIN | LV_STATE_DEFAULT);
  if (icon.text) {
    lv_obj_t *label = make_label(btn, icon.text, icon.font);
    // Compares the address, not the characters: only the entry that points at kDayOfMonth itself
    // gets the number. On day 7 the label changes from "%d" to "7". The clock timer does not touch
    // it, so the day stays as it was when the page was built.
    if (icon.text == kDayOfMonth) lv_label_set_text_fmt(label, "%d", static_cast<int>(ui_system_para.day));
    lv_obj_align(label, LV_ALIGN_CENTER, icon.text_x, icon.text_y);
    if (icon.text_colour != kThemeColour)
      lv_obj_set_style_text_color(label, lv_color_hex(static_cast<uint32_t>(icon.text_colour)),
                                  LV_PART_MAIN | LV_STATE_DEFAULT);
    lv_obj_set_style_text_opa(label, icon.text_opa, LV_PART_MAIN | LV_STATE_DEFAULT);
  }
  // The cast only fits the void pointer of the user data; ui_event_AppsBtn reads it back as const.
  // The name is a string literal, so it outlives the button.
  lv_obj_add_event_cb(btn, ui_event_AppsBtn, LV_EVENT_CLICKED, const_cast<char *>(icon.page));
}

// A vertical slider of the panel with its glyph near the bottom.
lv_obj_t *make_panel_slider(lv_obj_t *panel, int32_t x, uint16_t value, const char *glyph, const lv_font_t *font) {
  lv_obj_t *slider = ui_page_slider_create(panel, 50);
  lv_slider_set_value(slider, value, LV_ANIM_OFF);
  // Taller than wide, which is what makes LVGL treat the slider as vertical.
  lv_obj_set_size(slider, 50, 150);
  lv_obj_align(slider, LV_ALIGN_CENTER, x, -10);
  lv_obj_set_style_radius(slider, 15, LV_PART_MAIN | LV_STATE_DEFAULT);
  lv_obj_set_style_bg_color(slider, lv_color_hex(0x808080), LV_PART_MAIN | LV_STATE_DEFAULT);
  lv_obj_set_style_bg_opa(slider, LV_OPA_COVER, LV_PART_MAIN | LV_STATE_DEFAULT);
  lv_obj_set_style_radius(slider, 0, LV_PART_INDICATOR | LV_STATE_DEFAULT);
  lv_obj_set_style_bg_color(slider, lv_color_hex(0x3264C8), LV_PART_INDICATOR | LV_STATE_DEFAULT);
  lv_obj_set_style_bg_opa(slider, LV_OPA_COVER, LV_PART_INDICATOR | LV_STATE_DEFAULT);
  lv_obj_set_style_radius(slider, 0, LV_PART_KNOB | LV_STATE_DEFAULT);
  lv_obj_set_style_bg_opa(slider, LV_OPA_TRANSP, LV_PART_KNOB | LV_STATE_DEFAULT);
  // A label is not clickable by default, so a touch on the glyph still drags the slider beneath
  // it.
  lv_obj_t *label = make_label(slider, glyph, font);
  lv_obj_align(label, LV_ALIGN_CENTER, 1, 50);
  lv_obj_set_style_text_color(label, lv_color_hex(0xFFFFFF), LV_PART_MAIN | LV_STATE_DEFAULT);
  return slider;
}

lv_obj_t *make_panel_button(lv_obj_t *panel, int32_t x, int32_t y, const char *glyph) {
  lv_obj_t *btn = lv_button_create(panel);
  lv_obj_set_size(btn, 60, 60);
  lv_obj_align(btn, LV_ALIGN_CENTER, x, y);
  lv_obj_add_flag(btn, LV_OBJ_FLAG_SCROLL_ON_FOCUS);
  lv_obj_remove_flag(btn, LV_OBJ_FLAG_SCROLLABLE);
  lv_obj_set_style_bg_color(btn, lv_color_hex(0x808080), LV_PART_MAIN | LV_STATE_DEFAULT);
  lv_obj_set_style_bg_opa(btn, LV_OPA_COVER, LV_PART_MAIN | LV_STATE_DEFAULT);
  lv_obj_center(make_label(btn, glyph, &ui_font_iconfont36));
  return btn;
}

// The panel is as large as the screen and starts one screen height above it, at y -240, so nothing
// of it shows until the bar is pulled.
lv_obj_t *make_panel(lv_obj_t *screen) {
  lv_obj_t *panel = lv_obj_create(screen);
  lv_obj_set_size(panel, ui_desktop_data.width, ui_desktop_data.height);
  lv_obj_align(panel, LV_ALIGN_TOP_MID, 0, -ui_desktop_data.height);
  lv_obj_remove_flag(panel, static_cast<lv_obj_flag_t>(LV_OBJ_FLAG_SCROLLABLE | LV_OBJ_FLAG_SCROLL_ELASTIC | LV_OBJ_FLAG_SCROLL_CHAIN));
  // Drags on the panel's sliders are not swipes between icon pages: the
  // panel keeps its gestures, so a slider always gets its release.
  lv_obj_remove_flag(panel, LV_OBJ_FLAG_GESTURE_BUBBLE);
  lv_obj_set_scrollbar_mode(panel, LV_SCROLLBAR_MODE_ON);
  lv_obj_set_scroll_dir(panel, LV_DIR_VER);
  lv_obj_set_style_bg_color(panel, lv_color_hex(0x323232), LV_PART_MAIN | LV_STATE_DEFAULT);
  lv_obj_set_style_bg_opa(panel, 242, LV_PART_MAIN | LV_STATE_DEFAULT);
  no_frame(panel);

  lv_obj_t *light = make_panel_slider(panel, 50, ui_system_para.brightness, kGlyphBrightness, &ui_font_iconfont44);
  // Brightness follows the finger during the drag, while the volume below is taken only when the
  // slider is released.
  lv_obj_add_event_cb(light, ui_event_LightSlider, LV_EVENT_VALUE_CHANGED, nullptr);
  lv_obj_t *sound = make_panel_slider(panel, 115, ui_system_para.sound, kGlyphVolume, &ui_font_iconfont36);
  lv_obj_add_event_cb(sound, ui_event_SoundSlider, LV_EVENT_RELEASED, nullptr);

  make_panel_button(panel, -100, -50, kGlyphNetwork);
  make_panel_button(panel, -25, -50, kGlyphBluetooth);
  lv_obj_add_event_cb(make_panel_button(panel, -100, 30, kGlyphSettings), ui_event_SetBtn, LV_EVENT_CLICKED, nullptr);
  make_panel_button(panel, -25, 30, kGlyphDarkMode);
  return panel;
}

// Moves the drag bar to `y` (held on the screen) with the panel hanging above it.
void place_bar(lv_obj_t *bar, lv_obj_t *panel, int32_t y) {
  int32_t h = ui_desktop_data.height;
  y = app_home_bar_y(y, h, kBarHeight);
  lv_obj_set_y(bar, y);
  // The panel's lower edge meets the bar's top: with the bar at 100 the panel sits at -140 and
  // ends at -140 + 240 = 100.
  lv_obj_set_y(panel, y - h);
}

// Moves the strip by one screen width from its present offset, for example from 0 to -320. The
// flag must be set first and stay set until the end: a second slide begun at -150 would end at 170
// instead of on a page boundary.
void slide(lv_obj_t *container, int32_t by) {
  ui_desktop_data.animating = 1;
  int32_t x = lv_obj_get_x_aligned(container);
  lv_lib_anim_user_animation(container, 0, kSlideMs, static_cast<int16_t>(x), static_cast<int16_t>(x + by), 0, 0, 0, 0,
                             lv_anim_path_ease_out, lv_lib_anim_callback_set_x, _ui_anim_completed_cb);
}

}  // namespace

void ui_HomePage_init(void) {
  // A slide cut off by leaving the page never reports its end, and a flag left at 1 would block
  // swipes and icons on the new screen.
  ui_desktop_data.animating = 0;
  ui_desktop_data.panel_open = 0;
  char clock_text[16];
  app_home_store_time(clock_text, sizeof(clock_text));

  lv_obj_t *screen = ui_page_create_screen();

  lv_obj_t *container = lv_obj_create(screen);
  lv_obj_set_size(container, ui_desktop_data.width * ui_desktop_data.page_count, ui_desktop_data.height);
  // Shows the remembered page at once, without a slide: page 1 puts the strip at -320.
  lv_obj_align(container, LV_ALIGN_LEFT_MID, -ui_desktop_data.width * ui_desktop_data.current_page, 0);
  lv_obj_remove_flag(container, LV_OBJ_FLAG_SCROLLABLE);
  lv_obj_set_style_bg_color(container, lv_color_hex(0xFFFFFF), LV_PART_MAIN | LV_STATE_DEFAULT);
  lv_obj_set_style_bg_opa(container, LV_OPA_TRANSP, LV_PART_MAIN | LV_STATE_DEFAULT);
  lv_obj_set_style_border_color(container, lv_color_hex(0x000000), LV_PART_MAIN | LV_STATE_DEFAULT);
  no_frame(container);
  // Gestures bubble up from the icons and the strip to the screen, so one handler here catches
  // swipes wherever they start, except on the panel and the bar.
  lv_obj_add_event_cb(screen, ui_event_scroll_gesture, LV_EVENT_GESTURE, container);

  // The label copies the text, so the local buffer may end with this function.
  lv_obj_t *clock = make_label(screen, clock_text, &lv_font_montserrat_22);
  lv_obj_align(clock, LV_ALIGN_TOP_MID, 0, 5);

  ui_WifiLabel = make_label(screen, kGlyphNetwork, &ui_font_iconfont26);
  lv_obj_align(ui_WifiLabel, LV_ALIGN_TOP_MID, 130, 7);
  ui_NoWifiLabel = make_label(screen, kGlyphNoNetwork, &ui_font_iconfont26);
  lv_obj_align(ui_NoWifiLabel, LV_ALIGN_TOP_MID, 130, 7);
  // Both glyphs lie on the same spot and both must exist by now, since this call hides one and
  // shows the other.
  _wifi_connected_icon_set(ui_system_para.wifi_connected);

  for (int i = 0; i < 2; ++i) {
    lv_obj_t *dot = lv_obj_create(screen);
    lv_obj_set_size(dot, 8, 8);
    // Gives -10 for the first dot and 10 for the second, a pair centred on the screen.
    lv_obj_align(dot, LV_ALIGN_BOTTOM_MID, -10 + 20 * i, -10);
    lv_obj_remove_flag(dot, LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_style_radius(dot, 20, LV_PART_MAIN | LV_STATE_DEFAULT);
    lv_obj_set_style_bg_color(dot, lv_color_hex(0xFFFFFF), LV_PART_MAIN | LV_STATE_DEFAULT);
    lv_obj_set_style_bg_opa(dot, i == ui_desktop_data.current_page ? kDotLit : kDotDim,
                            LV_PART_MAIN | LV_STATE_DEFAULT);
    no_frame(dot);
    ui_ScrollDots[i] = dot;
  }

  lv_obj_t *panel = make_panel(screen);

  // Created after the panel, so it lies on top of it and still takes the finger when the panel is
  // open.
  lv_obj_t *bar = lv_obj_create(screen);
  lv_obj_set_size(bar, ui_desktop_data.width, kBarHeight);
  lv_obj_align(bar, LV_ALIGN_TOP_MID, 0, 0);
  lv_obj_remove_flag(bar, LV_OBJ_FLAG_SCROLLABLE);
  // Pulling the bar is no swipe between icon pages.
  lv_obj_remove_flag(bar, LV_OBJ_FLAG_GESTURE_BUBBLE);
  lv_obj_set_style_bg_opa(bar, LV_OPA_TRANSP, LV_PART_MAIN | LV_STATE_DEFAULT);
  no_frame(bar);
  lv_obj_add_event_cb(bar, ui_event_TopDrag, LV_EVENT_PRESSING, panel);
  lv_obj_add_event_cb(bar, ui_event_TopDrag, LV_EVENT_RELEASED, panel);

  for (const AppIcon &icon : kIcons) make_icon(container, icon);

  ui_home_timer = lv_timer_create(ui_home_timer_cb, kClockPeriodMs, clock);
  ui_page_load_screen(screen);
}

void ui_HomePage_deinit(void) {
  // LVGL timers do not belong to a screen; left running, this one would write to a clock label
  // that is gone.
  if (ui_home_timer) lv_timer_delete(ui_home_timer);
  ui_home_timer = nullptr;
}

void ui_event_scroll_gesture(lv_event_t *e) {
  // Read before the checks below, so that a swipe that is then ignored still waits for its release
  // and does not click an icon.
  lv_dir_t dir = ui_page_gesture_dir(e);
  auto *container = static_cast<lv_obj_t *>(lv_event_get_user_data(e));
  if (ui_desktop_data.animating || ui_desktop_data.panel_open) return;
  int step = 0;
  if (dir == LV_DIR_LEFT) {
    // The pages do not wrap around: a swipe left on the last page or right on the first does
    // nothing, which also keeps current_page within the dots' array.
    if (ui_desktop_data.current_page >= ui_desktop_data.page_count - 1) return;
    AppContLeft_Animation(container);
    step = 1;
  } else if (dir == LV_DIR_RIGHT) {
    if (ui_desktop_data.current_page == 0) return;
    AppContRight_Animation(container);
    step = -1;
  } else {
    return;
  }
  // Both dot lines index by current_page, so the old dot has to be dimmed before the step and the
  // new one lit after it. The dots change as the slide starts, not when it ends.
  lv_obj_set_style_bg_opa(ui_ScrollDots[ui_desktop_data.current_page], kDotDim, LV_PART_MAIN | LV_STATE_DEFAULT);
  ui_desktop_data.current_page = static_cast<uint8_t>(ui_desktop_data.current_page + step);
  lv_obj_set_style_bg_opa(ui_ScrollDots[ui_desktop_data.current_page], kDotLit, LV_PART_MAIN | LV_STATE_DEFAULT);
}

void AppContLeft_Animation(lv_obj_t *container) { slide(container, -ui_desktop_data.width); }

void AppContRight_Animation(lv_obj_t *container) { slide(container, ui_desktop_data.width); }

// Runs when a slide has reached its end and lets swipes and page opening through again.
void _ui_anim_completed_cb(lv_anim_t *a) {
  LV_UNUSED(a);
  ui_desktop_data.animating = 0;
}

void ui_event_TopDrag(lv_event_t *e) {
  lv_obj_t *bar = lv_event_get_target_obj(e);
  auto *panel = static_cast<lv_obj_t *>(lv_event_get_user_data(e));
  lv_indev_t *indev = lv_indev_active();
  if (!indev) return;
  lv_point_t point;
  lv_indev_get_point(indev, &point);
  if (lv_event_get_code(e) == LV_EVENT_PRESSING) {
    lv_point_t vect;
    lv_indev_get_vect(indev, &vect);
    // Adds the movement since the last reading to the offset that was set, not to the drawn
    // position, so it does not depend on a layout update in between.
    place_bar(bar, panel, lv_obj_get_y_aligned(bar) + vect.y);
    g_drag_point = point;
    return;
  }
  if (lv_event_get_code(e) != LV_EVENT_RELEASED) return;
  // The finger's last move may come in one reading with its lifting.
  place_bar(bar, panel, lv_obj_get_y_aligned(bar) + point.y - g_drag_point.y);
  int32_t h = ui_desktop_data.height;
  // panel_open still holds the state from before the drag, because PRESSING moves the objects
  // without changing it.
  switch (app_home_panel_release(ui_desktop_data.panel_open, lv_obj_get_y_aligned(bar), h)) {
    case APP_HOME_PANEL_OPEN:
      // At rest the open panel fills the screen and the bar covers its lowest 30 rows from y 210,
      // unlike during a drag, when the panel ends at the bar's top.
      lv_obj_set_y(panel, 0);
      lv_obj_set_y(bar, h - kBarHeight);
      ui_desktop_data.panel_open = 1;
      break;
    case APP_HOME_PANEL_CLOSE:
      lv_obj_set_y(panel, -h);
      lv_obj_set_y(bar, 0);
      ui_desktop_data.panel_open = 0;
      break;
    case APP_HOME_PANEL_STAY:
      break;
  }
}

void ui_event_AppsBtn(lv_event_t *e) {
  // A touch during a slide is dropped, as the icons are still moving under the finger.
  if (ui_desktop_data.animating) return;
  lv_lib_pm_OpenPage(&page_manager, nullptr, static_cast<const char *>(lv_event_get_user_data(e)));
}

void ui_event_SetBtn(lv_event_t *e) {
  LV_UNUSED(e);
  if (ui_desktop_data.animating) return;
  lv_lib_pm_OpenPage(&page_manager, nullptr, "SettingPage");
}

void ui_event_LightSlider(lv_event_t *e) { ui_page_set_brightness(lv_slider_get_value(lv_event_get_target_obj(e))); }

void ui_event_SoundSlider(lv_event_t *e) { ui_page_set_sound(lv_slider_get_value(lv_event_get_target_obj(e))); }

void ui_home_timer_cb(lv_timer_t *timer) {
  auto *clock = static_cast<lv_obj_t *>(lv_timer_get_user_data(timer));
  char text[16];
  app_home_store_time(text, sizeof(text));
  // Setting a label redraws it even when the text is the same, so unchanged text is skipped.
  if (std::strcmp(lv_label_get_text(clock), text) != 0) lv_label_set_text(clock, text);
  _wifi_connected_icon_set(ui_system_para.wifi_connected);
}

// Shows exactly one of the two glyphs; every value other than 0 counts as connected.
void _wifi_connected_icon_set(uint8_t connected) {
  lv_obj_update_flag(ui_WifiLabel, LV_OBJ_FLAG_HIDDEN, connected == 0);
  lv_obj_update_flag(ui_NoWifiLabel, LV_OBJ_FLAG_HIDDEN, connected != 0);
}
