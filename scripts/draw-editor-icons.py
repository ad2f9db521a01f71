#!/usr/bin/env python3
"""Draws the map editor's entity icons and the map HUD's button images into resources/icons, and
the globe's tank and reservoir model textures (2048 by 2048) into resources/map-3d. Plain flat
shapes, RGBA PNG.

Pure Python (zlib only): scripts/draw-editor-icons.py
"""
import importlib.util
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("details_icons", os.path.join(HERE, "draw-details-icons.py"))
icons = importlib.util.module_from_spec(spec)
spec.loader.exec_module(icons)
Canvas = icons.Canvas
MODEL_ROOT = os.path.join(HERE, "..", "resources", "map-3d")

BLUE, DARK, GREEN, RED, TEAL = icons.BLUE, icons.DARK, icons.GREEN, icons.RED, icons.TEAL
WHITE = (255, 255, 255)
YELLOW = (230, 180, 20)
GREY = (120, 126, 136)


def reservoir():
    c = Canvas()
    c.polygon([(4, 14), (44, 14), (38, 42), (10, 42)], DARK)
    c.polygon([(8, 20), (40, 20), (36, 38), (12, 38)], BLUE)
    c.line(12, 26, 36, 26, 2, WHITE)
    c.save("reservoir")


def tower():
    # A water tower standing on legs; 153 by 240 like the artwork it replaces.
    c = Canvas(153, 240)
    c.fill(lambda x, y: ((x - 76.5) / 70) ** 2 + ((y - 70) / 62) ** 2 <= 1, BLUE)
    c.rect(20, 60, 133, 118, BLUE)
    c.line(40, 118, 24, 236, 10, DARK)
    c.line(113, 118, 129, 236, 10, DARK)
    c.line(76, 118, 76, 236, 10, DARK)
    c.line(30, 175, 123, 175, 6, DARK)
    c.line(34, 70, 119, 70, 6, WHITE)
    c.save("tower")


def pipe():
    c = Canvas()
    c.line(4, 24, 44, 24, 10, DARK)
    c.line(6, 21, 42, 21, 2, GREY)
    c.save("pipe")


def pump():
    c = Canvas()
    c.circle(24, 24, 20, DARK)
    c.circle(24, 24, 16, GREEN)
    c.polygon([(16, 14), (36, 24), (16, 34)], WHITE)
    c.save("pump")


def valve():
    c = Canvas()
    c.polygon([(4, 10), (24, 24), (4, 38)], TEAL)
    c.polygon([(44, 10), (24, 24), (44, 38)], TEAL)
    c.line(24, 24, 24, 8, 4, DARK)
    c.line(16, 8, 32, 8, 4, DARK)
    c.save("valve")


def demand_point():
    c = Canvas()
    c.polygon([(24, 4), (38, 26), (10, 26)], BLUE)
    c.circle(24, 30, 14, BLUE)
    c.circle(24, 30, 6, WHITE)
    c.save("demand_point")


def electricity():
    c = Canvas()
    c.polygon([(28, 2), (10, 28), (22, 28), (18, 46), (38, 18), (26, 18)], YELLOW)
    c.save("electricity")


def energy():
    c = Canvas()
    c.circle(24, 24, 20, GREEN)
    c.circle(24, 24, 14, WHITE)
    c.polygon([(26, 10), (16, 26), (24, 26), (20, 38), (32, 22), (24, 22)], GREEN)
    c.save("energy")


def crosshair():
    c = Canvas(64, 64)
    c.circle(32, 32, 14, DARK, ring=3)
    for x0, y0, x1, y1 in ((32, 4, 32, 22), (32, 42, 32, 60), (4, 32, 22, 32), (42, 32, 60, 32)):
        c.line(x0, y0, x1, y1, 3, DARK)
    c.save("crosshair")


def zoom(name, plus):
    c = Canvas(64, 64)
    c.line(14, 32, 50, 32, 8, DARK)
    if plus:
        c.line(32, 14, 32, 50, 8, DARK)
    c.save(name)


def texture(name, body, band, stripe):
    # Bands across the texture; one row is built once and repeated, so the file stays small.
    size = 2048
    rows = []
    for y in range(size):
        if y % 256 < 24:
            colour = band
        elif (y // 64) % 2 == 0:
            colour = body
        else:
            colour = stripe
        rows.append(colour)
    raw = b"".join(b"\x00" + bytes(colour + (255,)) * size for colour in rows)

    def chunk(kind, data):
        payload = kind + data
        return struct.pack(">I", len(data)) + payload + struct.pack(">I", zlib.crc32(payload) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(MODEL_ROOT, name + ".png"), "wb") as out:
        out.write(png)


if __name__ == "__main__":
    for draw in (reservoir, tower, pipe, pump, valve, demand_point, electricity, energy, crosshair):
        draw()
    zoom("zoom_in", True)
    zoom("zoom_out", False)
    os.makedirs(MODEL_ROOT, exist_ok=True)
    texture("tank_albedo", (190, 196, 204), (110, 118, 128), (176, 183, 192))
    texture("reservoir_albedo", (150, 160, 150), (96, 104, 96), (136, 146, 136))
