#!/usr/bin/env python3
"""Writes sample/site.nez: a plausible surveyed site for the demonstration.

A hillside of about 400 m x 300 m in the Korean central-belt TM frame
(northing around 451,000 m, easting around 201,000 m): a ridge falling to a
stream, a road cut across the slope, and ground shots in a loose grid as a
field crew would take them. Codes follow common field practice: GND ground
shot, EP edge of pavement (left and right), CL road centre line, TOP and TOE
of the cut, STR stream bed, MH manhole, TREE. The output is deterministic.

Usage: make-sample-site.py [output path]
"""
import math
import random
import sys

N0, E0 = 451000.0, 201000.0
WIDTH, HEIGHT = 400.0, 300.0


def ground(x, y):
    """Elevation of the natural ground at local (x east, y north)."""
    ridge = 38.0 * math.exp(-((x - 260.0) ** 2 / 2.0 / 90.0 ** 2 + (y - 220.0) ** 2 / 2.0 / 70.0 ** 2))
    slope = 0.06 * y + 0.015 * x
    stream = -6.0 * math.exp(-((y - (40.0 + 0.15 * x)) ** 2) / 2.0 / 12.0 ** 2)
    ripple = 0.8 * math.sin(x / 23.0) * math.cos(y / 31.0)
    return 102.0 + ridge + slope + stream + ripple


def road_centre(t):
    """Road centre line, t from 0 to 1 across the site (local x, y)."""
    x = 10.0 + t * (WIDTH - 20.0)
    y = 140.0 + 35.0 * math.sin(t * math.pi * 1.2)
    return x, y


def road_grade(t):
    return 108.0 + 9.0 * t


def main():
    rnd = random.Random(20261214)
    out = sys.argv[1] if len(sys.argv) > 1 else "sample/site.nez"
    pts = []

    def add(x, y, z, code):
        pts.append((y + N0, x + E0, z, code))

    # Ground shots: a loose 7.5 m grid with field jitter, away from the road.
    for j in range(0, int(HEIGHT // 7.5) + 1):
        for i in range(0, int(WIDTH // 7.5) + 1):
            x = i * 7.5 + rnd.uniform(-2.0, 2.0)
            y = j * 7.5 + rnd.uniform(-2.0, 2.0)
            if not (0.0 <= x <= WIDTH and 0.0 <= y <= HEIGHT):
                continue
            tx = min(max((x - 10.0) / (WIDTH - 20.0), 0.0), 1.0)
            cx, cy = road_centre(tx)
            if abs(y - cy) < 16.0:
                continue
            add(x, y, ground(x, y) + rnd.gauss(0.0, 0.03), "GND")

    # The road: centre line, edges of pavement and the top and toe of the cut,
    # every 10 m along the line, each string in survey order.
    strings = {"CL": 0.0, "EP1": -4.0, "EP2": 4.0, "TOE1": -6.0, "TOE2": 6.0, "TOP1": -14.0, "TOP2": 14.0}
    steps = 38
    for code, off in strings.items():
        for k in range(steps + 1):
            t = k / steps
            cx, cy = road_centre(t)
            x, y = cx, cy + off
            if code.startswith("TOP"):
                z = ground(x, y)
            elif code.startswith("TOE"):
                z = road_grade(t) - 0.3
            else:
                z = road_grade(t) - (0.08 if code != "CL" else 0.0)
            add(x, y, z + rnd.gauss(0.0, 0.01), code)

    # Stream bed, surveyed downstream.
    for k in range(0, 41):
        x = k * 10.0
        y = 40.0 + 0.15 * x + 3.0 * math.sin(x / 40.0)
        add(x, y, ground(x, y) - 0.4, "STR")

    # A few manholes along the road and trees on the hill.
    for k in range(1, 6):
        cx, cy = road_centre(k / 6.0)
        add(cx, cy + 2.0, road_grade(k / 6.0), "MH")
    for _ in range(40):
        x, y = rnd.uniform(180.0, 360.0), rnd.uniform(200.0, 290.0)
        add(x, y, ground(x, y), "TREE")

    with open(out, "w", newline="\r\n") as f:
        f.write("; sample site, central-belt TM (m): point number, northing, easting, elevation, code\n")
        for n, (north, east, z, code) in enumerate(pts, start=1):
            f.write(f"{n} {north:.3f} {east:.3f} {z:.3f} {code}\n")
    print(f"{len(pts)} points written to {out}")


if __name__ == "__main__":
    main()
