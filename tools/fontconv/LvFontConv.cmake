# Build-time font generation with LVGL's font converter (lv_font_conv, from
# npm, installed by scripts/setup into tools/node_modules).
#
#   robot_lv_font(<out_var> <name>
#                 SIZE <px> BPP <bits>
#                 SOURCES <font-file> <range-args...> [<font-file> ...]
#                 [OPTIONS <lv_font_conv options...>] [RASTERIZER <ft_render.js>]
#                 [OUTPUT_DIR <dir>] [DEPENDS <files...>])
#
# RASTERIZER draws the glyphs with another lv_font_conv release's FreeType
# build (its lib/freetype/build/ft_render.js); OPTIONS go to lv_font_conv.
# SOURCES is a list of "--font <file>" groups in lv_font_conv's own syntax
# (e.g. --font a.woff -r 0x20-0x7F --font b.ttf --symbols-file list.txt).
# "--symbols-file <file>" is expanded at build time to --symbols with the
# characters of that UTF-8 file, so large glyph sets can live in text files.
# Appends the generated C file to <out_var> in the caller's scope.

include_guard(GLOBAL)

set(ROBOT_NODE_MODULES "${CMAKE_SOURCE_DIR}/tools/node_modules"
    CACHE PATH "npm packages installed by scripts/setup")
find_program(ROBOT_NODE node REQUIRED)
# Cache variables, so that every folder that includes this file sees them.
set(ROBOT_LV_FONT_CONV "${ROBOT_NODE_MODULES}/lv_font_conv/lv_font_conv.js" CACHE INTERNAL "")
set(ROBOT_FONTCONV_RUNNER "${CMAKE_CURRENT_LIST_DIR}/run_font_conv.js" CACHE INTERNAL "")
set(ROBOT_FONTCONV_HOOK "${CMAKE_CURRENT_LIST_DIR}/use_rasterizer.js" CACHE INTERNAL "")
if(NOT EXISTS "${ROBOT_LV_FONT_CONV}")
  message(FATAL_ERROR "lv_font_conv not found in ${ROBOT_NODE_MODULES}: run scripts/setup")
endif()

function(robot_lv_font out_var name)
  cmake_parse_arguments(F "" "SIZE;BPP;OUTPUT_DIR;RASTERIZER" "SOURCES;DEPENDS;OPTIONS" ${ARGN})
  if(NOT F_OUTPUT_DIR)
    set(F_OUTPUT_DIR "${CMAKE_CURRENT_BINARY_DIR}/fonts")
  endif()
  set(out "${F_OUTPUT_DIR}/${name}.c")
  set(deps ${F_DEPENDS} "${ROBOT_FONTCONV_RUNNER}" "${ROBOT_LV_FONT_CONV}")
  set(raster "")
  if(F_RASTERIZER)
    set(raster --rasterizer "${F_RASTERIZER}")
    list(APPEND deps "${F_RASTERIZER}" "${ROBOT_FONTCONV_HOOK}")
  endif()
  # Every file named after --font or --symbols-file is an input.
  set(prev "")
  foreach(a IN LISTS F_SOURCES)
    if(prev STREQUAL "--font" OR prev STREQUAL "--symbols-file")
      list(APPEND deps "${a}")
    endif()
    set(prev "${a}")
  endforeach()
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${F_OUTPUT_DIR}"
    COMMAND "${ROBOT_NODE}" "${ROBOT_FONTCONV_RUNNER}" "${ROBOT_LV_FONT_CONV}"
            ${raster} --size ${F_SIZE} --bpp ${F_BPP} --no-compress ${F_OPTIONS} --format lvgl
            --lv-include lvgl.h --lv-font-name ${name} -o "${out}"
            ${F_SOURCES}
    DEPENDS ${deps}
    COMMENT "Generating font ${name}"
    VERBATIM)
  set(${out_var} ${${out_var}} "${out}" PARENT_SCOPE)
endfunction()
