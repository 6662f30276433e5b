#!/usr/bin/env python3
"""Draws the window's pictures as PNG files beside this script.

Only the standard library is used, so anyone can change a colour here and run
`python3 ui/artwork/make_artwork.py` to regenerate every picture. The sizes are
the ones the window's layout places them at; a picture drawn at another size
would be clipped or leave a gap.
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# A quiet grey palette, matched to the panel colours around the pictures.
WHITE = (0xFF, 0xFF, 0xFF)
PAPER = (0xFD, 0xFD, 0xFD)  # window and margins
SECTION = (0xF9, 0xF9, 0xF9)  # section bodies
LIGHT = (0xEE, 0xEE, 0xEE)
SIDEBAR = (0xCA, 0xCA, 0xCA)
HEADER = (0xA2, 0xA2, 0xA2)
MID = (0x80, 0x80, 0x80)
DARK = (0x50, 0x50, 0x50)
INK = (0x30, 0x30, 0x30)


def write_png(name, width, height, pixel):
    """pixel(x, y) gives (r, g, b); the file is 8-bit RGB without interlace."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter: none
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
           chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(png)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def from_mask(mask, ink, paper):
    """A picture from rows of text: '#' is ink, anything else paper."""
    return lambda x, y: ink if mask[y][x] == "#" else paper


def banner(x, y):
    # A dark strip fading down to grey, with a light line at the foot.
    if y == 24:
        return SIDEBAR
    return mix(INK, DARK, y / 23)


def separator(x, y):
    # Paper with a thin grey rule down the middle.
    return MID if x == 5 else (SIDEBAR if x in (4, 6) else PAPER)


def section_header(x, y):
    if y == 0:
        return SIDEBAR
    if y == 20:
        return MID
    return mix(SIDEBAR, HEADER, y / 19)


def section_body(x, y):
    return mix(SECTION, LIGHT, y / 255)


def rule(x, y):
    return (PAPER, PAPER, SIDEBAR, MID, SIDEBAR, PAPER, PAPER)[y]


def sidebar_filler(x, y):
    # Grey with faint diagonal hatching, so it reads as empty space.
    return mix(SIDEBAR, HEADER, 0.25) if (x + y) % 8 == 0 else SIDEBAR


def sidebar_foot(x, y):
    return HEADER if y == 0 else SIDEBAR


# 11 x 11 glyphs, readable at their natural size.
FOLD_TOGGLE = [
    "###########",
    "#.........#",
    "#.........#",
    "#.........#",
    "#..#####..#",
    "#..#####..#",
    "#...###...#",
    "#....#....#",
    "#.........#",
    "#.........#",
    "###########",
]

OPTIONS_ICON = [  # a gear-like square: commands
    "...........",
    "....###....",
    ".#.#####.#.",
    "..#######..",
    ".###...###.",
    ".###...###.",
    ".###...###.",
    "..#######..",
    ".#.#####.#.",
    "....###....",
    "...........",
]

MORE_ICON = [  # a check box: options
    "...........",
    ".#########.",
    ".#.......#.",
    ".#......##.",
    ".#.....##..",
    ".##...##.#.",
    ".#.#.##..#.",
    ".#..##...#.",
    ".#.......#.",
    ".#########.",
    "...........",
]

PROGRESS_ICON = [  # a bar half full
    "...........",
    "...........",
    "...........",
    "###########",
    "#######...#",
    "#######...#",
    "#######...#",
    "###########",
    "...........",
    "...........",
    "...........",
]

LIST_ICON = [  # lines of a list
    "...........",
    "##.#######.",
    "...........",
    "##.#######.",
    "...........",
    "##.#######.",
    "...........",
    "##.#######.",
    "...........",
    "##.#######.",
    "...........",
]

REPORT_ICON = [  # an exclamation mark in a box
    "###########",
    "#.........#",
    "#....#....#",
    "#....#....#",
    "#....#....#",
    "#....#....#",
    "#.........#",
    "#....#....#",
    "#.........#",
    "#.........#",
    "###########",
]

REPORT_TOGGLE = [  # 16 x 16: the fold toggle, larger, with a margin
    "................",
    "..############..",
    "..#..........#..",
    "..#..........#..",
    "..#..........#..",
    "..#..........#..",
    "..#.########.#..",
    "..#..######..#..",
    "..#...####...#..",
    "..#....##....#..",
    "..#..........#..",
    "..#..........#..",
    "..#..........#..",
    "..############..",
    "................",
    "................",
]

WINDOW_ICON = [  # 16 x 16: a package with a band across it
    "................",
    ".##############.",
    ".#............#.",
    ".#............#.",
    ".##############.",
    ".#.....##.....#.",
    ".#.....##.....#.",
    ".#....####....#.",
    ".#....#..#....#.",
    ".#....####....#.",
    ".#............#.",
    ".#............#.",
    ".#............#.",
    ".#............#.",
    ".##############.",
    "................",
]


def main():
    write_png("banner.png", 2048, 25, banner)
    write_png("separator.png", 11, 1024, separator)
    write_png("section_header.png", 185, 21, section_header)
    write_png("section_body.png", 185, 256, section_body)
    write_png("rule.png", 2048, 7, rule)
    write_png("sidebar_filler.png", 185, 1024, sidebar_filler)
    write_png("sidebar_foot.png", 185, 12, sidebar_foot)
    write_png("fold_toggle.png", 11, 11, from_mask(FOLD_TOGGLE, INK, LIGHT))
    # Title icons sit on the section header's grey; the list and report icons on paper.
    write_png("options_icon.png", 11, 11, from_mask(OPTIONS_ICON, INK, HEADER))
    write_png("more_icon.png", 11, 11, from_mask(MORE_ICON, INK, HEADER))
    write_png("progress_icon.png", 11, 11, from_mask(PROGRESS_ICON, INK, HEADER))
    write_png("list_icon.png", 11, 11, from_mask(LIST_ICON, DARK, PAPER))
    write_png("report_icon.png", 11, 11, from_mask(REPORT_ICON, DARK, PAPER))
    write_png("report_toggle.png", 16, 16, from_mask(REPORT_TOGGLE, DARK, PAPER))
    write_png("window_icon.png", 16, 16, from_mask(WINDOW_ICON, INK, LIGHT))


if __name__ == "__main__":
    main()
