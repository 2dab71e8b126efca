#!/usr/bin/env python3
"""Makes the faces the kit's text tests load, and says what fontTools reads in them.

Usage:  kit_test_faces.py OUTDIR

Every face is a small subset of DejaVu Sans (TrueType outlines) or of TeX
Gyre Heros (CFF outlines), changed in one way. OUTDIR/expect.txt has one line
per face:

    FILE LOADS UPEM ASCENT DESCENT LINEGAP ADV(A V T o W a) KERN(AV To Wa)

LOADS is 1 or 0; a face that must not load has no further fields. Kerning is
read from fontTools' tables by the kit's rule: the first GPOS pair
adjustment that covers the first glyph (pair sets, class pairs, behind
extension lookups), and the first "kern" subtable when GPOS gives nothing
or 0.
"""
import copy
import os
import struct
import sys

from fontTools import subset
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0
from fontTools.ttLib.ttCollection import TTCollection

SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
HEROS = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf"
TEXT = "".join(chr(c) for c in range(0x20, 0x7F)) + "ÅŸçéÉàüßñøÖ…"
LETTERS = "AVToWa"
PAIRS = ["AV", "To", "Wa"]
# The kern table differs from GPOS by this much, so a test sees which
# table answered.
KERN_SHIFT = -7


def subset_of(path):
    options = subset.Options()
    options.layout_features = ["kern"]
    options.notdef_outline = True
    options.name_IDs = [1, 2]
    options.hinting = False
    options.drop_tables += ["MATH", "GSUB", "GDEF", "FFTM"]
    font = TTFont(path)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=TEXT)
    subsetter.subset(font)
    return font


def with_kern_table(font, original_path):
    """Adds a format 0 "kern" table from the original's pairs, shifted."""
    original = TTFont(original_path)
    names = set(font.getGlyphOrder())
    pairs = {}
    if "kern" in original:
        for (left, right), value in original["kern"].kernTables[0].kernTable.items():
            if left in names and right in names:
                pairs[(left, right)] = value + KERN_SHIFT
    kern = newTable("kern")
    kern.version = 0
    table = KernTable_format_0()
    table.version = 0
    table.coverage = 1
    table.format = 0
    table.kernTable = pairs
    kern.kernTables = [table]
    font["kern"] = kern
    return font


def pair_lookups(font):
    return [lookup for lookup in font["GPOS"].table.LookupList.Lookup if lookup.LookupType in (2, 9)]


def gpos_value(font, first, second):
    if "GPOS" not in font or getattr(font, "gpos_ignored", False):
        return None
    for lookup in font["GPOS"].table.LookupList.Lookup:
        if lookup.LookupType not in (2, 9):
            continue
        for sub in lookup.SubTable:
            if lookup.LookupType == 9:
                if sub.ExtensionLookupType != 2:
                    continue
                sub = sub.ExtSubTable
            if first not in sub.Coverage.glyphs:
                continue
            if sub.ValueFormat1 not in (0x0004, 0x0044) or sub.ValueFormat2 != 0:
                return None
            if sub.Format == 1:
                index = sub.Coverage.glyphs.index(first)
                if index >= len(sub.PairSet):
                    return None
                for record in sub.PairSet[index].PairValueRecord:
                    if record.SecondGlyph == second:
                        return getattr(record.Value1, "XAdvance", 0) or 0
                continue
            if sub.Format == 2:
                class1 = sub.ClassDef1.classDefs.get(first, 0) if sub.ClassDef1 else 0
                class2 = sub.ClassDef2.classDefs.get(second, 0) if sub.ClassDef2 else 0
                if class1 >= sub.Class1Count or class2 >= sub.Class2Count:
                    return None
                value = sub.Class1Record[class1].Class2Record[class2].Value1
                return getattr(value, "XAdvance", 0) or 0 if value else 0
            return None
    return None


def kerning(font, first, second):
    value = gpos_value(font, first, second)
    if (value is None or value == 0) and "kern" in font:
        return font["kern"].kernTables[0].kernTable.get((first, second), 0)
    return value or 0


