#!/usr/bin/python3
"""Checks the survey points the case saved, read with ezdxf: the three
points of the comma list lie at the easting and northing its header names,
each with its name.

  check.py WORKDIR
"""
import os
import sys

import ezdxf

EXPECTED = {
    "CP 1": (2100.250, 4500.125, 52.310),
    "CP 2": (2110.000, 4505.500, 52.875),
    "TREE 7": (2104.750, 4512.000, 53.120),
}


def main():
    doc = ezdxf.readfile(os.path.join(sys.argv[1], "site.dxf"))
    found = {}
    for point in doc.modelspace().query("POINT"):
        tags = point.get_xdata("QUARVELO") if point.has_xdata("QUARVELO") else []
        number = None
        for _code, value in tags:
            if isinstance(value, str) and value.startswith("PNO="):
                number = value[4:]
        found[number] = tuple(point.dxf.location)
    problems = []
    if set(found) != set(EXPECTED):
        problems.append(f"points {sorted(found, key=str)}, not {sorted(EXPECTED)}")
    for number, where in EXPECTED.items():
        got = found.get(number)
        if got is not None and any(abs(a - b) > 1e-9 for a, b in zip(got, where)):
            problems.append(f"{number} at {got}, not {where}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
