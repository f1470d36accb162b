"""Reference intersection areas for the polygon property test.

Reads one polygon pair per line from standard input, "x y x y ... | x y x y
...", and prints the area of their intersection by shapely, or "invalid"
when either polygon is not a valid simple polygon (the test then skips it).
"""
import sys

from shapely.geometry import Polygon


def ring(text):
    values = [float(v) for v in text.split()]
    return list(zip(values[0::2], values[1::2]))


for line in sys.stdin:
    left, right = line.split("|")
    a = Polygon(ring(left))
    b = Polygon(ring(right))
    if not a.is_valid or not b.is_valid:
        print("invalid")
    else:
        print(repr(a.intersection(b).area))
