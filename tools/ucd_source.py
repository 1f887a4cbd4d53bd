"""Reader of Unicode Character Database files for the table generators.

A source is a folder of the UCD's own text files (UnicodeData.txt, extracted/,
emoji/, auxiliary/): Debian's unicode-data installs Unicode 15.0 under
/usr/share/unicode, and tools/ucd_export.mjs writes the files of a newer
version in the same form from the npm package @unicode/unicode-<version>.
"""

import os
import re

MAX_CP = 0x10FFFF


class UcdSource:
    def __init__(self, folder):
        self.folder = folder
        if not os.path.exists(os.path.join(folder, "extracted", "DerivedBidiClass.txt")):
            raise SystemExit("no extracted/DerivedBidiClass.txt in " + folder)
        self._unicode_data = None

    # The version of the data, e.g. "15.0.0".
    def version(self):
        with open(os.path.join(self.folder, "extracted", "DerivedBidiClass.txt")) as f:
            m = re.search(r"-(\d+\.\d+\.\d+)\.txt", f.readline())
            return m.group(1) if m else "unknown"

    def describe(self):
        return "Unicode %s" % self.version()

    def _txt_lines(self, name):
        with open(os.path.join(self.folder, name + ".txt"), encoding="utf-8") as f:
            for line in f:
                yield line.rstrip("\n")

    # Ranges of a property file: [(first, last, value)] from field 1 of the
    # data lines, and its "@missing" defaults [(first, last, value)].
    def property_ranges(self, name):
        ranges, missing = [], []
        for line in self._txt_lines(name):
            m = re.match(r"#\s*@missing:\s*([0-9A-F]+)\.\.([0-9A-F]+)\s*;\s*([^;#\s]+)", line)
            if m:
                missing.append((int(m.group(1), 16), int(m.group(2), 16), m.group(3)))
                continue
            body = line.split("#", 1)[0].strip()
            if not body:
                continue
            parts = [p.strip() for p in body.split(";")]
            cps = parts[0].split("..")
            ranges.append((int(cps[0], 16), int(cps[-1], 16), parts[1]))
        return ranges, missing

    # UnicodeData records as (first, last, name, category, bidi, decomposition);
    # First/Last pairs become one range.
    def unicode_data(self):
        if self._unicode_data is not None:
            return self._unicode_data
        rows = []
        for line in self._txt_lines("UnicodeData"):
            f = line.split(";")
            if len(f) < 6:
                continue
            rows.append((int(f[0], 16), f[1], f[2], f[4], f[5]))
        out = []
        i = 0
        while i < len(rows):
            cp, name, gc, bc, dec = rows[i]
            if name.endswith(", First>") and i + 1 < len(rows):
                out.append((cp, rows[i + 1][0], name, gc, bc, dec))
                i += 2
                continue
            out.append((cp, cp, name, gc, bc, dec))
            i += 1
        self._unicode_data = out
        return out

    # [(code point, paired bracket, "o" or "c")]
    def bidi_brackets(self):
        out = []
        for line in self._txt_lines("BidiBrackets"):
            body = line.split("#", 1)[0].strip()
            if body:
                p = [x.strip() for x in body.split(";")]
                out.append((int(p[0], 16), int(p[1], 16), p[2]))
        return out

    # [(code point, Bidi_Mirroring_Glyph)]
    def bidi_mirroring(self):
        out = []
        for line in self._txt_lines("BidiMirroring"):
            body = line.split("#", 1)[0].strip()
            if body:
                p = [x.strip() for x in body.split(";")]
                out.append((int(p[0], 16), int(p[1], 16)))
        return sorted(out)


# A flat array of one value per code point: defaults first (in file order, so
# later and narrower "@missing" lines win), then the listed ranges.
def flat_property(ranges, missing, default):
    values = [default] * (MAX_CP + 1)
    for lo, hi, v in missing:
        values[lo:hi + 1] = [v] * (hi - lo + 1)
    for lo, hi, v in ranges:
        values[lo:hi + 1] = [v] * (hi - lo + 1)
    return values


def general_categories(src):
    ranges, _ = src.property_ranges("extracted/DerivedGeneralCategory")
    return flat_property(ranges, [], "Cn")
