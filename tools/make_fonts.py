#!/usr/bin/python3
"""Builds the small TrueType fonts of our own with fontTools.

    make_fonts.py own DEST        icons.ttf and symbols.ttf (the icon role and
                                  the symbols fallback) into DEST
    make_fonts.py fixtures DEST   tiny fonts the font tests read, into DEST

The output is byte for byte the same on every run (fixed time stamps), so the
committed copies can be checked against a fresh build.
"""
import math
import os
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

STAMP = 0x7C259DC0  # a fixed creation time (2020-01-01 in Mac epoch seconds)


# ---------------------------------------------------------------- outlines
# A shape is a list of contours; a contour is a list of (x, y, on_curve).

def rect(x0, y0, x1, y1):
    """Counter-clockwise in font units is a hole for TrueType; outer contours
    run clockwise."""
    return [(x0, y0, True), (x0, y1, True), (x1, y1, True), (x1, y0, True)]


def hole(contour):
    return list(reversed(contour))


def circle(cx, cy, r):
    """Eight quadratic arcs: on-curve points on the circle, off-curve points on
    the circumscribed octagon. Clockwise."""
    pts = []
    k = r / math.cos(math.pi / 8)
    for i in range(8):
        a = -2 * math.pi * i / 8 + math.pi / 2
        pts.append((round(cx + r * math.cos(a)), round(cy + r * math.sin(a)), True))
        b = a - math.pi / 8
        pts.append((round(cx + k * math.cos(b)), round(cy + k * math.sin(b)), False))
    return pts


def ring(cx, cy, r_out, r_in):
    return [circle(cx, cy, r_out), hole(circle(cx, cy, r_in))]


def polygon(points):
    return [(x, y, True) for x, y in points]


def stroke(x0, y0, x1, y1, w):
    """A straight bar of width w from (x0, y0) to (x1, y1), clockwise."""
    dx, dy = x1 - x0, y1 - y0
    n = math.hypot(dx, dy) or 1
    ox, oy = -dy / n * w / 2, dx / n * w / 2
    pts = [(x0 - ox, y0 - oy), (x0 + ox, y0 + oy), (x1 + ox, y1 + oy), (x1 - ox, y1 - oy)]
    pts = [(round(x), round(y)) for x, y in pts]
    # Keep the clockwise direction whatever the bar's heading.
    area = sum(pts[i][0] * pts[(i + 1) % 4][1] - pts[(i + 1) % 4][0] * pts[i][1] for i in range(4))
    if area > 0:
        pts.reverse()
    return polygon(pts)


def draw_glyph(contours):
    pen = TTGlyphPen(None)
    for contour in contours:
        # Start on an on-curve point when there is one.
        start = next((i for i, p in enumerate(contour) if p[2]), None)
        if start is None:
            # All off-curve: a closed chain of quadratic curves.
            pen.qCurveTo(*[(x, y) for x, y, _ in contour], None)
            pen.closePath()
            continue
        c = contour[start:] + contour[:start]
        pen.moveTo(c[0][:2])
        pending = []
        for x, y, on in c[1:]:
            if on:
                if pending:
                    pen.qCurveTo(*pending, (x, y))
                    pending = []
                else:
                    pen.lineTo((x, y))
            else:
                pending.append((x, y))
        if pending:
            pen.qCurveTo(*pending, c[0][:2])
        pen.closePath()
    return pen.glyph()


def composite(parts):
    """parts: (glyph name, (xscale, scale01, scale10, yscale) or None, dx, dy)
    or (glyph name, None, ('match', first point, second point))."""
    g = Glyph()
    g.numberOfContours = -1
    g.components = []
    for part in parts:
        c = GlyphComponent()
        c.glyphName = part[0]
        c.flags = 0
        if part[1] is not None:
            a, b, cc, d = part[1]
            c.transform = [[a, b], [cc, d]]
        if isinstance(part[2], tuple):
            c.firstPt, c.secondPt = part[2][1], part[2][2]
        else:
            c.x, c.y = part[2], part[3]
        g.components.append(c)
    return g


# ------------------------------------------------------------------- fonts

