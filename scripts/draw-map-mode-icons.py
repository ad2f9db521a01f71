#!/usr/bin/env python3
"""Draws the five map mode icons of the map tab's mode selectors into resources/icons (48 by 48,
RGBA PNG): a water drop for water distribution, a drain grate for drainage, a folded map for map
management; an eye marks the monitor modes and a pencil the editor modes.

Pure Python (zlib only): scripts/draw-map-mode-icons.py
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("details_icons", os.path.join(HERE, "draw-details-icons.py"))
icons = importlib.util.module_from_spec(spec)
spec.loader.exec_module(icons)
Canvas = icons.Canvas

BLUE, DARK, GREEN = icons.BLUE, icons.DARK, icons.GREEN
WHITE = (255, 255, 255)
YELLOW = (230, 180, 20)
BROWN = (130, 96, 60)


def drop(c):
    c.circle(18, 27, 13, BLUE)
    c.polygon([(18, 2), (6.5, 21), (29.5, 21)], BLUE)
    c.line(12, 24, 14, 32, 2, WHITE)


def grate(c):
    c.rect(4, 8, 32, 36, BROWN)
    for x in (9, 15, 21, 27):
        c.rect(x, 12, x + 3, 32, DARK)


def eye(c):
    c.circle(36, 37, 10, WHITE)
    c.circle(36, 37, 8, DARK)
    c.circle(36, 37, 3.5, WHITE)


def pencil(c):
    c.line(44, 24, 28, 44, 7, DARK)
    c.line(43, 25, 30, 41, 4, YELLOW)
    c.polygon([(28, 44), (26, 47), (30, 46)], DARK)


def mode(name, base, mark):
    c = Canvas()
    base(c)
    mark(c)
    c.save(name)


def map_config():
    c = Canvas()
    c.polygon([(4, 10), (16, 6), (16, 38), (4, 42)], GREEN)
    c.polygon([(17, 6), (29, 10), (29, 42), (17, 38)], (90, 170, 110))
    c.polygon([(30, 10), (42, 6), (42, 38), (30, 42)], GREEN)
    c.circle(36, 36, 10, DARK)
    c.circle(36, 36, 4, WHITE)
    for dx, dy in ((0, -11), (0, 11), (-11, 0), (11, 0)):
        c.circle(36 + dx, 36 + dy, 3, DARK)
    c.save("map_config")


if __name__ == "__main__":
    mode("water_distribution_monitor", drop, eye)
    mode("water_distribution_editor", drop, pencil)
    mode("water_drainage_monitor", grate, eye)
    mode("water_drainage_editor", grate, pencil)
    map_config()
