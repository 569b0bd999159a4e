#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the program icon into the hicolor theme at every size the packages install.

The 32 x 32 pixel art in src/app/images/MainIcon.xpm is the design. The larger sizes are its
pixels enlarged, nearest neighbour (each target pixel takes the source pixel under its centre), so
they keep the pixel-art look; 16 x 16 is drawn by hand below, since halving the art would merge
the windows with the walls. Run it from anywhere after changing the design, and commit the PNG
files: the build and the packages only copy them.
"""
import pathlib
import re
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent
XPM = HERE.parent.parent / "src" / "app" / "images" / "MainIcon.xpm"
NAME = "org.example.tessarin.png"
ENLARGED = (32, 48, 64, 128, 256)

# Three buildings, one pixel a window, outlined in navy, as the 32 px art at half size.
SMALL = [
    "........n.......",
    ".....nnnnnnn....",
    ".....nbbbbbn....",
    ".....nybynyn....",
    ".....nbbbbbn....",
    "nnnnnnnbybyn....",
    "nbbbnnbbbbbn....",
    "nybynnybybnn....",
    "nbbbnnbbbbbnnnnn",
    "nnbynnybnbynnbbn",
    "nbbbnnbbbbbnnybn",
    "nybnnnnbybynnbbn",
    "nbbbnnbbbbbnnbyn",
    "nybynnbbnbbnnbbn",
    "nbbbnnbbnbbnnybn",
    "nnnnnnnnnnnnnnnn",
]


def read_xpm(path):
    strings = re.findall(r'"([^"]*)"', path.read_text())
    width, height, colours, _ = (int(v) for v in strings[0].split())
    palette = {}
    for line in strings[1 : 1 + colours]:
        key, _, value = line[0], line[1:].split()[0], line[1:].split()[1]
        palette[key] = None if value.lower() == "none" else tuple(int(value[i : i + 2], 16) for i in (1, 3, 5))
    rows = strings[1 + colours : 1 + colours + height]
    assert len(rows) == height and all(len(r) == width for r in rows)
    return rows, palette


def enlarge(rows, size):
    source = len(rows)
    return ["".join(rows[(y * 2 + 1) * source // (2 * size)][(x * 2 + 1) * source // (2 * size)] for x in range(size))
            for y in range(size)]


def write_png(path, rows, palette):
    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter
        for key in row:
            colour = palette[key]
            raw += bytes((0, 0, 0, 0)) if colour is None else bytes(colour + (255,))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)  # 8-bit RGBA
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                     + chunk(b"IEND", b""))


def main():
    rows, palette = read_xpm(XPM)
    assert all(len(r) == 16 for r in SMALL) and len(SMALL) == 16
    write_png(HERE / "hicolor" / "16x16" / "apps" / NAME, SMALL, palette)
    for size in ENLARGED:
        write_png(HERE / "hicolor" / f"{size}x{size}" / "apps" / NAME, enlarge(rows, size), palette)


if __name__ == "__main__":
    main()
