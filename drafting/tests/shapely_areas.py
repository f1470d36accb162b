"""Reference areas for the drafting library's area tests, by shapely (an
independent geometry library). Reads one case per line from standard input
and writes one answer per line:

  between <x y ...> | <x y ...>   -> "<above> <below>": the area where the
      first line runs above the second and where it runs below, over the
      x-range both cover (lines running to the right, straight segments)
  ring <x y ...>                  -> the area of the closed ring, or
      "crossing" when it is not simple
  open <x y ...>                  -> the area between the open polyline and
      the chord from its last point to its first, every lobe counted
      positive, or "crossing" when the polyline is not simple
"""
import sys

from shapely.geometry import LineString, Polygon, box
from shapely.ops import polygonize, unary_union


def points(text):
    v = [float(t) for t in text.split()]
    return list(zip(v[0::2], v[1::2]))


def between(first, second):
    xa = max(first[0][0], second[0][0])
    xb = min(first[-1][0], second[-1][0])
    ys = [p[1] for p in first + second]
    base, top = min(ys) - 10.0, max(ys) + 10.0
    window = box(xa, base, xb, top)

    def under(line):
        return Polygon(line + [(line[-1][0], base), (line[0][0], base)]).intersection(window)

    u1, u2 = under(first), under(second)
    return u1.difference(u2).area, u2.difference(u1).area


def main():
    for line in sys.stdin:
        kind, _, rest = line.strip().partition(" ")
        if kind == "between":
            a, b = rest.split("|")
            above, below = between(points(a), points(b))
            print(f"{above!r} {below!r}")
        elif kind == "ring":
            p = points(rest)
            ring = LineString(p + [p[0]])
            print("crossing" if not ring.is_simple else repr(Polygon(p).area))
        elif kind == "open":
            p = points(rest)
            if not LineString(p).is_simple:
                print("crossing")
                continue
            faces = polygonize(unary_union([LineString(p), LineString([p[-1], p[0]])]))
            print(repr(sum(f.area for f in faces)))
        else:
            print("unknown")


if __name__ == "__main__":
    main()
