#!/usr/bin/python3
"""Checks the two drawings the case saved, read with ezdxf, and runs the
same session through the launcher (the installed host started by
TUVEL2020XB, its commands on standard input) in a folder of its own.

a.dxf holds the lines drawn at y = 0 and y = 20, b.dxf the one at y = 10;
each stores its own survey points (tests/terrain_records.py).

  check.py WORKDIR
"""
import os
import sys

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from launched_session import launched  # noqa: E402
from terrain_records import check_records  # noqa: E402

CASE = os.path.dirname(os.path.abspath(__file__))
LINES = {"a.dxf": [0.0, 20.0], "b.dxf": [10.0]}


def check_drawings(work, problems):
    for name, heights in LINES.items():
        path = os.path.join(work, name)
        doc = ezdxf.readfile(path)
        problems += check_records(doc, path)
        drawn = sorted(l.dxf.start.y for l in doc.modelspace().query("LINE")
                       if not l.has_xdata("QUARVELO"))
        if drawn != heights:
            problems.append(f"{path} holds the lines at y = {drawn}, not {heights}")


def main():
    work = sys.argv[1]
    bin_dir = os.path.dirname(os.environ["CADHOST"])
    problems = []
    check_drawings(work, problems)

    folder, _ = launched(work, bin_dir, CASE, ("a.nez", "b.nez"), problems)
    if folder:
        check_drawings(folder, problems)

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
