"""Writers and readers of the hotword engine's file forms, for fixtures.

Written against the file format description, apart from the engine's C++
code, so that the two can be checked against each other:

  * a binary file starts with 0x00 0x42; anything else is a text file;
  * token: text "tok "; binary 0x00 0x45, the scrambled token, " ";
  * bool: text "T "/"F "; binary "T"/"F";
  * int32 / float32: text "%d " / "%.7g "; binary 0x04 and 4 bytes (LE);
  * int list: text "[ a b ]\\n"; binary 0x04, count, values;
  * matrix: token "FM", rows, cols, row-major floats (binary) or
    " [\\n  a b \\n  c d ]\\n" (text); vector: "FV", dim, floats or
    " [ a b ]\\n";
  * resource file: offsets and configuration header, packed files after.

Command line:
  harklo.py pack [--text] OUT CONFIG...   write a resource file
  harklo.py unpack RESOURCE               print its configuration
"""

import struct
import sys

import numpy as np

SCRAMBLE_BYTE = 0x5C
WHITESPACE = b" \t\n\r\f\v"
BINARY_MARKER = b"\x00B"
TOKEN_MARK = b"\x00E"


class FormatError(Exception):
    pass


def scramble(token):
    """Scrambles or unscrambles a token (bytes); its own inverse."""
    out = bytearray()
    for b in token:
        x = b ^ SCRAMBLE_BYTE
        if x in WHITESPACE or b == SCRAMBLE_BYTE:
            out.append(b)
        else:
            out.append(x)
    return bytes(out)


def _as_bytes(token):
    return token.encode("latin-1") if isinstance(token, str) else bytes(token)


def format_float(value):
    """A float as a C++ stream with 7 significant digits prints it."""
    v = float(np.float32(value))
    if v != v:
        return "-nan" if np.signbit(np.float32(value)) else "nan"
    if v in (float("inf"), float("-inf")):
        return "inf" if v > 0 else "-inf"
    return "%.7g" % v


class Writer:
    def __init__(self, binary, marker=True):
        self.binary = binary
        self.out = bytearray(BINARY_MARKER if (binary and marker) else b"")

    def data(self):
        return bytes(self.out)

    def raw(self, data):
        self.out += data

    def token(self, token):
        t = _as_bytes(token)
        if not t or any(c in WHITESPACE for c in t):
            raise FormatError("bad token %r" % (t,))
        if self.binary:
            self.out += TOKEN_MARK + scramble(t) + b" "
        else:
            self.out += t + b" "

    def bool(self, value):
        self.out += b"T" if value else b"F"
        if not self.binary:
            self.out += b" "

    def int32(self, value):
        if self.binary:
            self.out += b"\x04" + struct.pack("<i", int(value))
        else:
            self.out += b"%d " % int(value)

    def float32(self, value):
        if self.binary:
            self.out += b"\x04" + np.float32(value).tobytes()
        else:
            self.out += format_float(value).encode() + b" "

    def int_list(self, values):
        if self.binary:
            self.out += b"\x04" + struct.pack("<i", len(values))
            self.out += np.asarray(values, dtype="<i4").tobytes()
        else:
            self.out += b"[ " + b"".join(b"%d " % int(v) for v in values) + b"]\n"

    def matrix(self, m):
        m = np.asarray(m, dtype=np.float32)
        rows, cols = m.shape
        if rows == 0 or cols == 0:
            rows = cols = 0
        if self.binary:
            self.token("FM")
            self.int32(rows)
            self.int32(cols)
            self.out += m.astype("<f4").tobytes() if rows else b""
        elif cols == 0:
            self.out += b" [ ]\n"
        else:
            self.out += b" ["
            for r in range(rows):
                self.out += b"\n  " + b"".join(
                    format_float(x).encode() + b" " for x in m[r])
            self.out += b"]\n"

    def vector(self, v):
        v = np.asarray(v, dtype=np.float32).reshape(-1)
        if self.binary:
            self.token("FV")
            self.int32(len(v))
            self.out += v.astype("<f4").tobytes()
        else:
            self.out += b" [ " + b"".join(
                format_float(x).encode() + b" " for x in v) + b"]\n"