def finish(fb, path, names):
    fb.setupNameTable({"familyName": names, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=fb.font["hhea"].ascent, usWinAscent=fb.font["hhea"].ascent,
                usWinDescent=-fb.font["hhea"].descent)
    fb.setupPost()
    head = fb.font["head"]
    head.created = head.modified = STAMP
    fb.font.recalcTimestamp = False
    fb.save(path)


def build(path, family, upem, ascent, descent, glyphs, cmap, advances, extra=None):
    """glyphs: ordered {name: contours list or a composite Glyph}."""
    fb = FontBuilder(upem, isTTF=True)
    order = list(glyphs)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    built = {}
    for name, shape in glyphs.items():
        built[name] = shape if isinstance(shape, Glyph) else draw_glyph(shape)
    fb.setupGlyf(built)
    metrics = {}
    glyf = fb.font["glyf"]
    for name in order:
        g = glyf[name]
        g.recalcBounds(glyf)
        metrics[name] = (advances.get(name, upem), getattr(g, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent)
    if extra:
        extra(fb)
    finish(fb, path, family)


def notdef(upem):
    u = upem // 20
    return [rect(u, 0, 10 * u, 14 * u), hole(rect(2 * u, u, 9 * u, 13 * u))]


def make_icons(dest):
    """The icon role: private-use code points, 1000 units per em, every icon
    one em wide."""
    g = {".notdef": notdef(1000)}
    cmap = {}

    def icon(cp, name, shape):
        g[name] = shape
        if cp:
            cmap[cp] = name

    icon(0xE000, "check", [polygon([(120, 380), (380, 130), (880, 640), (800, 720), (380, 300), (200, 460)])])
    icon(0xE001, "close", [stroke(200, 100, 800, 700, 110), stroke(200, 700, 800, 100, 110)])
    icon(0xE002, "chevron_right", [polygon([(330, 60), (690, 400), (330, 740), (250, 660), (530, 400), (250, 140)])])
    icon(0xE003, "chevron_left", [polygon([(670, 60), (750, 140), (470, 400), (750, 660), (670, 740), (310, 400)])])
    icon(0xE004, "chevron_down", [polygon([(100, 540), (500, 180), (900, 540), (820, 620), (500, 330), (180, 620)])])
    icon(0xE005, "chevron_up", [polygon([(100, 260), (180, 180), (500, 470), (820, 180), (900, 260), (500, 620)])])
    icon(0xE006, "plus", [rect(440, 100, 560, 700), rect(200, 340, 440, 460), rect(560, 340, 800, 460)])
    icon(0xE007, "minus", [rect(200, 340, 800, 460)])
    icon(0xE008, "search", ring(420, 460, 280, 190) + [stroke(600, 260, 860, 0, 120)])
    icon(0xE009, "gear", ring(500, 400, 230, 110) + [
        rect(450, 600, 550, 760), rect(450, 40, 550, 200), rect(100, 350, 260, 450), rect(740, 350, 900, 450)])
    icon(0xE00A, "info", ring(500, 400, 380, 300) + [rect(455, 150, 545, 440), circle(500, 560, 60)])
    icon(0xE00B, "warning", [polygon([(500, 760), (940, 20), (60, 20)]),
                             hole(polygon([(500, 610), (790, 110), (210, 110)])),
                             rect(460, 300, 540, 540), rect(460, 170, 540, 250)])
    icon(0xE00C, "menu", [rect(150, 620, 850, 710), rect(150, 355, 850, 445), rect(150, 90, 850, 180)])
    icon(0xE00D, "dot", [circle(500, 400, 160)])
    # The eye shown and masked: the masked one is a composite of the eye and
    # a slash, so the icon font itself carries a composite glyph.
    eye = [[(60, 400, True), (500, 820, False), (940, 400, True), (500, -20, False)],
           hole(circle(500, 400, 230)), circle(500, 400, 120)]
    icon(0xE0AB, "eye", eye)
    icon(0, "slash", [stroke(150, 20, 850, 780, 90)])
    icon(0xE0AA, "eye_off", composite([("eye", None, 0, 0), ("slash", None, 0, 0)]))
    build(os.path.join(dest, "icons.ttf"), "Ivra Icons", 1000, 800, 200, g, cmap, {})


def make_symbols(dest):
    """The symbols fallback: signs the DejaVu faces lack. Its units per em
    match the DejaVu faces (2048) so that they take its glyphs."""
    g = {".notdef": notdef(2048)}
    cmap = {}

    def sym(cp, name, shape):
        g[name] = shape
        cmap[cp] = name

    bar = rect(960, 800, 1088, 1560)
    sym(0x23FB, "power", [[(540, 1180, True), (380, 900, False), (480, 560, False), (790, 300, False),
                           (1024, 300, True), (1258, 300, False), (1568, 560, False), (1668, 900, False),
                           (1508, 1180, True), (1400, 1110, True), (1540, 900, False), (1460, 640, False),
                           (1230, 430, False), (1024, 430, True), (818, 430, False), (588, 640, False),
                           (508, 900, False), (648, 1110, True)], bar])
    sym(0x23FC, "power_toggle", ring(1024, 760, 600, 480) + [rect(960, 500, 1088, 1020)])
    sym(0x23FD, "power_on", [rect(960, 0, 1088, 1500)])
    sym(0x23FE, "sleep", [[(1300, 1400, True), (700, 1500, False), (500, 760, True), (600, 0, False),
                           (1400, 200, True), (800, 200, False), (700, 760, True), (800, 1300, False)]])
    star = []
    for i in range(10):
        r = 760 if i % 2 == 0 else 300
        a = math.pi / 2 - i * math.pi / 5
        star.append((round(1024 + r * math.cos(a)), round(700 + r * math.sin(a))))
    sym(0x2B50, "star", [polygon(star)])
    sym(0x2B58, "heavy_circle", ring(1024, 700, 700, 520))
    sym(0x1F50D, "magnifier", ring(860, 860, 600, 460) + [stroke(1280, 440, 1800, -80, 200)])
    body = rect(424, 0, 1624, 900)
    sym(0x1F512, "lock", [body] + [[(624, 900, True), (624, 1500, False), (1024, 1500, True), (1424, 1500, False),
                                    (1424, 900, True), (1284, 900, True), (1284, 1360, False), (1024, 1360, True),
                                    (764, 1360, False), (764, 900, True)]])
    sym(0x1F513, "lock_open", [rect(424, 0, 1624, 900)] + [[(624, 1100, True), (624, 1500, False),
                                                             (1024, 1500, True), (1424, 1500, False),
                                                             (1424, 1300, True), (1284, 1300, True),
                                                             (1284, 1360, False), (1024, 1360, True),
                                                             (764, 1360, False), (764, 1100, True)]])
    sym(0x1F310, "globe", ring(1024, 700, 760, 640) + [rect(324, 650, 1724, 750), rect(974, -60, 1074, 1460)])
    sym(0x1F50B, "battery", [rect(200, 200, 1700, 1100), hole(rect(320, 320, 1580, 980)),
                             rect(1700, 500, 1848, 800), rect(420, 420, 1100, 880)])
    advances = {name: 2048 for name in g}
    build(os.path.join(dest, "symbols.ttf"), "Ivra Symbols", 2048, 1901, 483, g, cmap, advances)


# ---------------------------------------------------------------- fixtures

def fixture_outlines(dest):
    """Composite glyphs, their transforms and the nesting limit; a contour of
    off-curve points only."""
    box = [rect(0, 0, 100, 100)]
    g = {".notdef": notdef(1000), "box": box,
         "unit": [[(0, 0, True), (0, 1, True), (1, 1, True), (1, 0, True)]],
         "offcurve": [[(0, 0, False), (0, 400, False), (400, 400, False), (400, 0, False)]],
         "shifted": composite([("box", None, 300, 200)]),
         "turned": composite([("box", (0, 1, -1, 0), 500, 0)]),
         "scaled": composite([("box", (0.5, 0, 0, 0.5), 0, 0)]),
         "stretched": composite([("box", (1.5, 0, 0, 0.5), 0, 0)]),
         "matched": composite([("box", None, 500, 0), ("box", None, ("match", 0, 0))]),
         "pair": composite([("box", None, 0, 0), ("shifted", None, 0, 0)]),
         "round": [circle(500, 500, 400)],
         "box_round": composite([("box", None, 0, 0), ("round", None, 0, 0)]),
         "fan": composite([("box", None, 100 * (i % 8), 100 * (i // 8)) for i in range(32)])}
    # A chain of composites: nest_k reaches the box through k composite levels,
    # so drawing nest_k reaches the box at depth k.
    prev = "box"
    for k in range(1, 9):
        g["nest%d" % k] = composite([(prev, None, 0, 0)])
        prev = "nest%d" % k
    cmap = {0x41 + i: n for i, n in enumerate(list(g)[1:])}
    build(os.path.join(dest, "outlines.ttf"), "Ivra Outlines", 1000, 800, 200, g, cmap, {})


def fixture_cmap12(dest):
    """Both a format 4 and a format 12 subtable, and a code point beyond the
    16-bit plane."""
    g = {".notdef": notdef(1000), "a": [rect(0, 0, 500, 500)], "smile": [circle(500, 400, 300)],
         "math": [rect(100, 0, 400, 700)]}
    cmap = {0x61: "a", 0x1F600: "smile", 0x1D400: "math"}

    def mac_subtables(fb):
        # Macintosh subtables (format 0 and format 6), which are never chosen.
        for fmt, enc in ((0, 0), (6, 1)):
            st = CmapSubtable.newSubtable(fmt)
            st.platformID, st.platEncID, st.language = 1, enc, 0
            st.cmap = {0x61: "a", 0x62: "math"}
            fb.font["cmap"].tables.append(st)
        fb.font["cmap"].tables.sort(key=lambda t: (t.platformID, t.platEncID))

    build(os.path.join(dest, "cmap12.ttf"), "Ivra Cmap", 1000, 800, 200, g, cmap, {}, mac_subtables)


def kern_font(dest, filename, fea, kern_pairs, reshape=None):
    letters = "AVWTXYZ"
    g = {".notdef": notdef(1000)}
    for ch in letters:
        g[ch] = [rect(50, 0, 550, 700)]
    cmap = {ord(ch): ch for ch in letters}

    def extra(fb):
        if kern_pairs is not None:
            kern = newTable("kern")
            kern.version = 0
            sub = KernTable_format_0()
            sub.version = 0
            sub.coverage = 1
            sub.format = 0
            sub.kernTable = dict(kern_pairs)
            kern.kernTables = [sub]
            fb.font["kern"] = kern
        if fea:
            addOpenTypeFeaturesFromString(fb.font, fea)
            if reshape:
                reshape(fb.font["GPOS"].table)

    build(os.path.join(dest, filename), "Ivra Kern", 1000, 800, 200, g, cmap, {c: 600 for c in g}, extra)


def reshape_kerning(gpos):
    """The feature file cannot say these: the two single-pair lookups become
    one lookup of two subtables, and the last lookup is put behind an
    extension subtable."""
    lookups = gpos.LookupList.Lookup
    first, second = lookups[0], lookups[1]
    first.SubTable += second.SubTable
    first.SubTableCount = len(first.SubTable)
    del lookups[1]
    gpos.LookupList.LookupCount = len(lookups)
    for rec in gpos.FeatureList.FeatureRecord:
        feature = rec.Feature
        feature.LookupListIndex = [i if i < 1 else i - 1 for i in feature.LookupListIndex if i != 1]
        feature.LookupCount = len(feature.LookupListIndex)
    far = lookups[-1]
    wrapped = []
    for sub in far.SubTable:
        ext = otTables.ExtensionPos()
        ext.Format = 1
        ext.ExtensionLookupType = far.LookupType
        ext.ExtSubTable = sub
        wrapped.append(ext)
    far.LookupType = 9
    far.SubTable = wrapped


def fixture_kerning(dest):
    """A kern table next to GPOS pairs: single pairs (format 1, with a first
    subtable that does not cover the pair), class pairs (format 2) and an
    extension lookup."""
    fea = """
    languagesystem DFLT dflt;
    lookup singles {
        pos Z Z -5;
    } singles;
    lookup singles2 {
        pos A V -30;
        pos A W -40;
        pos V A -25;
    } singles2;
    @L = [T X];
    @R = [A Y];
    lookup classes {
        pos @L @R -50;
    } classes;
    lookup far {
        pos Y Y -7;
        pos A T -11;
    } far;
    feature kern {
        lookup singles;
        lookup singles2;
        lookup classes;
        lookup far;
    } kern;
    """
    kern_pairs = {("A", "V"): -100, ("A", "W"): 0, ("W", "A"): -60}
    kern_font(dest, "kerning.ttf", fea, kern_pairs, reshape_kerning)
    kern_font(dest, "gposonly.ttf", fea, None, reshape_kerning)
    # Seventeen kern lookups, each adding -(i + 1) to the pair X X: only the
    # first sixteen are kept.
    lookups = "\n".join("lookup k%d { pos X X -%d; } k%d;" % (i, i + 1, i) for i in range(17))
    feature = "feature kern {\n%s\n} kern;" % "\n".join("lookup k%d;" % i for i in range(17))
    kern_font(dest, "kern17.ttf", "languagesystem DFLT dflt;\n" + lookups + "\n" + feature, None)


def fixture_cff(dest):
    """A font with CFF outlines, which the reader refuses."""
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder([".notdef", "a"])
    fb.setupCharacterMap({0x61: "a"})
    charstrings = {}
    for name in (".notdef", "a"):
        pen = T2CharStringPen(500, None)
        pen.moveTo((0, 0))
        pen.lineTo((0, 500))
        pen.lineTo((500, 500))
        pen.closePath()
        charstrings[name] = pen.getCharString()
    fb.setupCFF("IvraCff", {"FullName": "Ivra Cff"}, charstrings, {})
    fb.setupHorizontalMetrics({".notdef": (500, 0), "a": (500, 0)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    finish(fb, os.path.join(dest, "cff.otf"), "Ivra Cff")


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("own", "fixtures"):
        sys.stderr.write(__doc__)
        return 2
    dest = sys.argv[2]
    os.makedirs(dest, exist_ok=True)
    if sys.argv[1] == "own":
        make_icons(dest)
        make_symbols(dest)
    else:
        fixture_outlines(dest)
        fixture_cmap12(dest)
        fixture_kerning(dest)
        fixture_cff(dest)
    return 0


if __name__ == "__main__":
    sys.exit(main())
