#!/usr/bin/python3
"""Compares two bitmap fonts written by lv_font_conv (--format lvgl) glyph
by glyph: line height and base line, each glyph's advance width, box,
offsets and pixels, and the kerning value of every pair of glyphs, as the
text layout sees them.

    lv_font_compare.py OURS.c THEIRS.c [--range LO-HI]...

--range limits the comparison to these code points (hex or decimal, the
bounds included; "0x41" alone is one code point). Prints one line per
difference and exits 1 when there is any, 0 when the fonts agree.
"""
import re
import sys


def _array(text, name):
    """The numbers of the C array `name` (comments dropped)."""
    m = re.search(r'\b' + re.escape(name) + r'\[\]\s*=\s*\{(.*?)\n\}', text, re.S)
    if not m:
        return None
    body = re.sub(r'/\*.*?\*/', '', m.group(1), flags=re.S)
    return [int(v, 0) for v in re.findall(r'-?(?:0x[0-9a-fA-F]+|\d+)', body)]


def _field(text, struct, name, default=None):
    m = re.search(struct + r'\s*=\s*\{(.*?)\n\}', text, re.S)
    if not m:
        return default
    f = re.search(r'\.' + name + r'\s*=\s*([^,\n]+)', m.group(1))
    return f.group(1).strip() if f else default


class Font:
    def __init__(self, path):
        with open(path, encoding='utf-8') as fh:
            text = fh.read()
        self.path = path
        self.bpp = int(_field(text, r'font_dsc', 'bpp'))
        if int(_field(text, r'font_dsc', 'bitmap_format', '0')) != 0:
            raise SystemExit(f'{path}: compressed bitmaps are not compared')
        self.kern_scale = int(_field(text, r'font_dsc', 'kern_scale', '0'))
        font = r'\blv_font_t\s+\w+'
        self.line_height = int(_field(text, font, 'line_height'))
        self.base_line = int(_field(text, font, 'base_line'))
        self.underline = (int(_field(text, font, 'underline_position', '0')),
                          int(_field(text, font, 'underline_thickness', '0')))
        # Glyph ids follow the order of the bitmaps, id 0 being reserved.
        bitmap = re.search(r'glyph_bitmap\[\]\s*=\s*\{(.*?)\n\};', text, re.S).group(1)
        parts = re.split(r'/\* U\+([0-9A-F]+) .*?\*/', bitmap)
        codes = [int(c, 16) for c in parts[1::2]]
        data = [int(v, 16) for v in re.findall(r'0x[0-9a-fA-F]+', ''.join(parts[2::2]))]
        dsc = re.findall(r'\{\.bitmap_index = (\d+), \.adv_w = (\d+), \.box_w = (\d+), '
                         r'\.box_h = (\d+), \.ofs_x = (-?\d+), \.ofs_y = (-?\d+)\}', text)
        if len(dsc) != len(codes) + 1:
            raise SystemExit(f'{path}: {len(codes)} bitmaps but {len(dsc) - 1} glyph descriptions')
        self.gid = {}
        self.glyphs = {}
        for gid, code in enumerate(codes, start=1):
            index, adv_w, box_w, box_h, ofs_x, ofs_y = (int(v) for v in dsc[gid])
            self.gid[code] = gid
            self.glyphs[code] = (adv_w, box_w, box_h, ofs_x, ofs_y,
                                 self._pixels(data, index, box_w * box_h))
        self._kern_init(text)

    def _pixels(self, data, index, n):
        out = []
        for k in range(n):
            bit = k * self.bpp
            byte = data[index + bit // 8]
            out.append((byte >> (8 - bit % 8 - self.bpp)) & ((1 << self.bpp) - 1))
        return tuple(out)

    def _kern_init(self, text):
        self.classes = None
        self.pairs = {}
        left = _array(text, 'kern_left_class_mapping')
        if left is not None:
            right = _array(text, 'kern_right_class_mapping')
            values = _array(text, 'kern_class_values')
            rcnt = int(_field(text, r'kern_classes', 'right_class_cnt'))
            self.classes = (left, right, values, rcnt)
            return
        ids = _array(text, 'kern_pair_glyph_ids')
        if ids is not None:
            values = _array(text, 'kern_pair_values')
            for k, v in enumerate(values):
                self.pairs[(ids[2 * k], ids[2 * k + 1])] = v

    def kern(self, left, right):
        """Kerning of the glyph pair in 1/16 px, as the layout adds it."""
        gl, gr = self.gid.get(left), self.gid.get(right)
        if gl is None or gr is None:
            return 0
        value = 0
        if self.classes:
            lmap, rmap, values, rcnt = self.classes
            lc, rc = lmap[gl], rmap[gr]
            if lc and rc:
                value = values[(lc - 1) * rcnt + (rc - 1)]
        else:
            value = self.pairs.get((gl, gr), 0)
        return (value * self.kern_scale) >> 4


def _parse_range(text):
    lo, _, hi = text.partition('-')
    return int(lo, 0), int(hi or lo, 0)


def compare(ours, theirs, ranges):
    def wanted(code):
        return not ranges or any(lo <= code <= hi for lo, hi in ranges)

    out = []
    for name in ('line_height', 'base_line', 'underline'):
        a, b = getattr(ours, name), getattr(theirs, name)
        if a != b:
            out.append(f'{name}: ours {a}, theirs {b}')
    codes = sorted(c for c in set(ours.glyphs) | set(theirs.glyphs) if wanted(c))
    fields = ('adv_w', 'box_w', 'box_h', 'ofs_x', 'ofs_y')
    common = []
    for c in codes:
        a, b = ours.glyphs.get(c), theirs.glyphs.get(c)
        if a is None or b is None:
            out.append(f'U+{c:04X}: only in {"theirs" if a is None else "ours"}')
            continue
        common.append(c)
        diffs = [f'{n} {x} vs {y}' for n, x, y in zip(fields, a, b) if x != y]
        if not diffs and a[5] != b[5]:
            n = sum(1 for x, y in zip(a[5], b[5]) if x != y)
            diffs.append(f'{n} of {len(a[5])} pixels')
        if diffs:
            out.append(f'U+{c:04X}: ' + ', '.join(diffs))
    for lc in common:
        for rc in common:
            a, b = ours.kern(lc, rc), theirs.kern(lc, rc)
            if a != b:
                out.append(f'kerning U+{lc:04X} U+{rc:04X}: ours {a}, theirs {b} (1/16 px)')
    return common, out


def main(argv):
    args, ranges = [], []
    it = iter(argv[1:])
    for a in it:
        if a == '--range':
            ranges.append(_parse_range(next(it)))
        else:
            args.append(a)
    if len(args) != 2:
        sys.stderr.write(__doc__)
        return 2
    ours, theirs = Font(args[0]), Font(args[1])
    common, diffs = compare(ours, theirs, ranges)
    for line in diffs:
        print(line)
    pairs = sum(1 for lc in common for rc in common if theirs.kern(lc, rc))
    print(f'{args[0]}: {len(common)} glyphs and {pairs} kerned pairs compared, '
          f'{len(diffs)} differences')
    return 1 if diffs else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
