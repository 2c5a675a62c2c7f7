/**
 * @file lvgl.h
 * The graphics library's single public header.
 */
#ifndef LVGL_H
#define LVGL_H

#include "lv_conf.h"
#include "src/misc/lv_types.h"
#include "src/misc/lv_log.h"
#include "src/misc/lv_assert.h"
#include "src/misc/lv_mem.h"
#include "src/misc/lv_math.h"
#include "src/misc/lv_area.h"
#include "src/misc/lv_color.h"
#include "src/misc/lv_palette.h"
#include "src/misc/lv_style.h"
#include "src/misc/lv_text.h"
#include "src/misc/lv_timer.h"
#include "src/misc/lv_anim.h"
#include "src/misc/lv_event.h"
#include "src/tick/lv_tick.h"
#include "src/font/lv_font.h"
#include "src/draw/lv_draw.h"
#include "src/core/lv_obj.h"
#include "src/display/lv_display.h"
#include "src/indev/lv_indev.h"
#include "src/themes/lv_theme.h"
#include "src/themes/default/lv_theme_default.h"
#include "src/layouts/flex/lv_flex.h"
#include "src/widgets/label/lv_label.h"
#include "src/widgets/button/lv_button.h"
#include "src/widgets/image/lv_image.h"
#include "src/drivers/display/fb/lv_linux_fbdev.h"
#include "src/drivers/evdev/lv_evdev.h"
#include "src/drivers/sdl/lv_sdl_window.h"
#include "src/drivers/sdl/lv_sdl_mouse.h"

/* Widgets built on the object model in their own folders. */
#if __has_include("src/widgets/bar/lv_bar.h")
#include "src/widgets/bar/lv_bar.h"
#endif
#if __has_include("src/widgets/slider/lv_slider.h")
#include "src/widgets/slider/lv_slider.h"
#endif
#if __has_include("src/widgets/switch/lv_switch.h")
#include "src/widgets/switch/lv_switch.h"
#endif
#if __has_include("src/widgets/roller/lv_roller.h")
#include "src/widgets/roller/lv_roller.h"
#endif
#if __has_include("src/widgets/textarea/lv_textarea.h")
#include "src/widgets/textarea/lv_textarea.h"
#endif
#if __has_include("src/widgets/buttonmatrix/lv_buttonmatrix.h")
#include "src/widgets/buttonmatrix/lv_buttonmatrix.h"
#endif
#if __has_include("src/widgets/msgbox/lv_msgbox.h")
#include "src/widgets/msgbox/lv_msgbox.h"
#endif
#if __has_include("src/widgets/canvas/lv_canvas.h")
#include "src/widgets/canvas/lv_canvas.h"
#endif
#if __has_include("src/widgets/dropdown/lv_dropdown.h")
#include "src/widgets/dropdown/lv_dropdown.h"
#endif
#if __has_include("src/widgets/calendar/lv_calendar.h")
#include "src/widgets/calendar/lv_calendar.h"
#endif
#if __has_include("src/widgets/calendar/lv_calendar_header_dropdown.h")
#include "src/widgets/calendar/lv_calendar_header_dropdown.h"
#endif
#if __has_include("src/widgets/calendar/lv_calendar_chinese.h")
#include "src/widgets/calendar/lv_calendar_chinese.h"
#endif
#if __has_include("src/widgets/line/lv_line.h")
#include "src/widgets/line/lv_line.h"
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** Initialise the library: memory pool, tick, timers, animations, drawing. */
void lv_init(void);
/** Free everything the library holds (displays, input devices, objects, timers). */
void lv_deinit(void);
/* Tells whether lv_init has run without a later lv_deinit. Being initialised is not enough to
   create a screen: lv_obj_class_create_obj asserts that there is a default display, so the order
   is lv_init, then a display, then objects. */
bool lv_is_initialized(void);

#ifdef __cplusplus
}
#endif

#endif /* LVGL_H */
