#!/usr/bin/env python3
"""Copies a TrueType font with its space glyph made narrow.

Usage:  narrow_space_font.py SOURCE.ttf DEST.ttf ADVANCE

ADVANCE is the new advance width of the space glyph in font units. Fonts
whose space is very narrow at small sizes are what the launcher widens spaces
for; no font installed on a build machine has one.
"""
import sys

from fontTools.ttLib import TTFont


def main():
    source, dest, advance = sys.argv[1], sys.argv[2], int(sys.argv[3])
    font = TTFont(source)
    name = font.getBestCmap()[0x20]
    _, lsb = font["hmtx"][name]
    font["hmtx"][name] = (advance, lsb)
    font.save(dest)


if __name__ == "__main__":
    main()
