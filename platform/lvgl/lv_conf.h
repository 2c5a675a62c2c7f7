/**
 * @file lv_conf.h
 * Build configuration of the graphics layer. The names are the library's own
 * configuration macros; only the options this layer implements are listed.
 */
#ifndef LV_CONF_H
#define LV_CONF_H

/* 16-bit colour (RGB565) frame buffers. */
#define LV_COLOR_DEPTH 16

/* Built-in memory pool: every lv_malloc comes from here; beyond it allocations fail. */
#define LV_USE_STDLIB_MALLOC LV_STDLIB_BUILTIN
#define LV_MEM_SIZE (1024 * 1024U)

/* Default display refresh and input read period in milliseconds. */
#define LV_DEF_REFR_PERIOD 33
#define LV_DPI_DEF 130

/* Image cache disabled. */
#define LV_CACHE_DEF_SIZE 0
#define LV_IMAGE_HEADER_CACHE_DEF_CNT 0

/* Logging: level Warn, printed with printf on standard output. */
#define LV_USE_LOG 1
#define LV_LOG_LEVEL LV_LOG_LEVEL_WARN
#define LV_LOG_PRINTF 1
#define LV_LOG_USE_TIMESTAMP 1
#define LV_LOG_USE_FILE_LINE 1

/* Run-time checks: a failed check logs its place and aborts. */
#define LV_USE_ASSERT_NULL 1
#define LV_USE_ASSERT_MALLOC 1
#define LV_USE_ASSERT_STYLE 1
#define LV_USE_ASSERT_MEM_INTEGRITY 0
#define LV_USE_ASSERT_OBJ 1
#define LV_ASSERT_HANDLER_INCLUDE <stdlib.h>
#define LV_ASSERT_HANDLER abort();

/* Fonts. The Montserrat sizes the desktop uses; LV_FONT_DEFAULT is the 14 px one. */
#define LV_FONT_MONTSERRAT_14 1
#define LV_FONT_MONTSERRAT_20 1
#define LV_FONT_MONTSERRAT_22 1
#define LV_FONT_MONTSERRAT_24 1
#define LV_FONT_MONTSERRAT_26 1
#define LV_FONT_MONTSERRAT_30 1
#define LV_FONT_DEFAULT &lv_font_montserrat_14
#define LV_FONT_FMT_TXT_LARGE 0
/* A glyph missing from a font is drawn as the outline of its place. */
#define LV_USE_FONT_PLACEHOLDER 1
#define LV_USE_FONT_COMPRESSED 1
#define LV_TXT_ENC LV_TXT_ENC_UTF8
#define LV_TXT_BREAK_CHARS " ,.;:-_)]}"
/* A word longer than this many letters may be broken inside (0: never,
 * unless it is a line's first word and alone does not fit); at least PRE
 * letters stay on the line and POST letters move to the next. */
#ifndef LV_TXT_LINE_BREAK_LONG_LEN
#define LV_TXT_LINE_BREAK_LONG_LEN 0
#endif
#ifndef LV_TXT_LINE_BREAK_LONG_PRE_MIN_LEN
#define LV_TXT_LINE_BREAK_LONG_PRE_MIN_LEN 3
#endif
#ifndef LV_TXT_LINE_BREAK_LONG_POST_MIN_LEN
#define LV_TXT_LINE_BREAK_LONG_POST_MIN_LEN 3
#endif

/* Widgets. */
#define LV_USE_LABEL 1
#define LV_LABEL_TEXT_SELECTION 1
#define LV_LABEL_LONG_TXT_HINT 0
#define LV_USE_BUTTON 1
#define LV_USE_IMAGE 1
#define LV_USE_CANVAS 1
#define LV_USE_SLIDER 1
#define LV_USE_BAR 1
#define LV_USE_SWITCH 1
#define LV_USE_ROLLER 1
#define LV_USE_TEXTAREA 1
#define LV_USE_BUTTONMATRIX 1
#define LV_USE_MSGBOX 1
#define LV_USE_CALENDAR 1
#define LV_USE_CALENDAR_HEADER_DROPDOWN 1
#define LV_USE_CALENDAR_CHINESE 1
#define LV_USE_DROPDOWN 1
#define LV_USE_FLEX 1
#define LV_USE_GRID 0

/* Theme. */
#define LV_USE_THEME_DEFAULT 1
#define LV_THEME_DEFAULT_DARK 0
#define LV_THEME_DEFAULT_GROW 0
#define LV_THEME_DEFAULT_TRANSITION_TIME 0

/* Drivers. */
#define LV_USE_LINUX_FBDEV 1
#define LV_LINUX_FBDEV_RENDER_MODE LV_DISPLAY_RENDER_MODE_DIRECT
#define LV_USE_EVDEV 1
/* The desktop window on a PC; the build sets it (off on the board). */
#ifndef LV_USE_SDL
#define LV_USE_SDL 1
#endif

#define LV_USE_DRAW_SW 1
#define LV_DRAW_SW_COMPLEX 1

#endif /* LV_CONF_H */
