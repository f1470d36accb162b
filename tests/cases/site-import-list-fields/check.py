#!/usr/bin/python3
"""Checks the survey points the case saved, read with ezdxf: each list's
points with their whole names, at the easting and northing of their own
fields, with their codes (the sheets' lines without a name by their running
number, where the comma sheet's line without an elevation and the damaged
lines gave none); the comma list's line with a blank inside a coordinate
gave none, and the lines moved a cell on gave theirs. The same session
runs again through the launcher, whose first drawing has no name until
its first save gives it one.

  check.py WORKDIR
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from launched_session import launched  # noqa: E402
from survey_points import drawing_problems  # noqa: E402

CASE = os.path.dirname(os.path.abspath(__file__))
FILES = ("stakeout.csv", "sheet.csv", "levels.txt", "sheet.txt", "spots.txt", "plan.dxf")

STAKEOUT = {
    "101 1": ((2100.250, 4500.125, 52.310), "PEG"),
    "101 2": ((2110.000, 4505.500, 52.875), ""),
    "101 3": ((2106.500, 4508.250, 53.010), "MH"),
    "101 5": ((2105.750, 4513.000, 53.220), "BM"),
}
LEVELS = {
    "12 1": ((2100.250, 4500.125, 52.310), "PEG"),
    "12 2": ((2110.000, 4505.500, 52.875), "PEG"),
    "13": ((2106.500, 4508.250, 53.010), "MH"),
    "14": ((2104.750, 4512.000, 53.120), "BM"),
}
SPOTS = {
    "1": ((2120.000, 4520.000, 54.100), ""),
    "2": ((2121.250, 4521.500, 54.250), ""),
    "3": ((2122.500, 4523.000, 54.400), ""),
}
SHEET = {
    "SP1": ((2130.500, 4530.200, 55.300), ""),
    "2": ((2131.750, 4531.500, 55.420), ""),
}
TAB_SHEET = {
    "TP 1": ((2140.500, 4540.200, 56.300), ""),
    "2": ((2141.750, 4541.500, 56.420), "35"),
    "3": ((2143.000, 4542.700, 56.550), "35"),
    "4": ((2145.750, 4544.500, 56.720), "35"),
}
EXPECTED = {"site.dxf": {**STAKEOUT, **SHEET}, "levels.dxf": {**LEVELS, **TAB_SHEET}, "plan.dxf": {**SPOTS, **LEVELS}}


def main():
    work = sys.argv[1]
    found = drawing_problems(work, EXPECTED)
    with open(os.path.join(CASE, "input.scr"), encoding="utf-8") as f:
        script = f.read().replace("QSAVE\n", "QSAVE\n{work}/site.dxf\n", 1)
    # The launched host's file dialogs start in its own folder.
    for name in FILES:
        script = script.replace(f"\n{name}\n", f"\n{{work}}/{name}\n")
    folder, _ = launched(work, os.path.dirname(os.environ["CADHOST"]), CASE, FILES, found,
                         script)
    if folder:
        found += ["launcher: " + p for p in drawing_problems(folder, EXPECTED)]
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
