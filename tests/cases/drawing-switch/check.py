#!/usr/bin/python3
"""Checks the two drawings the case saved back in a.dxf and a2.dxf, read
with ezdxf: each stores its own 36 survey points and the triangles built
from them (on those points, tests/terrain_records.py), with the triangles
DelTri deleted marked and recorded.

  check.py WORKDIR
"""
import os
import sys

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from terrain_records import check_records, record, stored_points, triangles  # noqa: E402


def main():
    work = sys.argv[1]
    problems = []
    for name in ("a.dxf", "a2.dxf"):
        doc = ezdxf.readfile(os.path.join(work, name))
        listed = stored_points(doc)
        if listed is None or len(listed) != 36:
            problems.append(f"{name}: the stored list holds {None if listed is None else len(listed)} "
                            "points, not its 36")
        tris = triangles(doc)
        if not tris:
            problems.append(f"{name}: no triangles stored")
        elif not any(t[0] < 0 for t in tris):
            problems.append(f"{name}: no triangle is marked deleted")
        if record(doc, "DTM_TRIDELDICT", "TRIDEL") is None:
            problems.append(f"{name}: the deletions are not recorded")
        problems += check_records(doc, name)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
