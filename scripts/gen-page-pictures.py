#!/usr/bin/env python3
"""Writes the wizard pages' pictures into src/ui/resources/, drawn here from simple shapes.

  page-side.bmp     128 x 256  the picture column left of the pages (stretched to 94 x 188
                               dialog units): a vertical blue gradient in the program icon's
                               colours, a few soft light circles, and the icon's white arrow
                               into a tray on a soft glow
  page-header.bmp    96 x 32   the header band of layout-2 pages (stretched to 280 x 26 dialog
                               units): white where the title is drawn, turning light blue and
                               then into a blue accent at the right end; only horizontal
                               changes and a vertical shade, so stretching distorts nothing
  button-next.bmp    32 x 32   the Next button's glyph: a green arrow pointing right
  button-cancel.bmp  32 x 32   the Cancel button's glyph: a red cross
  button-browse.bmp  32 x 32   the Browse button's glyph: a yellow open folder

All are uncompressed 8-bit bitmaps with a palette computed per picture (median cut). The
button glyphs stand on RGB(192, 192, 192), which LR_LOADMAP3DCOLORS turns into the button face
colour; their own pixels never use that grey, nor 128 or 223 grey (mapped the same way).
Their edges are smoothed towards that grey; since each glyph has a dark rim, the blend reads
as a soft edge on a lighter face colour too. Needs only the Python standard library.

Usage: scripts/gen-page-pictures.py [output-directory]
"""
import math
import os
import runpy
import struct
import sys

SUPERSAMPLE = 4
TOP = (0x4A, 0x9B, 0xEE)  # the program icon's blue at the top (R, G, B)
BOTTOM = (0x1B, 0x4B, 0xA6)  # and at the bottom
WHITE = (0xFF, 0xFF, 0xFF)
FACE = (192, 192, 192)  # the glyphs' background: becomes the button face colour
MAPPED_GREYS = {(128, 128, 128), (192, 192, 192), (223, 223, 223)}


def mix(a, b, t):
    """Colour a blended towards b by t in [0, 1], as floats."""
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def smoothstep(edge0, edge1, x):
    t = min(max((x - edge0) / (edge1 - edge0), 0.0), 1.0)
    return t * t * (3 - 2 * t)


def to_bytes(colour):
    return tuple(min(max(int(round(c)), 0), 255) for c in colour)


# ---- the icon's arrow into a tray, in a unit square: the program icon's own shapes ----

_ICON = runpy.run_path(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                    "gen-program-icon.py"))
inside_arrow = _ICON["inside_arrow"]
inside_tray = _ICON["inside_tray"]


def coverage(px, py, inside):
    """The share of pixel (px, py) for which inside(x, y) holds, x and y in pixels."""
    hits = 0
    for sy in range(SUPERSAMPLE):
        for sx in range(SUPERSAMPLE):
            if inside(px + (sx + 0.5) / SUPERSAMPLE, py + (sy + 0.5) / SUPERSAMPLE):
                hits += 1
    return hits / (SUPERSAMPLE * SUPERSAMPLE)


# ---- the side picture ----

SIDE_W, SIDE_H = 128, 256
# Soft light circles (centre x, centre y, radius, strength), in pixels.
SIDE_CIRCLES = [(112, 206, 74, 0.10), (14, 238, 48, 0.08), (104, 22, 36, 0.06)]
EMBLEM = (64, 96, 76)  # the arrow's unit square: centre x, centre y, side


def side_picture():
    rows = []
    ex, ey, es = EMBLEM
    left, top = ex - es / 2, ey - es / 2

    def emblem(x, y):
        u, v = (x - left) / es, (y - top) / es
        return inside_arrow(u, v) or inside_tray(u, v)

    for py in range(SIDE_H):
        row = []
        t = py / (SIDE_H - 1)
        base = mix(TOP, BOTTOM, t)
        for px in range(SIDE_W):
            cx, cy = px + 0.5, py + 0.5
            colour = base
            for (ox, oy, radius, strength) in SIDE_CIRCLES:
                d = math.hypot(cx - ox, cy - oy)
                # A disc with a feathered rim, so its edge stays soft when stretched.
                colour = mix(colour, WHITE, strength * (1 - smoothstep(radius - 5, radius + 1, d)))
            # A glow behind the emblem, strongest at its middle.
            d = math.hypot(cx - ex, cy - ey)
            colour = mix(colour, WHITE, 0.16 * (1 - smoothstep(0, es * 0.72, d)))
            if abs(cx - ex) <= es / 2 and abs(cy - ey) <= es / 2:
                colour = mix(colour, WHITE, 0.92 * coverage(px, py, emblem))
            row.append(colour)
        rows.append(row)
    return rows


