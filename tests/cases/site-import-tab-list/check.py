#!/usr/bin/python3
"""Checks the survey points the case saved, read with ezdxf: in the
drawing named on the command line and in the plan opened by OPEN alike, the
four points of the tab list, each with its whole name (the running number
where its cell was empty), at the easting and northing its header names,
with its code.

  check.py WORKDIR
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from survey_points import drawing_problems  # noqa: E402

EXPECTED = {
    "CP 1": ((2100.250, 4500.125, 52.310), "PEG"),
    "CP 2": ((2110.000, 4505.500, 52.875), "PEG"),
    "3": ((2106.500, 4508.250, 53.010), "MH cover"),
    "BM 3 old": ((2104.750, 4512.000, 53.120), "BM"),
}


def main():
    found = drawing_problems(sys.argv[1], {"site.dxf": EXPECTED, "plan.dxf": EXPECTED})
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
