#!/usr/bin/env python3
"""Draws orvika's icon: a browser window holding a sign-in form, with a
green check mark badge for "signed in by itself".

The drawing is described once, in a 32-unit coordinate space whose edges sit
on pixel boundaries at 32 px, so the small icon stays crisp; larger sizes are
renders of the same shapes. Edges are anti-aliased by supersampling.
Only the standard library is used (zlib and struct write the PNG).

Usage: make_icon.py [OUTPUT_DIR]   (default: the folder of this script)
"""

import math
import os
import struct
import sys
import zlib


def hex_colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


class svg_shape:
    """A shape's signed distance, and the same shape as an SVG element for the scalable icon."""

    def __init__(self, sdf, svg):
        self.sdf, self.svg = sdf, svg

    def __call__(self, x, y):
        return self.sdf(x, y)


# Signed distances: negative inside the shape, positive outside.
def rounded_rect(x0, y0, x1, y1, r):
    svg = '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="{fill}"/>' % (x0, y0, x1 - x0, y1 - y0, r)
    return svg_shape(rounded_rect_sdf(x0, y0, x1, y1, r), svg)


def rounded_rect_sdf(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def sdf(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return sdf


def circle(cx, cy, r):
    return svg_shape(lambda x, y: math.hypot(x - cx, y - cy) - r,
                     '<circle cx="%g" cy="%g" r="%g" fill="{fill}"/>' % (cx, cy, r))


def stroke(points, width):
    """A polyline with round caps and joins."""
    svg = ('<polyline points="%s" fill="none" stroke="{fill}" stroke-width="%g" stroke-linecap="round" '
           'stroke-linejoin="round"/>' % (" ".join("%g,%g" % point for point in points), width))
    return svg_shape(stroke_sdf(points, width), svg)


def stroke_sdf(points, width):
    segments = list(zip(points, points[1:]))

    def sdf(x, y):
        best = float("inf")
        for (ax, ay), (bx, by) in segments:
            dx, dy = bx - ax, by - ay
            t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
            t = min(max(t, 0.0), 1.0)
            best = min(best, math.hypot(x - ax - t * dx, y - ay - t * dy))
        return best - width / 2
    return sdf


WINDOW = hex_colour("#1d4e89")
PAGE = hex_colour("#ffffff")
FIELD = hex_colour("#d6dfeb")
INK = hex_colour("#3b4a5e")
BUTTON = hex_colour("#2f80ed")
BADGE = hex_colour("#1fa35a")
WHITE = hex_colour("#ffffff")

# Painted in order, later shapes over earlier ones.
LAYERS = [
    (rounded_rect(1, 3, 29, 27, 3), WINDOW),
    (rounded_rect(3, 9, 27, 25, 1.5), PAGE),
    (circle(6, 6, 1.0), hex_colour("#ff6b5e")),
    (circle(9, 6, 1.0), hex_colour("#ffc43d")),
    (circle(12, 6, 1.0), hex_colour("#4cd97b")),
    # The sign-in form: a login field, a password field, a button.
    (rounded_rect(5, 11, 19, 14, 1), FIELD),
    (rounded_rect(5, 16, 19, 19, 1), FIELD),
    (circle(7.5, 17.5, 0.8), INK),
    (circle(10.5, 17.5, 0.8), INK),
    (circle(13.5, 17.5, 0.8), INK),
    (rounded_rect(5, 21, 12, 23, 1), BUTTON),
    # The badge, ringed in white so it stands off the window's corner.
    (circle(24, 24, 7.5), WHITE),
    (circle(24, 24, 6.3), BADGE),
    (stroke([(20.7, 24.1), (23.0, 26.5), (27.4, 21.5)], 2.1), WHITE),
]


def render(size, samples):
    """Returns rows of RGBA bytes. Each pixel averages samples x samples
    points, painted layer over layer and blended premultiplied."""
    scale = 32.0 / size
    step = 1.0 / samples
    offsets = [(i + 0.5) * step for i in range(samples)]
    count = samples * samples
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0.0
            for oy in offsets:
                y = (py + oy) * scale
                for ox in offsets:
                    x = (px + ox) * scale
                    colour = None
                    for shape, fill in LAYERS:
                        if shape(x, y) <= 0:
                            colour = fill
                    if colour is not None:
                        r += colour[0]
                        g += colour[1]
                        b += colour[2]
                        a += 1
            if a == 0:
                row += bytes(4)
            else:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / count)))
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    raw = b"".join(b"\x00" + row for row in rows)  # filter type 0 on every row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    """A Windows icon file holding PNG images, as Windows reads them since Vista."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, data = b"", b""
    for size, image in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return header + entries + data


def svg():
    elements = "\n".join("  " + shape.svg.format(fill="#%02x%02x%02x" % fill) for shape, fill in LAYERS)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n'
            + elements + "\n</svg>\n")


# The sizes of the desktop's icon theme (hicolor) from 16 to 256, with the samples per pixel
# side that keep a render quick.
THEME_SIZES = ((16, 8), (22, 8), (24, 8), (32, 8), (48, 6), (64, 5), (128, 4), (256, 3))


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    images = {}
    for size, samples in THEME_SIZES:
        images[size] = png(render(size, samples), size)
        folder = os.path.join(out_dir, "icons", "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "orvika.png"), "wb") as f:
            f.write(images[size])
    folder = os.path.join(out_dir, "icons", "hicolor", "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "orvika.svg"), "w", encoding="utf-8") as f:
        f.write(svg())
    # The executable's own icon on Windows.
    with open(os.path.join(out_dir, "orvika.ico"), "wb") as f:
        f.write(ico(sorted((size, images[size]) for size in (16, 24, 32, 48, 64, 256))))


if __name__ == "__main__":
    main()
