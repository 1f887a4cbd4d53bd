#!/usr/bin/env python3
"""Writes tests/qex/text/linebreak_joiner_oracle.inc: line-break opportunities
around a zero width joiner followed by combining marks, as ICU's line break
iterator (Debian's libicu72, Unicode 15.0) finds them.

Usage: tools/linebreak_joiner_oracle.py [OUTPUT]

LineBreakTest.txt holds ZWJ only at the start of a text, so the rules LB8a
(no break right after ZWJ) and LB9 (X (CM|ZWJ)* is X) meeting in the middle
of a text are not shown there. Every case is a character of one class, then
one of the joiner sequences below, then a character of another class; the
table holds the flag before every code point from the joiner sequence on
(0 none, 1 allowed, 2 required).

Quotation marks (QU) are left out: ICU 72 follows Unicode 15.0's LB15a and
LB15b for them, which this program's rule set does not have.
"""

import ctypes
import ctypes.util
import glob
import os
import sys

# One character of each class the cases use (LineBreak.txt, Unicode 15.0).
SAMPLES = [
    ("AL", 0x61), ("HL", 0x5D0), ("ID", 0x4E00), ("NU", 0x31), ("OP", 0x28), ("CL", 0x7D),
    ("CP", 0x29), ("BA", 0x2010), ("HY", 0x2D), ("EX", 0x21), ("IS", 0x2C), ("SY", 0x2F),
    ("PR", 0x24), ("PO", 0x25), ("NS", 0x3005), ("JL", 0x1100), ("JV", 0x1160), ("JT", 0x11A8),
    ("H2", 0xAC00), ("H3", 0xAC01), ("RI", 0x1F1E6), ("EB", 0x261D), ("EM", 0x1F3FB),
    ("B2", 0x2014), ("GL", 0xA0), ("WJ", 0x2060), ("IN", 0x2024), ("BB", 0xB4), ("CB", 0xFFFC),
    ("SP", 0x20), ("ZW", 0x200B), ("BK", 0x0C),
]
ZWJ, ACUTE, GRAVE = 0x200D, 0x301, 0x300
# What stands between the two characters.
JOINS = [
    ("ZWJ CM", [ZWJ, ACUTE]),
    ("ZWJ CM CM", [ZWJ, ACUTE, GRAVE]),
    ("CM ZWJ CM", [ACUTE, ZWJ, GRAVE]),
    ("ZWJ ZWJ CM", [ZWJ, ZWJ, ACUTE]),
]
AFTER = [name for name, _ in SAMPLES if name != "BK"]
# Every text starts with a letter, so that the character before the joiner
# never stands at the start of a word: ICU already keeps a word-initial
# hyphen with the letter after it (a rule Unicode took up in 15.1 as LB20a).
PREFIX = 0x78
# Pairs whose answer comes from a rule of a later Unicode version that ICU 72
# already applies: ICU's numbers may begin with IS (".5"), which Unicode 15.1
# took into LB25; under this program's rules IS before NU is a break.
LEFT_OUT = {("IS", "NU")}

UBRK_LINE = 2
UBRK_DONE = -1
UBRK_LINE_HARD = 100


def load_icu():
    paths = sorted(glob.glob("/usr/lib/*/libicuuc.so.[0-9]*")) + sorted(glob.glob("/usr/lib/libicuuc.so.[0-9]*"))
    name = ctypes.util.find_library("icuuc")
    if name:
        paths.insert(0, name)
    for path in paths:
        try:
            lib = ctypes.CDLL(path)
        except OSError:
            continue
        for suffix in [""] + ["_%d" % v for v in range(80, 50, -1)]:
            if hasattr(lib, "ubrk_open" + suffix):
                return lib, suffix, path
    raise SystemExit("ICU's common library (libicu72 or another) is not installed")


class Icu:
    def __init__(self):
        self.lib, self.suffix, self.path = load_icu()
        self.open = self.fn("ubrk_open", ctypes.c_void_p,
                            [ctypes.c_int, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_int32,
                             ctypes.POINTER(ctypes.c_int)])
        self.next = self.fn("ubrk_next", ctypes.c_int32, [ctypes.c_void_p])
        self.first = self.fn("ubrk_first", ctypes.c_int32, [ctypes.c_void_p])
        self.status = self.fn("ubrk_getRuleStatus", ctypes.c_int32, [ctypes.c_void_p])
        self.close = self.fn("ubrk_close", None, [ctypes.c_void_p])
        version = (ctypes.c_uint8 * 4)()
        self.fn("u_getUnicodeVersion", None, [ctypes.c_void_p])(version)
        self.unicode = "%d.%d" % (version[0], version[1])

    def fn(self, name, restype, argtypes):
        f = getattr(self.lib, name + self.suffix)
        f.restype = restype
        f.argtypes = argtypes
        return f

    # {UTF-16 index: 1 allowed or 2 required} of the text's boundaries.
    def boundaries(self, cps):
        units = "".join(chr(c) for c in cps).encode("utf-16-le")
        buf = ctypes.create_string_buffer(units, len(units) + 2)
        err = ctypes.c_int(0)
        it = self.open(UBRK_LINE, b"en", buf, len(units) // 2, ctypes.byref(err))
        if err.value > 0 or not it:
            raise SystemExit("ubrk_open failed: %d" % err.value)
        out = {}
        self.first(it)
        while True:
            b = self.next(it)
            if b == UBRK_DONE:
                break
            out[b] = 2 if self.status(it) >= UBRK_LINE_HARD else 1
        self.close(it)
        return out


# Flags (0 none, 1 allowed, 2 required) before each code point of the text
# from index `first` on, and "2" for the end of the text.
def boundary_flags(icu, cps, first):
    found = icu.boundaries(cps)
    out, u16 = "", 0
    for k, c in enumerate(cps):
        if k >= first:
            out += str(found.get(u16, 0))
        u16 += 2 if c > 0xFFFF else 1
    return out + "2"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "tests", "qex", "text", "linebreak_joiner_oracle.inc")
    icu = Icu()
    code = dict(SAMPLES)
    with open(out_path, "w") as f:
        f.write("// Generated by tools/linebreak_joiner_oracle.py from ICU's line break iterator\n")
        f.write("// (%s, Unicode %s). Do not edit.\n" % (os.path.basename(icu.path), icu.unicode))
        f.write("// Each text is U+%04X, the character before, a joiner sequence and the\n" % PREFIX)
        f.write("// character after; the flags stand before every code point from the\n")
        f.write("// sequence on and at the end, one group per sequence.\n")
        f.write("static const JoinerSequence JOINER_SEQUENCES[] = {\n")
        for name, join in JOINS:
            f.write('    {"%s", {%s}, %d},\n' % (name, ", ".join("0x%04X" % c for c in join), len(join)))
        f.write("};\n")
        f.write("static const JoinerCase JOINER_CASES[] = {\n")
        rows = 0
        for before, bcp in SAMPLES:
            for after in AFTER:
                if (before, after) in LEFT_OUT:
                    continue
                groups = [boundary_flags(icu, [PREFIX, bcp] + join + [code[after]], 2) for _, join in JOINS]
                f.write('    {"%s", "%s", 0x%04X, 0x%04X, "%s"},\n' % (before, after, bcp, code[after], " ".join(groups)))
                rows += 1
        f.write("};\n")
    print("%d cases of %d sequences -> %s" % (rows, len(JOINS), out_path))


if __name__ == "__main__":
    main()
