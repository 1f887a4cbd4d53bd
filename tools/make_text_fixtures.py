#!/usr/bin/python3
"""Builds the block font the text tests measure and draw with fontTools.

    make_text_fixtures.py DEST    writes blocks.ttf into DEST

Every glyph is one upright rectangle, so advances, ink boxes and pixels are
easy to predict: 1000 units per em, ascent 800, descent 200.

    letters a-z, A-Z   ink x 100..500, y 0..700, advance 600
    i, I               ink x 100..200, advance 300
    m, M               ink x 100..900, advance 1000
    W                  ink x 100..2900, advance 3000 (wider than most lines)
    digits             ink x 100..400, advance 500
    '.'                ink x 100..300, y 0..200, advance 400
    '-'                ink x 50..350, y 300..400, advance 400
    space, U+00A0      no ink, advance 300
    U+FFFD             ink x 100..800, advance 900
    U+2028             no ink, advance 0
    .notdef            ink x 50..450, advance 500 (line feeds and the like)

A kern table holds the pairs A V -100 and V A -80.

The output is byte for byte the same on every run (fixed time stamps).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from blockfont import BlockFont  # noqa: E402


def main(dest):
    font = BlockFont()
    add = font.add

    for ch in "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ":
        box, adv = (100, 0, 500, 700), 600
        if ch in "iI":
            box, adv = (100, 0, 200, 700), 300
        elif ch in "mM":
            box, adv = (100, 0, 900, 700), 1000
        elif ch == "W":
            box, adv = (100, 0, 2900, 700), 3000
        add(ord(ch), "g_" + ch + ("_u" if ch.isupper() else ""), box, adv)
    for d in "0123456789":
        add(ord(d), "d" + d, (100, 0, 400, 700), 500)
    add(0x2E, "period", (100, 0, 300, 200), 400)
    add(0x2D, "hyphen", (50, 300, 350, 400), 400)
    add(0x20, "space", (0, 0, 0, 0), 300)
    add(0xA0, "nbspace", (0, 0, 0, 0), 300)
    add(0xFFFD, "replacement", (100, 0, 800, 700), 900)
    add(0x2028, "lsep", (0, 0, 0, 0), 0)

    font.save(os.path.join(dest, "blocks.ttf"), "Ivra Blocks", {("g_A_u", "g_V_u"): -100, ("g_V_u", "g_A_u"): -80})

if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