class Reader:
    def __init__(self, data, offset=0):
        self.data = bytes(data)
        self.pos = offset
        if self.data[offset:offset + 2] == BINARY_MARKER:
            self.binary = True
            self.pos += 2
        else:
            self.binary = False

    def _peek(self):
        return self.data[self.pos] if self.pos < len(self.data) else -1

    def _skip_ws(self):
        while self.pos < len(self.data) and self.data[self.pos] in WHITESPACE:
            self.pos += 1

    def _word(self):
        self._skip_ws()
        start = self.pos
        while self.pos < len(self.data) and self.data[self.pos] not in WHITESPACE:
            self.pos += 1
        return self.data[start:self.pos]

    def _take(self, n):
        if self.pos + n > len(self.data):
            raise FormatError("file ends at %d" % len(self.data))
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def _token_raw(self):
        if self.binary and self.data[self.pos:self.pos + 2] == TOKEN_MARK:
            self.pos += 2
            return scramble(self._word())
        return self._word()

    def token(self):
        t = self._token_raw()
        if not t:
            raise FormatError("no token at %d" % self.pos)
        if self._peek() not in WHITESPACE:
            raise FormatError("no space after token %r" % (t,))
        self.pos += 1
        return t.decode("latin-1")

    def expect(self, token):
        t = self._token_raw().decode("latin-1")
        if t != token:
            raise FormatError("expected %r, got %r" % (token, t))
        self.pos += 1

    def peek(self):
        saved = self.pos
        t = self._token_raw()
        self.pos = saved
        if len(t) >= 2 and t[:1] == b"<":
            return t[1]
        if not t or t == b"<":
            return -1
        return t[0]

    def at_end(self):
        self._skip_ws()
        return self.pos >= len(self.data)

    def bool(self):
        if not self.binary:
            self._skip_ws()
        c = self._take(1)
        if c not in (b"T", b"F"):
            raise FormatError("bad bool %r" % (c,))
        return c == b"T"

    def _size_byte(self):
        if self._take(1) != b"\x04":
            raise FormatError("bad size byte at %d" % (self.pos - 1))

    def int32(self):
        if self.binary:
            self._size_byte()
            return struct.unpack("<i", self._take(4))[0]
        return int(self._word())

    def float32(self):
        if self.binary:
            self._size_byte()
            return np.frombuffer(self._take(4), dtype="<f4")[0]
        return np.float32(float(self._word()))

    def int_list(self):
        if self.binary:
            self._size_byte()
            n = struct.unpack("<i", self._take(4))[0]
            if n < 0 or 4 * n > len(self.data) - self.pos:
                raise FormatError("bad list size %d" % n)
            return [int(x) for x in np.frombuffer(self._take(4 * n), dtype="<i4")]
        self.expect("[")
        values = []
        while True:
            w = self._word()
            if w == b"]":
                return values
            if not w:
                raise FormatError("list not closed")
            values.append(int(w))

    def _text_values(self, allow_rows):
        self.expect("[")
        rows, row = [], []
        while True:
            w = self._word_keep_newlines()
            if w == b"\n":
                if not allow_rows:
                    raise FormatError("newline in a vector")
                if row:
                    rows.append(row)
                elif rows:
                    raise FormatError("empty row")
                row = []
            elif w == b"]":
                if row:
                    rows.append(row)
                if self.data[self.pos:self.pos + 1] == b"\n":
                    self.pos += 1
                return rows
            elif not w:
                raise FormatError("unclosed")
            else:
                row.append(np.float32(float(w)))

    def _word_keep_newlines(self):
        while self.pos < len(self.data) and self.data[self.pos] in b" \t":
            self.pos += 1
        if self.data[self.pos:self.pos + 1] == b"\n":
            self.pos += 1
            return b"\n"
        if self.data[self.pos:self.pos + 1] == b"]":
            self.pos += 1
            return b"]"
        start = self.pos
        while (self.pos < len(self.data)
               and self.data[self.pos] not in WHITESPACE + b"]"):
            self.pos += 1
        return self.data[start:self.pos]

    def matrix(self):
        if self.binary:
            self.expect("FM")
            rows, cols = self.int32(), self.int32()
            if rows < 0 or cols < 0 or 4 * rows * cols > len(self.data) - self.pos:
                raise FormatError("bad matrix size")
            m = np.frombuffer(self._take(4 * rows * cols), dtype="<f4")
            if rows == 0 or cols == 0:
                return np.zeros((0, 0), dtype=np.float32)
            return m.reshape(rows, cols).copy()
        rows = self._text_values(True)
        if not rows:
            return np.zeros((0, 0), dtype=np.float32)
        if len({len(r) for r in rows}) != 1:
            raise FormatError("inconsistent columns")
        return np.array(rows, dtype=np.float32)

    def vector(self):
        if self.binary:
            self.expect("FV")
            n = self.int32()
            if n < 0 or 4 * n > len(self.data) - self.pos:
                raise FormatError("bad vector size")
            return np.frombuffer(self._take(4 * n), dtype="<f4").copy()
        rows = self._text_values(False)
        return np.array(rows[0] if rows else [], dtype=np.float32)


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def pack_resource(binary, out_path, config):
    """Writes a resource file; returns its bytes."""
    tokens = config.split()
    paths, index = [], {}
    out_tokens = []
    for t in tokens:
        pieces = [p for p in t.split("=") if p]
        if len(pieces) == 1:
            out_tokens.append(t)
            continue
        if len(pieces) != 2:
            raise FormatError("bad option %r" % t)
        if "filename" not in pieces[0]:
            out_tokens.append(t)
            continue
        if pieces[1] not in index:
            index[pieces[1]] = len(paths)
            paths.append(pieces[1])
        out_tokens.append("%s=%d" % (pieces[0], index[pieces[1]]))
    contents = [read_file(p) for p in paths]
    w = Writer(binary)
    w.token("<ResourceFileOffsets>")
    w.token("<NumOffsets>")
    w.int32(len(paths))
    total = 0
    for c in contents:
        w.int32(total)
        total += len(c)
    w.token("</ResourceFileOffsets>")
    w.token("<Configuration>")
    w.token("<NumConfigs>")
    w.int32(len(out_tokens))
    for t in out_tokens:
        w.token(t)
    w.token("</Configuration>")
    for c in contents:
        w.raw(c)
    data = w.data()
    with open(out_path, "wb") as f:
        f.write(data)
    return data


