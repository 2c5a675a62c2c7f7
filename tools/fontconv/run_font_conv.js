#!/usr/bin/env node
// Runs lv_font_conv with two additions:
//  * "--symbols-file <file>" becomes "--symbols <characters of the file>"
//    (UTF-8, line breaks and blanks ignored, duplicates dropped);
//  * the "Opts:" header comment is rewritten with paths relative to the
//    source tree, so the generated file does not depend on where it is built.
//  * "--rasterizer <ft_render.js>" draws the glyphs with that FreeType build
//    (see use_rasterizer.js).
// Usage: run_font_conv.js <lv_font_conv.js> <lv_font_conv arguments...>
'use strict';
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

const [conv, ...rest] = process.argv.slice(2);
const args = [];
let output = null;
let pending = null; // characters from --symbols-file for the current --font
let rasterizer = null;
const wanted = new Set(); // every code point the font must end up with
// "-r a-b=>c,d": the code points of the output side.
const addRanges = (spec) => {
  for (const part of spec.split(',')) {
    const [src, dst] = part.split('=>');
    const [lo, hi] = src.split('-').map((v) => Number(v));
    const start = dst === undefined ? lo : Number(dst);
    for (let k = 0; k <= (hi === undefined ? 0 : hi - lo); k++) wanted.add(start + k);
  }
};
const flush = () => {
  if (pending && pending.size) args.push('--symbols', [...pending].join(''));
  if (pending) for (const c of pending) wanted.add(c.codePointAt(0));
  pending = null;
};
for (let i = 0; i < rest.length; i++) {
  const a = rest[i];
  if (a === '--symbols-file') {
    const text = fs.readFileSync(rest[++i], 'utf8');
    pending = pending || new Set();
    // ASCII comes from each font's -r ranges; files add the rest.
    for (const c of text) if (c.codePointAt(0) > 0x7f && !/\s/.test(c)) pending.add(c);
    continue;
  }
  if (a === '--rasterizer') {
    rasterizer = rest[++i];
    continue;
  }
  if (a === '--font') flush();
  if (a === '-o') output = rest[i + 1];
  if (a === '-r' || a === '--range') addRanges(rest[i + 1]);
  if (a === '--symbols') for (const c of rest[i + 1]) wanted.add(c.codePointAt(0));
  args.push(a);
}
flush();
const hook = rasterizer ? ['-r', path.join(__dirname, 'use_rasterizer.js')] : [];
const env = rasterizer ? { ...process.env, ROBOT_FT_RENDER: path.resolve(rasterizer) } : process.env;
const r = spawnSync(process.execPath, [...hook, conv, ...args], { encoding: 'utf8', env });
process.stdout.write(r.stdout || '');
process.stderr.write(r.stderr || '');
if (r.status !== 0) process.exit(r.status === null ? 1 : r.status);
// A missing glyph is only a warning for lv_font_conv; here it is an error,
// since a font that lacks what it was asked for draws nothing at run time.
const fail = (msg) => {
  process.stderr.write(msg + '\n');
  if (output) fs.rmSync(output, { force: true });
  process.exit(1);
};
if (/doesn't have any characters|not found/i.test(r.stderr || '')) fail('glyphs missing');
if (output) {
  let c = fs.readFileSync(output, 'utf8');
  // lv_font_conv drops symbols that its font lacks without a word.
  const got = new Set([...c.matchAll(/\/\* U\+([0-9A-F]+) /g)].map((m) => parseInt(m[1], 16)));
  const lost = [...wanted].filter((u) => !got.has(u));
  if (lost.length) {
    fail(`${output}: no glyph for ${lost.map((u) => 'U+' + u.toString(16).toUpperCase() +
      ' "' + String.fromCodePoint(u) + '"').join(', ')}`);
  }
  c = c.replace(/^ \* Opts: .*$/m, (line) => {
    line = line.replace(/(?:\/[^\s\/]+)+\/([^\s\/]+)/g, (m, base) => path.basename(m));
    return line.length > 400 ? line.slice(0, 400) + ' ...' : line;
  });
  fs.writeFileSync(output, c);
}