# ---- the header band ----

HEADER_W, HEADER_H = 96, 32
HEADER_LIGHT = (0xEC, 0xF3, 0xFD)  # the very light blue the white turns into
HEADER_ACCENT_TOP = (0x6A, 0xAE, 0xF1)
HEADER_ACCENT_BOTTOM = (0x3A, 0x82, 0xDC)


def header_picture():
    rows = []
    for py in range(HEADER_H):
        v = py / (HEADER_H - 1)
        accent = mix(HEADER_ACCENT_TOP, HEADER_ACCENT_BOTTOM, v)
        row = []
        for px in range(HEADER_W):
            u = (px + 0.5) / HEADER_W
            colour = mix(WHITE, HEADER_LIGHT, smoothstep(0.40, 0.68, u))
            colour = mix(colour, accent, smoothstep(0.68, 1.0, u) ** 1.3)
            row.append(colour)
        rows.append(row)
    return rows


# ---- the button glyphs ----

GLYPH = 32


def glyph(parts, outline):
    """A glyph on FACE. parts: (inside(x, y), fill(x, y)) in unit coordinates, later ones on
    top; outline: the colour of a rim about a pixel wide just inside the silhouette. Each
    pixel is the mean of its samples, those outside the glyph counting as FACE."""
    n = GLYPH * SUPERSAMPLE
    samples = []
    for j in range(n):
        row = []
        for i in range(n):
            x, y = (i + 0.5) / n, (j + 0.5) / n
            colour = None
            for inside, fill in parts:
                if inside(x, y):
                    colour = fill(x, y)
            row.append(colour)
        samples.append(row)

    def solid(i, j):
        return 0 <= i < n and 0 <= j < n and samples[j][i] is not None

    # The rim: every sample within a pixel of a sample on the silhouette's edge.
    reach = SUPERSAMPLE
    disc = [(di, dj) for dj in range(-reach, reach + 1) for di in range(-reach, reach + 1)
            if di * di + dj * dj <= reach * reach]
    rim = set()
    for j in range(n):
        for i in range(n):
            if solid(i, j) and not all(
                    solid(i + di, j + dj) for di, dj in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                rim.update((i + di, j + dj) for di, dj in disc if solid(i + di, j + dj))
    for i, j in rim:
        samples[j][i] = outline

    rows = []
    for py in range(GLYPH):
        row = []
        for px in range(GLYPH):
            total = [0.0, 0.0, 0.0]
            hits = 0
            for j in range(py * SUPERSAMPLE, (py + 1) * SUPERSAMPLE):
                for i in range(px * SUPERSAMPLE, (px + 1) * SUPERSAMPLE):
                    colour = samples[j][i]
                    if colour is not None:
                        hits += 1
                    for k in range(3):
                        total[k] += (colour or FACE)[k]
            count = SUPERSAMPLE * SUPERSAMPLE
            row.append(FACE if hits == 0 else tuple(c / count for c in total))
        rows.append(row)
    return rows


def vertical(top, bottom, y0=0.0, y1=1.0):
    """A fill running from top to bottom between heights y0 and y1."""
    return lambda x, y: mix(top, bottom, min(max((y - y0) / (y1 - y0), 0.0), 1.0))


def next_glyph():
    def arrow(x, y):
        shaft = 0.12 <= x <= 0.54 and 0.37 <= y <= 0.63
        head = 0.50 <= x <= 0.90 and abs(y - 0.5) <= (0.90 - x) * (0.36 / 0.40)
        return shaft or head

    return glyph([(arrow, vertical((0x7E, 0xD9, 0x5E), (0x22, 0x8C, 0x2E), 0.14, 0.86))],
                 (0x14, 0x5A, 0x1C))


def cancel_glyph():
    half = 0.12  # half the bars' width; their ends are round

    def near_segment(x, y, ax, ay, bx, by):
        t = ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)
        t = min(max(t, 0.0), 1.0)
        return math.hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)) <= half

    def cross(x, y):
        return (near_segment(x, y, 0.25, 0.25, 0.75, 0.75) or
                near_segment(x, y, 0.75, 0.25, 0.25, 0.75))

    return glyph([(cross, vertical((0xF4, 0x6A, 0x5A), (0xB3, 0x1B, 0x1B), 0.14, 0.86))],
                 (0x6E, 0x0E, 0x0E))


