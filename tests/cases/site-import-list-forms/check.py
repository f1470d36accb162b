#!/usr/bin/python3
"""Checks the survey points the case saved, read with ezdxf: the three
points of the comma list lie at the easting and northing its header names,
each with its name.

  check.py WORKDIR
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from survey_points import problems, survey_points  # noqa: E402

EXPECTED = {
    "CP 1": (2100.250, 4500.125, 52.310),
    "CP 2": (2110.000, 4505.500, 52.875),
    "TREE 7": (2104.750, 4512.000, 53.120),
}


def main():
    found = problems(survey_points(os.path.join(sys.argv[1], "site.dxf")), EXPECTED)
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
