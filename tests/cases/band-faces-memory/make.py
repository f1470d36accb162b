#!/usr/bin/python3
"""Writes the case's survey: site.nez, 5,000 points of a rolling ground
about 2 m apart, each a little off its grid place (so that no four lie on
one circle and the model is one), as NEZ lines.

  make.py WORKDIR
"""
import math
import os
import sys

POINTS = 5000


def main():
    side = math.isqrt(POINTS - 1) + 1
    with open(os.path.join(sys.argv[1], "site.nez"), "w") as out:
        for i in range(POINTS):
            row, column = divmod(i, side)
            e = 1000 + 2.0 * column + (i * 7919 % 97) / 100
            n = 2000 + 2.0 * row + (i * 104729 % 89) / 100
            z = 20 + 8 * math.sin(e / 37) + 6 * math.cos(n / 23)
            out.write(f"{i + 1} {n:.3f} {e:.3f} {z:.3f} GND\n")


if __name__ == "__main__":
    main()
