#!/usr/bin/env python3
"""Draws the wizard's side picture (res/side-picture.bmp, 120 x 260, 256
colours) and the program icon (res/setup.ico, 16 x 16 and 32 x 32).

Standard library only. The outputs are committed, so the build never needs
Python; run this again only to change the art:  scripts/make-res-art.py
"""

import math
import os
import struct
import sys

SS = 4  # samples per pixel edge for anti-aliasing

WHITE = (240, 246, 250)
ACCENT = (244, 150, 52)
LENS = (10, 24, 44)
GRADIENT = [(0.0, (14, 36, 66)), (0.55, (22, 84, 118)), (1.0, (40, 134, 142))]


# ---------------------------------------------------------------- geometry

def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    ex, ey = ax + t * dx - px, ay + t * dy - py
    return math.sqrt(ex * ex + ey * ey)


def arc(cx, cy, rx, ry, degrees_from, degrees_to, steps=24):
    """Points of an elliptic arc, y pointing up, angles counter-clockwise."""
    points = []
    for i in range(steps + 1):
        a = math.radians(degrees_from + (degrees_to - degrees_from) * i / steps)
        points.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return points


class Strokes:
    """A set of polylines drawn with round caps and one pen width."""

    def __init__(self, polylines, half_width):
        self.segments = []
        for line in polylines:
            for (ax, ay), (bx, by) in zip(line, line[1:]):
                self.segments.append((ax, ay, bx, by))
        self.half_width = half_width

    def bbox(self):
        xs = [v for s in self.segments for v in (s[0], s[2])]
        ys = [v for s in self.segments for v in (s[1], s[3])]
        h = self.half_width
        return min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h

    def contains(self, x, y):
        h = self.half_width
        for ax, ay, bx, by in self.segments:
            if segment_distance(x, y, ax, ay, bx, by) <= h:
                return True
        return False


# ------------------------------------------------------------------ canvas