def reading(font):
    cmap = font.getBestCmap()
    glyph = {c: cmap[ord(c)] for c in LETTERS}
    fields = [font["head"].unitsPerEm, font["hhea"].ascent, font["hhea"].descent, font["hhea"].lineGap]
    fields += [font["hmtx"][glyph[c]][0] for c in LETTERS]
    fields += [kerning(font, glyph[a], glyph[b]) for a, b in PAIRS]
    return fields


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    lines = []

    def save(name, font, loads=True, expected=None):
        font.save(os.path.join(out, name))
        if loads:
            fields = expected if expected is not None else reading(font)
            lines.append(" ".join([name, "1"] + [str(v) for v in fields]))
        else:
            lines.append(name + " 0")

    def reload(name):
        return TTFont(os.path.join(out, name))

    sans = with_kern_table(subset_of(SANS), SANS)
    save("sans.ttf", sans)
    save("heros.otf", subset_of(HEROS))

    kern_only = reload("sans.ttf")
    del kern_only["GPOS"]
    save("kern_only.ttf", kern_only)

    extension = reload("sans.ttf")
    for lookup in pair_lookups(extension):
        wrapped = []
        for sub in lookup.SubTable:
            ext = otTables.ExtensionPos()
            ext.Format = 1
            ext.ExtensionLookupType = 2
            ext.ExtSubTable = sub
            wrapped.append(ext)
        lookup.LookupType = 9
        lookup.SubTable = wrapped
    save("extension.ttf", extension)

    device = reload("sans.ttf")
    for lookup in pair_lookups(device):
        for sub in lookup.SubTable:
            sub.ValueFormat1 = 0x0044
            for record in sub.Class1Record:
                for pair in record.Class2Record:
                    if pair.Value1 is None:
                        pair.Value1 = otTables.ValueRecord()
                        pair.Value1.XAdvance = 0
                    pair.Value1.XAdvDevice = None
    save("device.ttf", device)

    minor1 = reload("sans.ttf")
    minor1["GPOS"].table.Version = 0x00010001
    minor1["GPOS"].table.FeatureVariations = None
    save("gpos_minor1.ttf", minor1)

    # Version 1.2 does not exist: fontTools would not write it, so the
    # version field is changed in the written file.
    minor2 = reload("sans.ttf")
    minor2.gpos_ignored = True
    expected = reading(minor2)
    path = os.path.join(out, "gpos_minor2.ttf")
    minor2.save(path)
    data = bytearray(open(path, "rb").read())
    gpos_at = table_offset(data, b"GPOS")
    data[gpos_at + 2:gpos_at + 4] = struct.pack(">H", 2)
    open(path, "wb").write(bytes(data))
    lines.append(" ".join(["gpos_minor2.ttf", "1"] + [str(v) for v in expected]))

    symbol = reload("sans.ttf")
    mapping = symbol.getBestCmap()
    table = CmapSubtable.newSubtable(4)
    table.platformID, table.platEncID, table.language = 3, 0, 0
    table.cmap = {c: g for c, g in mapping.items() if c <= 0xFFFF}
    symbol["cmap"].tables = [table]
    save("symbol.ttf", symbol, expected=reading(reload("sans.ttf")))

    no_map = reload("sans.ttf")
    mac = CmapSubtable.newSubtable(6)
    mac.platformID, mac.platEncID, mac.language = 1, 0, 0
    mac.cmap = {c: g for c, g in mapping.items() if c < 0x80}
    no_map["cmap"].tables = [mac]
    save("no_map.ttf", no_map, loads=False)

    zero_em = reload("sans.ttf")
    zero_em["head"].unitsPerEm = 0
    save("zero_em.ttf", zero_em, loads=False)

    collection = TTCollection()
    collection.fonts = [reload("sans.ttf"), reload("kern_only.ttf")]
    collection.save(os.path.join(out, "collection.ttc"))
    lines.append(" ".join(["collection.ttc", "1"] + [str(v) for v in reading(reload("sans.ttf"))]))
    data = bytearray(open(os.path.join(out, "collection.ttc"), "rb").read())
    data[12:16] = struct.pack(">i", -16)
    open(os.path.join(out, "negative.ttc"), "wb").write(bytes(data))
    lines.append("negative.ttc 0")

    with open(os.path.join(out, "expect.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def table_offset(data, tag):
    count = struct.unpack(">H", data[4:6])[0]
    for i in range(count):
        record = 12 + 16 * i
        if data[record:record + 4] == tag:
            return struct.unpack(">I", data[record + 8:record + 12])[0]
    raise SystemExit("no table " + tag.decode())


if __name__ == "__main__":
    main()
