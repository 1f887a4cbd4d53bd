#!/usr/bin/python3
"""Builds the block font the bidirectional text tests lay out and draw.

    make_bidi_fixtures.py DEST    writes rtlblocks.ttf into DEST

Every glyph is one upright rectangle whose advance tells which glyph it is,
so widths and positions are easy to predict: 1000 units per em, ascent 800,
descent 200; at size 10 one unit is 0.01 pixel. There is no GSUB table, so
Arabic letters take the presentation forms of the character data.

    Latin a-z          advance 600, ink 100..500
    digits 0-9         advance 500, ink 100..400
    space              advance 300, no ink
    '.'                advance 400, ink 100..300, y 0..200
    '(' and ')'        advance 400; '(' inks 100..150, ')' inks 250..300
    Hebrew 05D0-05EA   advance 700, ink 100..600
    Arabic letters     isolated 800, final 700, initial 500, medial 400
      beh 0628 (FE8F-FE92), alef 0627 (FE8D, FE8E), lam 0644 (FEDD-FEE0),
      meem 0645 (FEE1-FEE4); the base letters themselves advance 800
    lam-alef           FEFB isolated 900, FEFC final 1000
    tatweel 0640       advance 200, ink 0..200, y 200..260
    fatha 064E         advance 0, ink 0..100 above the letters
    Arabic digits      0660-0669 advance 500, ink 150..350
    U+000A, U+2028     advance 0, no ink
    .notdef            advance 500, ink 50..450 (also the embedding codes)

Kerning pairs: A V -100 and, to show that right-to-left runs are not
kerned, Hebrew alef bet -150 and beh-initial beh-final -120.

The output is byte for byte the same on every run (fixed time stamps).
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

STAMP = 0x7C259DC0  # a fixed creation time (2020-01-01 in Mac epoch seconds)
UPEM, ASCENT, DESCENT = 1000, 800, 200

# Arabic letters: base, isolated, final, initial, medial (0 = none).
ARABIC = [
    (0x0628, 0xFE8F, 0xFE90, 0xFE91, 0xFE92),
    (0x0627, 0xFE8D, 0xFE8E, 0, 0),
    (0x0644, 0xFEDD, 0xFEDE, 0xFEDF, 0xFEE0),
    (0x0645, 0xFEE1, 0xFEE2, 0xFEE3, 0xFEE4),
]
FORM_ADVANCE = (800, 700, 500, 400)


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


def main(dest):
    shapes = {".notdef": ((50, 0, 450, 700), 500)}
    cmap = {}

    def add(cp, name, box, advance):
        shapes[name] = (box, advance)
        cmap[cp] = name

    for ch in "abcdefghijklmnopqrstuvwxyzAV":
        add(ord(ch), "g_" + ch + ("_u" if ch.isupper() else ""), (100, 0, 500, 700), 600)
    for d in "0123456789":
        add(ord(d), "d" + d, (100, 0, 400, 700), 500)
    add(0x20, "space", (0, 0, 0, 0), 300)
    add(0x2E, "period", (100, 0, 300, 200), 400)
    add(0x28, "parenleft", (100, 0, 150, 700), 400)
    add(0x29, "parenright", (250, 0, 300, 700), 400)
    for cp in range(0x05D0, 0x05EB):
        add(cp, "uni%04X" % cp, (100, 0, 600, 700), 700)
    for forms in ARABIC:
        add(forms[0], "uni%04X" % forms[0], (100, 0, 700, 600), 800)
        for k, cp in enumerate(forms[1:]):
            if cp:
                adv = FORM_ADVANCE[k]
                add(cp, "uni%04X" % cp, (50, 0, adv - 50, 600), adv)
    add(0xFEFB, "uniFEFB", (50, 0, 850, 600), 900)
    add(0xFEFC, "uniFEFC", (50, 0, 950, 600), 1000)
    add(0x0640, "uni0640", (0, 200, 200, 260), 200)
    add(0x064E, "uni064E", (0, 750, 100, 800), 0)
    for cp in range(0x0660, 0x066A):
        add(cp, "uni%04X" % cp, (150, 0, 350, 700), 500)
    add(0x0A, "linefeed", (0, 0, 0, 0), 0)
    add(0x2028, "lsep", (0, 0, 0, 0), 0)

    fb = FontBuilder(UPEM, isTTF=True)
    order = list(shapes)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf({name: rect_glyph(*shapes[name][0]) for name in order})
    glyf = fb.font["glyf"]
    metrics = {}
    for name in order:
        glyf[name].recalcBounds(glyf)
        metrics[name] = (shapes[name][1], getattr(glyf[name], "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    kern = newTable("kern")
    kern.version = 0
    sub = KernTable_format_0()
    sub.version = 0
    sub.coverage = 1
    sub.format = 0
    sub.kernTable = {("g_A_u", "g_V_u"): -100, ("uni05D0", "uni05D1"): -150, ("uniFE91", "uniFE90"): -120}
    kern.kernTables = [sub]
    fb.font["kern"] = kern
    fb.setupNameTable({"familyName": "Ivra RTL Blocks", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=ASCENT, usWinAscent=ASCENT, usWinDescent=DESCENT)
    fb.setupPost()
    head = fb.font["head"]
    head.created = head.modified = STAMP
    fb.font.recalcTimestamp = False
    fb.save(os.path.join(dest, "rtlblocks.ttf"))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
