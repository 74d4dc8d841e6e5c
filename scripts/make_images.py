#!/usr/bin/env python3
"""Draws Clipwend's own images: the application icon (PNG), the hand pointer "HAND-M.CUR" and the
reorder pointer "drag.ico" in the Windows cursor and icon formats that Qt's ico plugin reads.
Run from the repository root; the outputs are committed under resources/."""
import struct
import zlib

HAND = """
......XX........................
.....X..X.......................
.....X..X.......................
.....X..X.......................
.....X..X.......................
.....X..XXX.....................
.....X..X..XXX..................
.....X..X..X..XX................
..XX.X..X..X..X.X...............
..X..XX........X.X..............
..X...X..........X..............
...X.............X..............
...X.............X..............
....X............X..............
....X...........X...............
.....X..........X...............
.....X.........X................
......X........X................
......XXXXXXXXXX................
"""

DRAG = """
...............X................
..............XXX...............
.............XXXXX..............
............XXXXXXX.............
...........XXXXXXXXX............
..............XXX...............
..............XXX...............
..............XXX...............
..XXXXXXXXXXXXXXXXXXXXXXXXXXXX..
..XXXXXXXXXXXXXXXXXXXXXXXXXXXX..
..............XXX...............
..............XXX...............
..............XXX...............
...........XXXXXXXXX............
............XXXXXXX.............
.............XXXXX..............
..............XXX...............
...............X................
"""


def grid_from(art, size=32):
    rows = [r for r in art.strip("\n").split("\n")]
    grid = [[None] * size for _ in range(size)]
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch == "X":
                grid[y][x] = "outline"
    # fill the inside of the outline with white, scanning each row between outline pixels
    for y in range(size):
        xs = [x for x in range(size) if grid[y][x] == "outline"]
        if len(xs) >= 2:
            for x in range(xs[0] + 1, xs[-1]):
                if grid[y][x] is None:
                    grid[y][x] = "fill"
    return grid


def bmp_icon_image(grid, outline=(0, 0, 0), fill=(255, 255, 255)):
    size = len(grid)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            kind = grid[y][x]
            if kind == "outline":
                r, g, b = outline
                pixels += bytes((b, g, r, 255))
            elif kind == "fill":
                r, g, b = fill
                pixels += bytes((b, g, r, 255))
            else:
                pixels += bytes((0, 0, 0, 0))
    mask = bytearray()
    for y in reversed(range(size)):
        bits = 0
        for x in range(size):
            if grid[y][x] is None:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    return header + bytes(pixels) + bytes(mask)


def write_ico(path, image, kind, hotspot=(0, 0), size=32):
    # kind 1: icon, 2: cursor (planes/bit count fields carry the hotspot)
    a, b = (1, 32) if kind == 1 else hotspot
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, a, b, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, kind, 1) + entry + image)


def png(path, width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixel(x, y))
    def chunk(tag, data):
        c = tag + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def app_icon_pixel(size):
    # A rounded blue film frame with sprocket holes and a white "play" triangle.
    def pixel(x, y):
        u, v = (x + 0.5) / size, (y + 0.5) / size
        r = 0.14
        cx, cy = min(max(u, r), 1 - r), min(max(v, r), 1 - r)
        if (u - cx) ** 2 + (v - cy) ** 2 > r * r:
            return (0, 0, 0, 0)
        band = u < 0.17 or u > 0.83
        if band:
            hole = (v * 6) % 1.0
            if 0.35 < hole < 0.75 and (0.06 < u < 0.12 or 0.88 < u < 0.94):
                return (235, 240, 250, 255)
            return (26, 48, 92, 255)
        if 0.36 < u < 0.70 and abs(v - 0.5) < (u - 0.36) * 0.85 * -1 + 0.29:
            return (255, 255, 255, 255)
        return (48, 112, 214, 255)
    return pixel


if __name__ == "__main__":
    write_ico("resources/HAND-M.CUR", bmp_icon_image(grid_from(HAND)), 2, hotspot=(6, 0))
    write_ico("resources/drag.ico", bmp_icon_image(grid_from(DRAG)), 1)
    for size in (256,):
        png("resources/clipwend.png", size, size, app_icon_pixel(size))