class Canvas:
    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.rgb = [[list(background(x, y)) for x in range(width)] for y in range(height)]
        self.alpha = [[1.0] * width for _ in range(height)]

    def blend(self, x, y, colour, amount):
        if amount <= 0:
            return
        pixel = self.rgb[y][x]
        for c in range(3):
            pixel[c] += (colour[c] - pixel[c]) * amount

    def fill(self, contains, colour, opacity, bbox):
        """Anti-aliased fill of a shape given as a point test over its box."""
        x0, y0, x1, y1 = bbox
        for y in range(max(0, int(y0) - 1), min(self.height, int(y1) + 2)):
            for x in range(max(0, int(x0) - 1), min(self.width, int(x1) + 2)):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if contains(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                if hits:
                    self.blend(x, y, colour, opacity * hits / (SS * SS))

    def stroke(self, strokes, colour, opacity):
        self.fill(strokes.contains, colour, opacity, strokes.bbox())


def gradient_colour(t):
    for (t0, c0), (t1, c1) in zip(GRADIENT, GRADIENT[1:]):
        if t <= t1:
            f = (t - t0) / (t1 - t0)
            return tuple(a + (b - a) * f for a, b in zip(c0, c1))
    return GRADIENT[-1][1]


# ---------------------------------------------------------------- aperture

def aperture_geometry(cx, cy, radius, opening, turn_degrees):
    """Hexagonal opening and the six blade edges that run from each corner
    through the next one out to the rim."""
    corners = []
    for i in range(6):
        a = math.radians(turn_degrees + 60 * i)
        corners.append((cx + opening * math.cos(a), cy + opening * math.sin(a)))
    edges = []
    for i in range(6):
        ax, ay = corners[i]
        bx, by = corners[(i + 1) % 6]
        dx, dy = bx - ax, by - ay
        n = math.hypot(dx, dy)
        dx, dy = dx / n, dy / n
        # Solve |b + t d - c| = radius for t > 0.
        fx, fy = bx - cx, by - cy
        half_b = fx * dx + fy * dy
        t = -half_b + math.sqrt(half_b * half_b - (fx * fx + fy * fy - radius * radius))
        edges.append(((ax, ay), (bx + t * dx, by + t * dy)))
    return corners, edges


def cross(ax, ay, bx, by):
    return ax * by - ay * bx


def blade_shade(x, y, cx, cy, radius, corners):
    """Opacity of the blade under a point: each blade brightens across its width."""
    if (x - cx) ** 2 + (y - cy) ** 2 > radius * radius:
        return None
    for i in range(6):
        vx, vy = corners[(i + 1) % 6]
        px, py = corners[i]
        nx, ny = corners[(i + 2) % 6]
        d0 = (vx - px, vy - py)
        d1 = (nx - vx, ny - vy)
        rx, ry = x - vx, y - vy
        if cross(d0[0], d0[1], rx, ry) <= 0 and cross(rx, ry, d1[0], d1[1]) <= 0:
            a0 = math.atan2(d0[1], d0[0])
            a = math.atan2(ry, rx)
            f = ((a0 - a) % (2 * math.pi)) / (math.pi / 3)
            return 0.10 + 0.22 * min(1.0, max(0.0, f))
    return None


def inside_hexagon(x, y, corners):
    for i in range(6):
        ax, ay = corners[i]
        bx, by = corners[(i + 1) % 6]
        if cross(bx - ax, by - ay, x - ax, y - ay) < 0:
            return False
    return True


def draw_aperture(canvas, cx, cy, radius, opening, pen, edge_pen=None, glint=True):
    corners, edges = aperture_geometry(cx, cy, radius, opening, 15)
    x0, y0 = int(cx - radius) - 1, int(cy - radius) - 1
    for y in range(max(0, y0), min(canvas.height, int(cy + radius) + 2)):
        for x in range(max(0, x0), min(canvas.width, int(cx + radius) + 2)):
            px, py = x + 0.5, y + 0.5
            shade = blade_shade(px, py, cx, cy, radius, corners)
            if shade is not None:
                canvas.blend(x, y, WHITE, shade)
    lens_box = (cx - opening, cy - opening, cx + opening, cy + opening)
    canvas.fill(lambda x, y: inside_hexagon(x, y, corners), LENS, 0.85, lens_box)
    if glint:
        g = opening * 0.28
        gx, gy = cx - opening * 0.3, cy - opening * 0.3
        canvas.fill(lambda x, y: (x - gx) ** 2 + (y - gy) ** 2 <= g * g, WHITE, 0.55,
                    (gx - g, gy - g, gx + g, gy + g))
    canvas.stroke(Strokes([[a, b] for a, b in edges], (edge_pen or pen) * 0.5), WHITE, 0.9)
    ring = arc(cx, cy, radius, radius, 0, 360, 96)
    canvas.stroke(Strokes([ring], pen * 0.6), WHITE, 0.95)


# -------------------------------------------------------------------- font

def glyphs():
    """A small geometric stroke font: x-height 1, baseline 0, y up."""
    return {
        "T": (0.9, [[(0, 1.42), (0.9, 1.42)], [(0.45, 1.42), (0.45, 0)]]),
        "e": (0.9, [[(0.04, 0.5), (0.9, 0.5)], arc(0.47, 0.5, 0.43, 0.5, 0, 320)]),
        "s": (0.74, [arc(0.37, 0.75, 0.33, 0.25, 25, 270), arc(0.37, 0.25, 0.33, 0.25, 90, -155)]),
        "a": (0.84, [arc(0.42, 0.5, 0.42, 0.5, 0, 360, 40), [(0.84, 1.0), (0.84, 0)]]),
        "l": (0.2, [[(0.1, 1.5), (0.1, 0)]]),
        "y": (0.88, [[(0.0, 1.0), (0.483, 0.02)], [(0.88, 1.0), (0.28, -0.48)]]),
    }


def draw_word(canvas, word, centre_x, baseline, x_height, pen, colour):
    font = glyphs()
    half = pen / x_height / 2
    gap = 0.22
    total = sum(font[ch][0] + 2 * half for ch in word) + gap * (len(word) - 1)
    left = centre_x - total * x_height / 2
    cursor = 0.0
    for ch in word:
        width, lines = font[ch]
        placed = [[(left + (cursor + half + x) * x_height, baseline - y * x_height) for x, y in line]
                  for line in lines]
        canvas.stroke(Strokes(placed, pen / 2), colour, 1.0)
        cursor += width + 2 * half + gap


# ------------------------------------------------------------ side picture

def draw_side_picture():
    width, height = 120, 260
    canvas = Canvas(width, height, lambda x, y: gradient_colour(y / (height - 1)))

    # Fading rows of small "pixels" along the bottom edge.
    for row in range(6):
        for col in range(12):
            x0, y0 = 4 + col * 10, height - 10 - row * 10
            fade = 0.16 * (1 - row / 6) * (0.6 + 0.4 * ((col * 7 + row * 3) % 5) / 4)
            for y in range(y0, y0 + 6):
                for x in range(x0, x0 + 6):
                    canvas.blend(x, y, WHITE, fade)

    cx, cy = 60, 90
    draw_aperture(canvas, cx, cy, 34, 13, 2.6)

    # Viewfinder corners around the aperture.
    a, b = 46, 12
    corners = []
    for sx in (-1, 1):
        for sy in (-1, 1):
            x, y = cx + sx * a, cy + sy * a
            corners.append([(x - sx * b, y), (x, y), (x, y - sy * b)])
    canvas.stroke(Strokes(corners, 0.9), WHITE, 0.7)

    draw_word(canvas, "Tessaly", width / 2, 186, 12, 2.1, WHITE)
    canvas.stroke(Strokes([[(48, 201), (72, 201)]], 1.1), ACCENT, 1.0)
    return canvas


# --------------------------------------------------------------- icon

def rounded_square(size, corner):
    def contains(x, y):
        qx = min(max(x, corner), size - corner)
        qy = min(max(y, corner), size - corner)
        return (x - qx) ** 2 + (y - qy) ** 2 <= corner * corner
    return contains


def draw_icon(size):
    canvas = Canvas(size, size, lambda x, y: gradient_colour(y / (size - 1)))
    # Coverage of the rounded square becomes the icon's alpha.
    shape = rounded_square(size, size * 0.2)
    for y in range(size):
        for x in range(size):
            hits = sum(shape(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS)
                       for sy in range(SS) for sx in range(SS))
            canvas.alpha[y][x] = hits / (SS * SS)
    c = size / 2
    if size >= 32:
        draw_aperture(canvas, c, c, size * 0.38, size * 0.15, size / 14)
    else:  # fewer, finer lines, or the blades turn to mush
        draw_aperture(canvas, c, c, size * 0.42, size * 0.2, 1.5, edge_pen=0.7, glint=False)
    return canvas


# ----------------------------------------------------------- quantisation

def median_cut(histogram, count):
    boxes = [list(histogram.items())]
    while len(boxes) < count:
        best, best_range, best_channel = None, 0, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for channel in range(3):
                values = [colour[channel] for colour, _ in box]
                spread = max(values) - min(values)
                if spread > best_range:
                    best, best_range, best_channel = i, spread, channel
        if best is None:
            break
        box = sorted(boxes.pop(best), key=lambda item: item[0][best_channel])
        total = sum(n for _, n in box)
        running, split = 0, 1
        for i, (_, n) in enumerate(box):
            running += n
            if running >= total / 2:
                split = min(max(i + 1, 1), len(box) - 1)
                break
        boxes += [box[:split], box[split:]]
    palette = []
    for box in boxes:
        total = sum(n for _, n in box)
        palette.append(tuple(round(sum(colour[c] * n for colour, n in box) / total) for c in range(3)))
    return palette


BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def quantise(canvas, count=256, dither=3.0):
    """Median-cut palette, then an ordered dither so the gradient does not band."""
    def clamp(v):
        return max(0, min(255, round(v)))

    histogram = {}
    for row in canvas.rgb:
        for pixel in row:
            colour = tuple(clamp(v) for v in pixel)
            histogram[colour] = histogram.get(colour, 0) + 1
    palette = median_cut(histogram, count)
    nearest = {}
    indices = []
    for y, row in enumerate(canvas.rgb):
        for x, pixel in enumerate(row):
            offset = (BAYER[y % 4][x % 4] + 0.5) / 16 - 0.5
            colour = tuple(clamp(v + offset * dither) for v in pixel)
            if colour not in nearest:
                nearest[colour] = min(range(len(palette)), key=lambda i: sum(
                    (colour[c] - palette[i][c]) ** 2 for c in range(3)))
            indices.append(nearest[colour])
    palette += [(0, 0, 0)] * (count - len(palette))
    return palette, indices


# ---------------------------------------------------------------- writers

def write_bmp8(path, width, height, palette, indices):
    row_size = (width + 3) & ~3
    image = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up rows
        row = bytes(indices[y * width:(y + 1) * width])
        image += row + b"\0" * (row_size - width)
    palette_bytes = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    offset = 14 + 40 + len(palette_bytes)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(image), 2835, 2835,
                       len(palette), 0)
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(header + info + palette_bytes + image)


def icon_image(canvas):
    size = canvas.width
    xor = bytearray()
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        row_mask = bytearray(mask_row)
        for x in range(size):
            r, g, b = (max(0, min(255, round(v))) for v in canvas.rgb[y][x])
            a = round(canvas.alpha[y][x] * 255)
            xor += struct.pack("<BBBB", b, g, r, a)
            if a == 0:
                row_mask[x // 8] |= 0x80 >> (x % 8)
        mask += row_mask
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + bytes(xor) + bytes(mask)


def write_ico(path, canvases):
    images = [icon_image(c) for c in canvases]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for canvas, image in zip(canvases, images):
        entries += struct.pack("<BBBBHHII", canvas.width, canvas.height, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(path, "wb") as f:
        f.write(directory + entries + b"".join(images))


def main():
    res = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "res")
    side = draw_side_picture()
    palette, indices = quantise(side)
    write_bmp8(os.path.join(res, "side-picture.bmp"), side.width, side.height, palette, indices)
    write_ico(os.path.join(res, "setup.ico"), [draw_icon(16), draw_icon(32)])
    return 0


if __name__ == "__main__":
    sys.exit(main())
