// Compares the calendar's Chinese dates (lunar_dump output) for every day
// 1901..2099 with the lunar-javascript library, and checks the names of a
// few festivals. Usage: check_lunar.js <lunar_dump> <node_modules dir>
'use strict';
const { execFileSync } = require('child_process');
const path = require('path');
const { Solar } = require(path.join(process.argv[3], 'lunar-javascript'));

const out = execFileSync(process.argv[2], { encoding: 'utf8', maxBuffer: 64 << 20 });
const lines = out.trim().split('\n');
let bad = 0;
let checked = 0;
const names = new Map();
for (const line of lines) {
  const [iso, ours, name] = line.split(' ');
  names.set(iso, name);
  const [y, m, d] = iso.split('-').map(Number);
  const l = Solar.fromYmd(y, m, d).getLunar();
  const lm = l.getMonth();
  const want = `${l.getYear()}/${Math.abs(lm)}${lm < 0 ? 'L' : ''}/${l.getDay()}`;
  checked++;
  if (ours !== want) {
    if (bad < 10) console.log(`${iso}: calendar ${ours}, lunar-javascript ${want}`);
    bad++;
  }
  // the lunar new year and the mid-autumn festival carry their names
  if (lm === 1 && l.getDay() === 1 && name !== '春节') {
    console.log(`${iso}: new year named ${name}`);
    bad++;
  }
  if (lm === 8 && l.getDay() === 15 && name !== '中秋节') {
    console.log(`${iso}: mid-autumn named ${name}`);
    bad++;
  }
}
if (checked !== 72684) {
  console.log(`expected 72684 days, got ${checked}`);
  bad++;
}
if (names.get('2025-01-29') !== '春节') bad++;
console.log(`${checked - bad} passed, ${bad} failed`);
process.exit(bad ? 1 : 0);
