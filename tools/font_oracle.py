#!/usr/bin/python3
"""Writes the expected answers of the font reader for the DejaVu faces, as
fontTools reads them, into a C++ table for the font tests.

    font_oracle.py OUT.inc

For each face: header values; glyph ids of a table of code points through its
format 4 (3,1) and format 12 (3,10) cmap subtables; advances and glyf bounds
of a set of glyphs; kern-table and GPOS kern values of letter pairs; the
filled area of some glyph outlines. The GPOS
values follow the OpenType pair-adjustment rules over fontTools' parsed
tables: the kern feature's lookups (at most 16 distinct, ascending), each
lookup's first pair subtable that covers the pair, the first glyph's
XAdvance summed over the lookups.
"""
import struct
import sys

import fontTools
from fontTools.pens.areaPen import AreaPen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

DIR = "/usr/share/fonts/truetype/dejavu/"
FACES = [("SANS", "DejaVuSans.ttf"), ("MONO", "DejaVuSansMono.ttf"), ("BOLD", "DejaVuSans-Bold.ttf"),
         ("SERIF", "DejaVuSerif.ttf")]

FIXED_CODE_POINTS = (
    list(range(0x00, 0x22)) + list(range(0x22, 0x7F)) + [0x7F, 0x80, 0x9F] + list(range(0xA0, 0x100)) +
    [0x100, 0x131, 0x152, 0x17F, 0x180, 0x250, 0x2C6, 0x300, 0x301, 0x3A9, 0x3B1, 0x3C9, 0x401, 0x410, 0x44F,
     0x5D0, 0x5EA, 0x627, 0x644, 0x6F0, 0x10A0, 0x1E00, 0x1E9E, 0x1EF9, 0x2000, 0x200B, 0x200C, 0x200D, 0x2013,
     0x2014, 0x2022, 0x2026, 0x2060, 0x20AC, 0x20BF, 0x2122, 0x2190, 0x21D2, 0x2200, 0x2318, 0x2328, 0x23FB,
     0x2500, 0x25A0, 0x2603, 0x2699, 0x2713, 0x2764, 0x27E8, 0x2B50, 0x2C60, 0xA720, 0xD7FF, 0xE000, 0xE0AA,
     0xF8FF, 0xFB01, 0xFE0E, 0xFE0F, 0xFEFF, 0xFFFC, 0xFFFD, 0xFFFF, 0x10000, 0x1D400, 0x1D7FF, 0x1F600,
     0x1F512, 0x10FFFF])
PAIR_TEXT = "AVTWYLPFKRvwyoeacr.,-:;'\"fjΓΔАТ"
# Glyphs whose filled area is compared: outlines with curves, holes, many
# points, and composites whose components do not overlap.
AREA_TEXT = "ABOQRSagmos@&%80ÅéñÄ%ȘĳǄ"


