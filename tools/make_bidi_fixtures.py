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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from blockfont import BlockFont  # noqa: E402

# Arabic letters: base, isolated, final, initial, medial (0 = none).
ARABIC = [
    (0x0628, 0xFE8F, 0xFE90, 0xFE91, 0xFE92),
    (0x0627, 0xFE8D, 0xFE8E, 0, 0),
    (0x0644, 0xFEDD, 0xFEDE, 0xFEDF, 0xFEE0),
    (0x0645, 0xFEE1, 0xFEE2, 0xFEE3, 0xFEE4),
]
FORM_ADVANCE = (800, 700, 500, 400)


def main(dest):
    font = BlockFont()
    add = font.add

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

    font.save(os.path.join(dest, "rtlblocks.ttf"), "Ivra RTL Blocks", {("g_A_u", "g_V_u"): -100, ("uni05D0", "uni05D1"): -150, ("uniFE91", "uniFE90"): -120})

if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
