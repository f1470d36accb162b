#!/usr/bin/python3
"""Checks the drawing the case saved last, read with ezdxf, and runs the
same session through the launcher (the installed host started by
TUVEL2020XB, its commands on standard input; the session's drawing made in
the host's first drawing and named by its SAVEAS) in a folder of its own.

The last save stores the drawing's own points (one erased, one pasted:
95) and lines (two of the three ridge segments, break lines both), its
records name them, and no triangle crosses a break line
(tests/terrain_records.py).

  check.py WORKDIR
"""
import os
import sys

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from launched_session import launched  # noqa: E402
from terrain_records import (check_records, check_segments, stored_points,  # noqa: E402
                             stored_segments, triangles)

CASE = os.path.dirname(os.path.abspath(__file__))


def check_drawing(path, problems):
    if not os.path.exists(path):
        problems.append(f"{path} was not saved")
        return
    doc = ezdxf.readfile(path)
    problems += check_records(doc, path)
    problems += check_segments(doc, path)
    if len(stored_points(doc) or []) != 95:
        problems.append(f"{path}: {len(stored_points(doc) or [])} stored points, not 95")
    segments = stored_segments(doc) or []
    if len(segments) != 2 or not all(s[3] for s in segments):
        problems.append(f"{path}: the stored segments are {segments}, not two break lines")
    if not triangles(doc):
        problems.append(f"{path}: no triangles stored")


def main():
    work = sys.argv[1]
    bin_dir = os.path.dirname(os.environ["CADHOST"])
    problems = []
    check_drawing(os.path.join(work, "plan.dxf"), problems)

    folder, out = launched(work, bin_dir, CASE, ("job.nez",), problems)
    if folder:
        for said in ("측점 목록에 지워진 현황선이 있습니다.", "측점 목록에 지워진 측점이 있습니다.",
                     "도면에 측점 목록에 없는 측점이 있습니다."):
            if out.count(said) != 2:
                problems.append(f"the launcher's session says \"{said}\" {out.count(said)} "
                                "times, not at Triangulate and at the save")
        check_drawing(os.path.join(folder, "plan.dxf"), problems)

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
