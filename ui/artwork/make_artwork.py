#!/usr/bin/env python3
"""Draws the window's pictures and the application icon beside this script.

Only the standard library is used, so anyone can change a colour here and run
`python3 ui/artwork/make_artwork.py` to regenerate every picture. The sizes are
the ones the window's layout places them at; a picture drawn at another size
would be clipped or leave a gap.

The application icon is drawn from one list of shapes twice: as SVG for
launchers that scale, and as transparent PNGs at the sizes desktops ask for,
each with its edges put on whole pixels of that size so small icons stay sharp.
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


def write_png(name, width, height, pixel, alpha=False):
    """pixel(x, y) gives (r, g, b), or (r, g, b, a) with alpha; 8 bits per
    sample, no interlace."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter: none
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    colour_type = 6 if alpha else 2  # RGBA or RGB
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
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

# The application icon: a parcel with a taped lid and a list on its label, on a
# 256-unit square. Shapes are painted in order, each a rounded rectangle
# (x0, y0, x1, y1, corner radius) with a colour or a vertical gradient. An
# "outline" shape is painted in OUTLINE and followed by the same shape inset by
# the outline's width, so the line is the same width on every side; a "band"
# runs between the outlines above and below it.
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
OUTLINE = (0x4A, 0x30, 0x16)
BOX_TOP = (0xE6, 0xAE, 0x62)
BOX_FOOT = (0xC0, 0x7C, 0x30)
LID = (0xF0, 0xC0, 0x78)
TAPE = (0x9C, 0x66, 0x2A)
LABEL = (0xFA, 0xFA, 0xF6)
LABEL_LINE = (0x70, 0x70, 0x70)
OUTLINE_UNITS = 10  # at least one pixel at every size

# (kind, box, radius, fill, smallest size it is drawn at)
ICON_SHAPES = [
    ("outline", (30, 78, 226, 232), 14, (BOX_TOP, BOX_FOOT), 0),
    ("band", (112, 78, 144, 232), 0, TAPE, 0),
    ("outline", (18, 36, 238, 100), 14, LID, 0),
    ("band", (112, 36, 144, 100), 0, TAPE, 0),
    ("outline", (48, 124, 108, 208), 6, LABEL, 32),
    ("fill", (60, 142, 96, 150), 0, LABEL_LINE, 32),
    ("fill", (60, 162, 96, 170), 0, LABEL_LINE, 32),
    ("fill", (60, 182, 88, 190), 0, LABEL_LINE, 32),
]


def icon_layers(size):
    """The shapes to paint at one size, in pixels: (box, radius, fill, inset)
    where inset is the outline width for an outline, else None."""
    scale = size / 256

    def snap(value):
        return round(value * scale)

    width = max(1, snap(OUTLINE_UNITS))
    layers = []
    for kind, (x0, y0, x1, y1), radius, fill, smallest in ICON_SHAPES:
        if size < smallest:
            continue
        box = (snap(x0), snap(y0), snap(x1), snap(y1))
        if kind == "band":
            box = (box[0], box[1] + width, box[2], box[3] - width)
        layers.append((box, radius * scale, fill, width if kind == "outline" else None))
    return layers


def coverage(px, py, box, radius):
    """How much of pixel (px, py) a rounded rectangle covers, 0 to 1. Edges lie
    on whole pixels, so only the corners need sampling."""
    x0, y0, x1, y1 = box
    if px < x0 or px >= x1 or py < y0 or py >= y1:
        return 0.0
    r = min(radius, (x1 - x0) / 2, (y1 - y0) / 2)
    cx = x0 + r if px < x0 + r else (x1 - r if px + 1 > x1 - r else None)
    cy = y0 + r if py < y0 + r else (y1 - r if py + 1 > y1 - r else None)
    if r <= 0 or cx is None or cy is None:
        return 1.0
    steps = 8
    inside = 0
    for sy in range(steps):
        for sx in range(steps):
            x = px + (sx + 0.5) / steps
            y = py + (sy + 0.5) / steps
            in_x = x0 + r <= x <= x1 - r
            in_y = y0 + r <= y <= y1 - r
            if in_x or in_y or (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                inside += 1
    return inside / (steps * steps)


def colour_at(fill, box, py):
    if isinstance(fill[0], tuple):  # a vertical gradient
        top, foot = fill
        return mix(top, foot, (py + 0.5 - box[1]) / max(1, box[3] - box[1]))
    return fill


def icon_pixels(size):
    """Paints the layers over a transparent square; returns rows of RGBA."""
    # Premultiplied colour and alpha per pixel, so soft edges blend correctly.
    canvas = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]

    def paint(box, radius, fill):
        for py in range(max(0, box[1]), min(size, box[3])):
            for px in range(max(0, box[0]), min(size, box[2])):
                c = coverage(px, py, box, radius)
                if c == 0:
                    continue
                rgb = colour_at(fill, box, py)
                r, g, b, a = canvas[py][px]
                keep = 1 - c
                canvas[py][px] = (rgb[0] * c + r * keep, rgb[1] * c + g * keep,
                                  rgb[2] * c + b * keep, c + a * keep)

    for box, radius, fill, inset in icon_layers(size):
        if inset is None:
            paint(box, radius, fill)
        else:
            paint(box, radius, OUTLINE)
            inner = (box[0] + inset, box[1] + inset, box[2] - inset, box[3] - inset)
            paint(inner, max(0, radius - inset), fill)

    def pixel(x, y):
        r, g, b, a = canvas[y][x]
        if a == 0:
            return (0, 0, 0, 0)
        return (round(r / a), round(g / a), round(b / a), round(a * 255))

    return pixel


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


def write_icon_svg(name):
    """The same shapes, unsnapped, in the 256-unit square."""
    parts = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
        'viewBox="0 0 256 256">',
        "  <title>Tessor Pak Editor</title>",
    ]
    gradients = 0
    for kind, (x0, y0, x1, y1), radius, fill, smallest in ICON_SHAPES:
        rects = []
        w = OUTLINE_UNITS
        if kind == "outline":
            rects.append(((x0, y0, x1, y1), radius, OUTLINE))
            rects.append(((x0 + w, y0 + w, x1 - w, y1 - w), max(0, radius - w), fill))
        elif kind == "band":
            rects.append(((x0, y0 + w, x1, y1 - w), radius, fill))
        else:
            rects.append(((x0, y0, x1, y1), radius, fill))
        for (a, b, c, d), r, paint in rects:
            if isinstance(paint[0], tuple):
                gradients += 1
                gid = "gradient%d" % gradients
                parts.append(
                    '  <linearGradient id="%s" x1="0" y1="%d" x2="0" y2="%d" '
                    'gradientUnits="userSpaceOnUse">' % (gid, b, d))
                parts.append('    <stop offset="0" stop-color="%s"/>' % hex_colour(paint[0]))
                parts.append('    <stop offset="1" stop-color="%s"/>' % hex_colour(paint[1]))
                parts.append("  </linearGradient>")
                colour = "url(#%s)" % gid
            else:
                colour = hex_colour(paint)
            corner = ' rx="%g"' % r if r > 0 else ""
            parts.append('  <rect x="%d" y="%d" width="%d" height="%d"%s fill="%s"/>'
                         % (a, b, c - a, d - b, corner, colour))
    parts.append("</svg>")
    with open(os.path.join(HERE, name), "w", encoding="utf-8") as out:
        out.write("\n".join(parts) + "\n")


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
    for size in ICON_SIZES:
        write_png("app_icon_%d.png" % size, size, size, icon_pixels(size), alpha=True)
    write_icon_svg("app_icon.svg")


if __name__ == "__main__":
    main()
