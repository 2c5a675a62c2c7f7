#!/usr/bin/env node
// Runs lv_font_conv with two additions:
//  * "--symbols-file <file>" becomes "--symbols <characters of the file>"
//    (UTF-8, line breaks and blanks ignored, duplicates dropped);
//  * the "Opts:" header comment is rewritten with paths relative to the
//    source tree, so the generated file does not depend on where it is built.
// Usage: run_font_conv.js <lv_font_conv.js> <lv_font_conv arguments...>
'use strict';
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

const [conv, ...rest] = process.argv.slice(2);
const args = [];
let output = null;
for (let i = 0; i < rest.length; i++) {
  const a = rest[i];
  if (a === '--symbols-file') {
    const text = fs.readFileSync(rest[++i], 'utf8');
    const chars = [...new Set([...text].filter((c) => !/\s/.test(c)))];
    args.push('--symbols', chars.join(''));
    continue;
  }
  if (a === '-o') output = rest[i + 1];
  args.push(a);
}
const r = spawnSync(process.execPath, [conv, ...args], { encoding: 'utf8' });
process.stdout.write(r.stdout || '');
process.stderr.write(r.stderr || '');
if (r.status !== 0) process.exit(r.status === null ? 1 : r.status);
// A missing glyph is only a warning for lv_font_conv; here it is an error,
// since a font that lacks what it was asked for draws nothing at run time.
if (/doesn't have any characters|not found/i.test(r.stderr || '')) {
  if (output) fs.rmSync(output, { force: true });
  process.exit(1);
}
if (output) {
  let c = fs.readFileSync(output, 'utf8');
  c = c.replace(/^ \* Opts: .*$/m, (line) => {
    line = line.replace(/(?:\/[^\s\/]+)+\/([^\s\/]+)/g, (m, base) => path.basename(m));
    return line.length > 400 ? line.slice(0, 400) + ' ...' : line;
  });
  fs.writeFileSync(output, c);
}