def table_offsets(path):
    """Offsets of the (3,1) and (3,10) cmap subtables, read from the bytes."""
    data = open(path, "rb").read()
    count = struct.unpack(">H", data[4:6])[0]
    cmap = None
    for i in range(count):
        tag, _, off, _ = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        if tag == b"cmap":
            cmap = off
    n = struct.unpack(">H", data[cmap + 2:cmap + 4])[0]
    found = {}
    for i in range(n):
        p, e, off = struct.unpack(">HHI", data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
        found.setdefault((p, e), cmap + off)
    return found.get((3, 1), 0), found.get((3, 10), 0), len(data)


def kern_lookups(gpos):
    if gpos is None or gpos.Version < 0x00010000 or gpos.Version >= 0x00020000:
        return []
    picked = []
    for rec in gpos.FeatureList.FeatureRecord:
        if rec.FeatureTag != "kern":
            continue
        for i in rec.Feature.LookupListIndex:
            if i not in picked and len(picked) < 16:
                picked.append(i)
    return sorted(picked)


def xadvance(fmt, value):
    if not fmt & 4 or value is None:
        return 0
    return getattr(value, "XAdvance", 0) or 0


def pair_answer(st, left, right):
    cov = st.Coverage.glyphs
    if left not in cov:
        return None
    if st.Format == 1:
        pair_set = st.PairSet[cov.index(left)]
        for rec in pair_set.PairValueRecord:
            if rec.SecondGlyph == right:
                return xadvance(st.ValueFormat1, rec.Value1)
        return None
    if st.Format == 2:
        c1 = st.ClassDef1.classDefs.get(left, 0)
        c2 = st.ClassDef2.classDefs.get(right, 0)
        if c1 >= st.Class1Count or c2 >= st.Class2Count:
            return 0
        return xadvance(st.ValueFormat1, st.Class1Record[c1].Class2Record[c2].Value1)
    return None


def gpos_pair(gpos, lookups, left, right):
    total = 0
    for i in lookups:
        if i >= len(gpos.LookupList.Lookup):
            continue
        lookup = gpos.LookupList.Lookup[i]
        for st in lookup.SubTable:
            kind = lookup.LookupType
            if kind == 9:
                kind, st = st.ExtensionLookupType, st.ExtSubTable
            if kind != 2:
                continue
            answer = pair_answer(st, left, right)
            if answer is not None:
                total += answer
                break
    return total


def face_block(name, filename, out):
    path = DIR + filename
    font = TTFont(path)
    order = font.getGlyphOrder()
    gid = {n: i for i, n in enumerate(order)}
    sub4 = font["cmap"].getcmap(3, 1)
    sub12 = font["cmap"].getcmap(3, 10)
    off4, off12, size = table_offsets(path)
    head, hhea = font["head"], font["hhea"]

    best = font.getBestCmap()
    cps = set(FIXED_CODE_POINTS)
    own = sorted(best)
    cps.update(own[::41])
    cps.update(c + 1 for c in own[::97])
    cps = sorted(cps)

    def g(sub, cp):
        n = sub.cmap.get(cp) if sub else None
        return gid[n] if n is not None else 0

    out.append("static const OracleCmap %s_CMAP[] = {" % name)
    for cp in cps:
        out.append("    {0x%X, %d, %d}," % (cp, g(sub4, cp), g(sub12, cp)))
    out.append("};")

    glyphs = set(range(0, 12)) | set(range(len(order) - 4, len(order)))
    glyphs.update(range(0, len(order), 53))
    glyphs.update(g(sub12, cp) for cp in cps)
    glyf, hmtx = font["glyf"], font["hmtx"]
    out.append("static const OracleGlyph %s_GLYPHS[] = {" % name)
    for i in sorted(glyphs):
        n = order[i]
        adv = hmtx[n][0]
        gl = glyf[n]
        if hasattr(gl, "xMin") and gl.numberOfContours != 0:
            out.append("    {%d, %d, true, %d, %d, %d, %d}," % (i, adv, gl.xMin, gl.yMin, gl.xMax, gl.yMax))
        else:
            out.append("    {%d, %d, false, 0, 0, 0, 0}," % (i, adv))
    out.append("};")

    # Areas in square font units; composites only when their components'
    # boxes are apart, so the union of their coverage is the sum of areas.
    glyphset = font.getGlyphSet()
    out.append("static const OracleArea %s_AREAS[] = {" % name)
    areas = 0
    for ch in AREA_TEXT:
        n = best.get(ord(ch))
        if n is None:
            continue
        gl = glyf[n]
        if gl.isComposite():
            boxes = []
            for comp in gl.components:
                bp = BoundsPen(glyphset)
                glyphset[comp.glyphName].draw(bp)
                x, y = comp.x, comp.y
                if bp.bounds is None or hasattr(comp, "transform"):
                    boxes = None
                    break
                boxes.append((bp.bounds[0] + x, bp.bounds[1] + y, bp.bounds[2] + x, bp.bounds[3] + y))
            if boxes is None or any(a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]
                                    for i, a in enumerate(boxes) for b in boxes[i + 1:]):
                continue
        ap = AreaPen(glyphset)
        glyphset[n].draw(ap)
        out.append("    {%d, %r}," % (gid[n], abs(ap.value)))
        areas += 1
    out.append("};")

    gpos = font["GPOS"].table if "GPOS" in font else None
    lookups = kern_lookups(gpos)
    kern = {}
    if "kern" in font:
        for st in font["kern"].kernTables:
            if getattr(st, "format", 0) == 0 and (st.coverage & 1) and not st.coverage >> 8:
                for k, v in st.kernTable.items():
                    kern.setdefault(k, v)
    letters = [best[ord(c)] for c in PAIR_TEXT if ord(c) in best]
    out.append("static const OracleKern %s_KERN[] = {" % name)
    for a in letters:
        for b in letters:
            kv = kern.get((a, b), 0)
            gv = gpos_pair(gpos, lookups, a, b) if lookups else 0
            out.append("    {%d, %d, %d, %d}," % (gid[a], gid[b], kv, gv))
    out.append("};")
    out.append("static const u32 %s_LOOKUPS[] = {%s};" % (name, ", ".join(str(i) for i in lookups) or "0"))
    out.append(('static const OracleFace %s_FACE = {"%s", %d, 0x%08X, %d, %d, %d, %d, %d, %d, %d, %d, %d, '
                '%s_LOOKUPS, %d, %s_CMAP, %d, %s_GLYPHS, %d, %s_KERN, %d, %s_AREAS, %d};') % (
        name, filename, size, head.checkSumAdjustment, head.unitsPerEm, hhea.ascent, -hhea.descent,
        hhea.lineGap, len(order), hhea.numberOfHMetrics, off4, off12, 1 if "kern" in font else 0,
        name, len(lookups), name, len(cps), name, len(glyphs), name, len(letters) ** 2, name, areas))


def main():
    out = ["// Generated by tools/font_oracle.py with fontTools %s; do not edit." % fontTools.version,
           "// Expected reader answers for the DejaVu faces in %s." % DIR, ""]
    for name, filename in FACES:
        face_block(name, filename, out)
        out.append("")
    out.append("static const OracleFace* const ORACLE_FACES[] = {%s};" %
               ", ".join("&%s_FACE" % n for n, _ in FACES))
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
