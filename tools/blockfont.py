"""Fonts whose every glyph is one upright rectangle, for tests that predict
advances, ink boxes and pixels exactly: 1000 units per em, ascent 800,
descent 200, a format-0 kern table, fixed time stamps (the output is byte for
byte the same on every run)."""
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

STAMP = 0x7C259DC0  # a fixed creation time (2020-01-01 in Mac epoch seconds)
UPEM, ASCENT, DESCENT = 1000, 800, 200


def rect_glyph(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    if x1 > x0:
        # Clockwise in font units: the outer contour of a TrueType glyph.
        pen.moveTo((x0, y0))
        pen.lineTo((x0, y1))
        pen.lineTo((x1, y1))
        pen.lineTo((x1, y0))
        pen.closePath()
    return pen.glyph()


class BlockFont:
    """Glyph name -> (ink box, advance) and code point -> glyph name."""

    def __init__(self):
        self.shapes = {".notdef": ((50, 0, 450, 700), 500)}
        self.cmap = {}

    def add(self, cp, name, box, advance):
        self.shapes[name] = (box, advance)
        self.cmap[cp] = name

    def save(self, path, family, kern_pairs):
        fb = FontBuilder(UPEM, isTTF=True)
        order = list(self.shapes)
        fb.setupGlyphOrder(order)
        fb.setupCharacterMap(self.cmap)
        fb.setupGlyf({name: rect_glyph(*self.shapes[name][0]) for name in order})
        glyf = fb.font["glyf"]
        metrics = {}
        for name in order:
            glyf[name].recalcBounds(glyf)
            metrics[name] = (self.shapes[name][1], getattr(glyf[name], "xMin", 0))
        fb.setupHorizontalMetrics(metrics)
        fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
        kern = newTable("kern")
        kern.version = 0
        sub = KernTable_format_0()
        sub.version = 0
        sub.coverage = 1
        sub.format = 0
        sub.kernTable = dict(kern_pairs)
        kern.kernTables = [sub]
        fb.font["kern"] = kern
        fb.setupNameTable({"familyName": family, "styleName": "Regular"})
        fb.setupOS2(sTypoAscender=ASCENT, usWinAscent=ASCENT, usWinDescent=DESCENT)
        fb.setupPost()
        head = fb.font["head"]
        head.created = head.modified = STAMP
        fb.font.recalcTimestamp = False
        fb.save(path)