def browse_glyph():
    def back(x, y):
        body = 0.08 <= x <= 0.86 and 0.26 <= y <= 0.84
        tab = 0.08 <= x <= 0.40 and 0.18 <= y <= 0.30 and y >= 0.18 + max(0, x - 0.34)
        return body or tab

    def front(x, y):
        # An open flap: its top edge further right than its bottom edge.
        if not 0.42 <= y <= 0.84:
            return False
        shift = (0.84 - y) / 0.42 * 0.12
        return 0.08 + shift <= x <= 0.82 + shift

    def front_rim(x, y):
        # The flap's top edge, dark so the flap stands off the back.
        if not front(x, y):
            return False
        shift = (0.84 - y) / 0.42 * 0.12
        return y <= 0.42 + 0.045 or x >= 0.82 + shift - 0.045

    return glyph([
        (back, vertical((0xE8, 0xB0, 0x30), (0xC4, 0x86, 0x18))),
        (front, vertical((0xFF, 0xE4, 0x7A), (0xF2, 0xB8, 0x34), 0.42, 0.84)),
        (front_rim, lambda x, y: (0x9A, 0x6A, 0x12)),
    ], (0x7A, 0x52, 0x0C))


# ---- the palette and the file ----


def median_cut(weighted, count):
    """Up to `count` colours for the (colour, pixels) pairs: the box with the widest channel
    range is split at its pixel median until there are enough; each box gives its mean."""
    boxes = [list(weighted)]
    while len(boxes) < count:
        best, best_range, best_channel = None, 0, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for ch in range(3):
                values = [c[ch] for c, _ in box]
                spread = max(values) - min(values)
                if spread > best_range:
                    best, best_range, best_channel = i, spread, ch
        if best is None:
            break
        box = sorted(boxes.pop(best), key=lambda e: e[0][best_channel])
        half = sum(w for _, w in box) / 2
        seen, cut = 0, 1
        for i, (_, w) in enumerate(box):
            seen += w
            if seen >= half:
                cut = min(max(i + 1, 1), len(box) - 1)
                break
        boxes += [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        total = sum(w for _, w in box)
        palette.append(tuple(round(sum(c[i] * w for c, w in box) / total) for i in range(3)))
    return palette


def quantize(rows, keep=None):
    """A palette of 256 entries and the rows as its indexes. `keep`: a colour given its own
    entry (index 0) that no other pixel may be mapped to."""
    counts = {}
    for row in rows:
        for c in row:
            c = to_bytes(c)
            counts[c] = counts.get(c, 0) + 1
    reserved = [keep] if keep is not None else []
    others = [(c, w) for c, w in counts.items() if c not in reserved]
    slots = 256 - len(reserved)
    palette = [c for c, _ in others] if len(others) <= slots else median_cut(others, slots)
    if keep is not None:
        # No other entry may be one of the greys the system maps.
        palette = [(c[0], c[1], c[2] + 1) if c in MAPPED_GREYS else c for c in palette]
    palette = reserved + palette
    palette += [(0, 0, 0)] * (256 - len(palette))
    first = len(reserved)
    nearest = {}
    for c in counts:
        if c in reserved:
            nearest[c] = reserved.index(c)
            continue
        nearest[c] = min(range(first, 256),
                         key=lambda i: sum((c[k] - palette[i][k]) ** 2 for k in range(3)))
    indexes = [[nearest[to_bytes(c)] for c in row] for row in rows]
    return palette, indexes


def bmp(rows, keep=None):
    """An uncompressed 8-bit Windows bitmap: file header, BITMAPINFOHEADER, 256 palette
    entries, rows bottom-up, each padded to 4 bytes."""
    height, width = len(rows), len(rows[0])
    palette, indexes = quantize(rows, keep)
    stride = (width + 3) // 4 * 4
    pixels = b"".join(bytes(row) + b"\0" * (stride - width) for row in reversed(indexes))
    colours = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256,
                       0)
    offset = 14 + len(info) + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + colours + pixels


def main():
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(repo, "src", "ui", "resources")
    pictures = [
        ("page-side.bmp", side_picture(), None),
        ("page-header.bmp", header_picture(), None),
        ("button-next.bmp", next_glyph(), FACE),
        ("button-cancel.bmp", cancel_glyph(), FACE),
        ("button-browse.bmp", browse_glyph(), FACE),
    ]
    for name, rows, keep in pictures:
        with open(os.path.join(out, name), "wb") as f:
            f.write(bmp(rows, keep))


if __name__ == "__main__":
    main()
