"""The pieces of straight lines inside a boundary, computed independently of
the library, for the coordinate-grid tests.

The first input line names the boundary: "polygon x1 y1 x2 y2 ..." (closed,
straight sides), or "circle cx cy r". Every further line is one infinite
line through two points, "ax ay bx by". For each of them one output line
holds its pieces inside the boundary (the boundary itself counting as
inside) as "x1 y1 x2 y2" groups ordered from a towards b; it is empty when
the line misses the boundary.

Polygons go through shapely. Shapely knows no true circle (a buffered point
is a polygon of many sides, off the circle by more than the tests allow), so
a circle's chord is computed in closed form here.
"""
import math
import sys

from shapely.geometry import LineString, Polygon
from shapely.ops import linemerge


def polygon_pieces(poly, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    reach = 10.0 * (poly.length + math.hypot(a[0], a[1]) + 1.0)
    far = LineString([(a[0] - reach * ux, a[1] - reach * uy), (a[0] + reach * ux, a[1] + reach * uy)])
    cut = poly.intersection(far)
    parts = [g for g in getattr(cut, "geoms", [cut]) if g.geom_type == "LineString" and g.length > 0]
    if not parts:
        return []
    merged = linemerge(parts)
    lines = list(getattr(merged, "geoms", [merged]))
    pieces = []
    for line in lines:
        (x1, y1), (x2, y2) = line.coords[0], line.coords[-1]
        t1 = (x1 - a[0]) * ux + (y1 - a[1]) * uy
        t2 = (x2 - a[0]) * ux + (y2 - a[1]) * uy
        if t2 < t1:
            x1, y1, x2, y2, t1 = x2, y2, x1, y1, t2
        pieces.append((t1, (x1, y1, x2, y2)))
    return [p for _, p in sorted(pieces)]


def circle_pieces(cx, cy, r, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    # Foot of the centre on the line, and the half chord.
    t = (cx - a[0]) * ux + (cy - a[1]) * uy
    fx, fy = a[0] + t * ux, a[1] + t * uy
    d2 = (cx - fx) ** 2 + (cy - fy) ** 2
    if d2 >= r * r:
        return []
    h = math.sqrt(r * r - d2)
    return [(fx - h * ux, fy - h * uy, fx + h * ux, fy + h * uy)]


def main():
    lines = [l.split() for l in sys.stdin if l.strip()]
    kind, values = lines[0][0], [float(v) for v in lines[0][1:]]
    if kind == "polygon":
        poly = Polygon(list(zip(values[0::2], values[1::2])))
        pieces_of = lambda a, b: polygon_pieces(poly, a, b)
    else:
        pieces_of = lambda a, b: circle_pieces(values[0], values[1], values[2], a, b)
    for words in lines[1:]:
        ax, ay, bx, by = (float(w) for w in words)
        pieces = pieces_of((ax, ay), (bx, by))
        print(" ".join(repr(float(v)) for piece in pieces for v in piece))


main()