def unpack_resource(path):
    """The configuration with file options pointing into the resource:
    name, NUL and the absolute byte position of the packed file."""
    r = Reader(read_file(path))
    r.expect("<ResourceFileOffsets>")
    r.expect("<NumOffsets>")
    n = r.int32()
    offsets = [r.int32() for _ in range(n)]
    r.expect("</ResourceFileOffsets>")
    r.expect("<Configuration>")
    r.expect("<NumConfigs>")
    m = r.int32()
    tokens = [r.token() for _ in range(m)]
    r.expect("</Configuration>")
    header_end = r.pos
    out = []
    for t in tokens:
        pieces = [p for p in t.split("=") if p]
        if len(pieces) == 2 and "filename" in pieces[0]:
            k = int(pieces[1])
            if not 0 <= k < n:
                raise FormatError("packed file %d of %d" % (k, n))
            out.append("%s=%s\0%d" % (pieces[0], path, header_end + offsets[k]))
        else:
            out.append(t)
    return "".join(t + " " for t in out)


def main(argv):
    if len(argv) >= 3 and argv[1] == "pack":
        args = argv[2:]
        binary = True
        if args[0] == "--text":
            binary = False
            args = args[1:]
        pack_resource(binary, args[0], " ".join(args[1:]))
        return 0
    if len(argv) == 3 and argv[1] == "unpack":
        sys.stdout.write(unpack_resource(argv[2]).replace("\0", "@") + "\n")
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
