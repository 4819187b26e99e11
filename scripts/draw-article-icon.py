#!/usr/bin/env python3
"""Draws the article placeholder (src/ui/resources/images/icon_article.png): a closed parcel on a
light rounded tile. Only the standard library: shapes sampled 4 x 4 per pixel, written as PNG.

Usage: scripts/draw-article-icon.py [output.png]
"""
import struct
import sys
import zlib

SIZE = 256
SAMPLES = 4


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    return inside


def along(p, v, t):
    return (p[0] + v[0] * t, p[1] + v[1] * t)


def hexcolor(text):
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4)) + (255,)


def shapes():
    top, right, middle, left = (128, 52), (204, 90), (128, 128), (52, 90)
    drop = 84
    e1 = (right[0] - top[0], right[1] - top[1])  # the top face's edge to the right
    e2 = (left[0] - top[0], left[1] - top[1])    # and to the left
    half = 0.13
    # The tape over the lid, parallel to e1 through the middle of the lid, then down the right face.
    start = along(top, e2, 0.5)
    tape_top = [along(start, e2, -half), along(along(start, e1, 1), e2, -half),
                along(along(start, e1, 1), e2, half), along(start, e2, half)]
    end = along(start, e1, 1)
    tape_side = [along(end, e2, -half), along(end, e2, half),
                 (along(end, e2, half)[0], along(end, e2, half)[1] + drop * 0.55),
                 (along(end, e2, -half)[0], along(end, e2, -half)[1] + drop * 0.55)]
    return [
        (rounded_rect(8, 8, SIZE - 8, SIZE - 8, 44), hexcolor("EEF2F6")),
        (polygon([left, middle, (128, 128 + drop), (52, 90 + drop)]), hexcolor("C98A45")),
        (polygon([middle, right, (204, 90 + drop), (128, 128 + drop)]), hexcolor("A96D34")),
        (polygon([top, right, middle, left]), hexcolor("E6B26E")),
        (polygon(tape_top), hexcolor("F7E9CC")),
        (polygon(tape_side), hexcolor("DCC79E")),
    ]


def draw():
    layers = shapes()
    rows = []
    step = 1.0 / SAMPLES
    for py in range(SIZE):
        row = bytearray([0])  # no filter
        for px in range(SIZE):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x, y = px + (sx + 0.5) * step, py + (sy + 0.5) * step
                    color = (0, 0, 0, 0)
                    for inside, fill in layers:
                        if inside(x, y):
                            color = fill
                    for i in range(3):
                        acc[i] += color[i] * color[3]
                    acc[3] += color[3]
            alpha = acc[3] / (SAMPLES * SAMPLES)
            if acc[3]:
                row += bytes(round(acc[i] / acc[3]) for i in range(3))
            else:
                row += bytes(3)
            row.append(round(alpha))
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "src/ui/resources/images/icon_article.png"
    with open(out, "wb") as f:
        f.write(png(draw()))
