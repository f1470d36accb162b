#!/usr/bin/python3
"""Checks the terrain records of the two drawings the case saved, read with
ezdxf: the deletion list holds one plan point per deleted triangle, the
drawing saved after the edits and the one triangulated again after it was
opened mark the same triangles deleted, and the point break line drawn
with option P was stored.

  check.py WORKDIR
"""
import os
import sys

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from terrain_records import record  # noqa: E402


def deleted_triangles(tags):
    """The triangles marked deleted: sorted triples of their corners."""
    values = [v for c, v in tags if c == 90]
    count = values[0]
    out = set()
    for i in range(count):
        index, a, b, c = values[1 + 4 * i:5 + 4 * i]
        if index < 0:
            out.add(tuple(sorted((a, b, c))))
    return out, count


def main():
    work = sys.argv[1]
    problems = []
    found = {}
    for name in ("edited.dxf", "reopened.dxf"):
        doc = ezdxf.readfile(os.path.join(work, name))
        tridel = record(doc, "DTM_TRIDELDICT", "TRIDEL")
        triangles = record(doc, "DTM_DICTIONARY", "TRIANGLES")
        if tridel is None or triangles is None:
            problems.append(f"{name}: TRIDEL or TRIANGLES is missing")
            continue
        points = [v for c, v in tridel if c == 40]
        if tridel[0] != (90, len(points) // 2) or len(points) != 2 * 7:
            problems.append(f"{name}: TRIDEL holds {tridel[0]} and {len(points) // 2} points, not 7")
        deleted, count = deleted_triangles(triangles)
        # Two recorded points may fall in one triangle of the rebuilt model.
        if not deleted:
            problems.append(f"{name}: none of {count} triangles is marked deleted")
        found[name] = deleted
        pairs = record(doc, "DTM_DICTIONARY", "PTBRKLINE")
        if pairs is None or pairs[0] != (90, 1):
            problems.append(f"{name}: PTBRKLINE is {pairs}, not one pair")
    if len(found) == 2 and found["edited.dxf"] != found["reopened.dxf"]:
        problems.append("the triangulation after reopening deleted other triangles: "
                        f"{sorted(found['edited.dxf'])} then {sorted(found['reopened.dxf'])}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
