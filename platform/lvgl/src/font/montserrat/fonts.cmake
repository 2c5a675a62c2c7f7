# LVGL's built-in Montserrat fonts (Medium weight, printable ASCII, the degree
# sign and the bullet) merged with LVGL's symbol glyphs from Font Awesome 5
# Free, generated at build time by lv_font_conv and added to the target lvgl.
# The letters, their advance widths and their kerning are LVGL's own: the
# same Montserrat release, drawn by the same converter release's FreeType
# build, with kerning by classes; the symbols come from the free Font
# Awesome release and may differ from LVGL's by a few pixels.
include(${CMAKE_SOURCE_DIR}/tools/fontconv/LvFontConv.cmake)

set(_mont "${ROBOT_NODE_MODULES}/fontsource-montserrat/files/montserrat-latin-500-normal.woff")
set(_raster "${ROBOT_NODE_MODULES}/lv_font_conv_1.5.2/lib/freetype/build/ft_render.js")
foreach(f _mont _raster)
  if(NOT EXISTS "${${f}}")
    message(FATAL_ERROR "${${f}} missing: run scripts/setup")
  endif()
endforeach()
set(_fa "${ROBOT_NODE_MODULES}/@fortawesome/fontawesome-free/webfonts")

# The LV_SYMBOL_* code points. NEW_LINE (U+F8A2) is not in the free font
# set; its glyph is the free "level-down-alt" arrow (U+F3BE).
set(_symbols_solid
  0xF001,0xF008,0xF00B,0xF00C,0xF00D,0xF011,0xF013,0xF015,0xF019,0xF01C,
  0xF021,0xF026,0xF027,0xF028,0xF03E,0xF043,0xF048,0xF04B,0xF04C,0xF04D,
  0xF051,0xF052,0xF053,0xF054,0xF067,0xF068,0xF06E,0xF070,0xF071,0xF074,
  0xF077,0xF078,0xF079,0xF07B,0xF093,0xF095,0xF0C4,0xF0C5,0xF0C7,0xF0C9,
  0xF0E0,0xF0E7,0xF0EA,0xF0F3,0xF11C,0xF124,0xF15B,0xF1EB,0xF240,0xF241,
  0xF242,0xF243,0xF244,0xF2ED,0xF304,0xF55A,0xF7C2)
string(REPLACE ";" "" _symbols_solid "${_symbols_solid}")
set(_symbols_brands 0xF287,0xF293)   # USB, Bluetooth

set(LV_MONTSERRAT_SOURCES "")
foreach(size 14 20 22 24 26 30)
  robot_lv_font(LV_MONTSERRAT_SOURCES lv_font_montserrat_${size}
    SIZE ${size} BPP 4
    RASTERIZER "${_raster}"
    OPTIONS --force-fast-kern-format
    SOURCES
      --font "${_mont}" -r 0x20-0x7E,0xB0,0x2022
      --font "${_fa}/fa-solid-900.woff" -r "${_symbols_solid}" -r "0xF3BE=>0xF8A2"
      --font "${_fa}/fa-brands-400.woff" -r "${_symbols_brands}"
    OUTPUT_DIR "${CMAKE_CURRENT_BINARY_DIR}/montserrat")
endforeach()
target_sources(lvgl PRIVATE ${LV_MONTSERRAT_SOURCES})
# for the tests that hold them against LVGL's own
set_property(GLOBAL PROPERTY ROBOT_LV_MONTSERRAT_SOURCES ${LV_MONTSERRAT_SOURCES})
