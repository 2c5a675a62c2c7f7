// Preloaded (node -r) into lv_font_conv: its glyphs are drawn by the FreeType
// build in ROBOT_FT_RENDER (lib/freetype/build/ft_render.js of another
// lv_font_conv release) while the rest of the converter, the LVGL 9 writer
// included, stays this release's. Both releases load FreeType the same way.
'use strict';
const Module = require('module');
const path = require('path');

const rasterizer = process.env.ROBOT_FT_RENDER;
if (rasterizer) {
  const own = path.join('lv_font_conv', 'lib', 'freetype', 'build', 'ft_render.js');
  const resolve = Module._resolveFilename;
  Module._resolveFilename = function (request, ...rest) {
    const file = resolve.call(this, request, ...rest);
    return file.endsWith(path.sep + own) ? rasterizer : file;
  };
}
