#!/usr/bin/env python3
"""Draws the inspector's small flat icons into resources/icons (48 by 48, RGBA PNG).

Pure Python (zlib only), so it runs anywhere: scripts/draw-details-icons.py
"""
import math
import os
import struct
import zlib

SIZE = 48
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons")


class Canvas:
    def __init__(self, width=SIZE, height=SIZE):
        self.width, self.height = width, height
        self.px = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def plot(self, x, y, colour, coverage=1.0):
        if 0 <= x < self.width and 0 <= y < self.height and coverage > 0:
            r, g, b = colour
            a = int(255 * min(1.0, coverage))
            old = self.px[y][x]
            if old[3] > a:
                return
            self.px[y][x] = (r, g, b, a)

    def fill(self, inside, colour):
        # 4x4 supersampling for smooth edges.
        for y in range(self.height):
            for x in range(self.width):
                hits = sum(inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) for i in range(4) for j in range(4))
                self.plot(x, y, colour, hits / 16)

    def circle(self, cx, cy, r, colour, ring=None):
        if ring is None:
            self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour)
        else:
            self.fill(lambda x, y: (r - ring) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour)

    def rect(self, x0, y0, x1, y1, colour):
        self.fill(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, colour)

    def line(self, x0, y0, x1, y1, width, colour):
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
            px, py = x0 + t * dx, y0 + t * dy
            return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2

        self.fill(inside, colour)

    def polygon(self, points, colour):
        def inside(x, y):
            result = False
            j = len(points) - 1
            for i in range(len(points)):
                xi, yi = points[i]
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    result = not result
                j = i
            return result

        self.fill(inside, colour)

    def save(self, name, root=ROOT):
        raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(os.path.join(root, name + ".png"), "wb") as out:
            out.write(png)


BLUE = (33, 111, 189)
DARK = (55, 63, 76)
GREEN = (46, 139, 87)
RED = (200, 40, 40)
TEAL = (20, 150, 160)


def details_dash():
    c = Canvas()
    for i, h in enumerate((14, 24, 32)):
        c.rect(8 + i * 12, 40 - h, 16 + i * 12, 40, BLUE)
    c.line(6, 42, 42, 42, 2, DARK)
    c.save("details_dash")


def settings_2():
    c = Canvas()
    for k in range(8):
        a = k * math.pi / 4
        c.line(24 + 12 * math.cos(a), 24 + 12 * math.sin(a), 24 + 19 * math.cos(a), 24 + 19 * math.sin(a), 6, DARK)
    c.circle(24, 24, 14, DARK, ring=6)
    c.save("settings_2")


def sim_meas():
    c = Canvas()
    points = [(6, 34), (14, 22), (22, 28), (30, 12), (38, 20), (44, 14)]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        c.line(x0, y0, x1, y1, 3, BLUE)
    c.line(4, 42, 44, 42, 2, DARK)
    c.line(4, 6, 4, 42, 2, DARK)
    c.save("sim_meas")


def details_quality():
    c = Canvas()
    c.polygon([(24, 4), (36, 24), (12, 24)], TEAL)
    c.circle(24, 30, 12, TEAL)
    c.circle(20, 30, 3, (255, 255, 255))
    c.save("details_quality")


def sensor():
    c = Canvas()
    c.circle(24, 24, 5, TEAL)
    c.circle(24, 24, 13, TEAL, ring=3)
    c.circle(24, 24, 21, TEAL, ring=3)
    c.save("sensor")


def junction():
    c = Canvas()
    c.line(4, 24, 44, 24, 6, DARK)
    c.line(24, 4, 24, 44, 6, DARK)
    c.circle(24, 24, 9, BLUE)
    c.save("junction")


def lake():
    c = Canvas()
    c.fill(lambda x, y: ((x - 24) / 20) ** 2 + ((y - 28) / 13) ** 2 <= 1, BLUE)
    for y in (24, 31):
        c.line(14, y, 34, y, 2, (255, 255, 255))
    c.save("lake")


def geomarker():
    c = Canvas()
    c.polygon([(12, 20), (36, 20), (24, 44)], RED)
    c.circle(24, 18, 12, RED)
    c.circle(24, 18, 5, (255, 255, 255))
    c.save("geomarker")


def remove():
    c = Canvas()
    c.line(12, 12, 36, 36, 6, RED)
    c.line(36, 12, 12, 36, 6, RED)
    c.save("remove")


if __name__ == "__main__":
    for draw in (details_dash, settings_2, sim_meas, details_quality, sensor, junction, lake, geomarker, remove):
        draw()
