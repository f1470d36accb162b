#!/usr/bin/python3
"""Checks, with ezdxf, the drawings the paste left.

parcel.dxf holds a hatch of ANSI31 linked to the square polyline 0,0 10,10
that bounds it, which names the hatch back, and a spline whose first
control point is 0,20. pasted.dxf holds them and their copies moved by
100,0; other.dxf the copies alone, moved by 0,100. Each hatch must be
associative and name the polyline at its own place, which names it back;
each spline must start where its hatch's copy moved; each hatch's pattern
must start where its boundary does.

  check.py WORKDIR
"""
import os
import sys

import ezdxf

EXPECTED = {"pasted.dxf": [(0.0, 0.0), (100.0, 0.0)], "other.dxf": [(0.0, 100.0)]}


def main():
    work = sys.argv[1]
    problems = []
    for name, places in EXPECTED.items():
        doc = ezdxf.readfile(os.path.join(work, name))
        msp = doc.modelspace()
        hatches = sorted(msp.query("HATCH"), key=lambda h: tuple(h.paths[0].vertices[0][:2]))
        splines = sorted(msp.query("SPLINE"), key=lambda s: tuple(s.control_points[0][:2]))
        found = [tuple(h.paths[0].vertices[0][:2]) for h in hatches]
        if found != places:
            problems.append(f"{name}: hatches at {found}, expected {places}")
            continue
        for hatch, spline, (x, y) in zip(hatches, splines, places):
            where = f"{name}: hatch at {x},{y}"
            if not hatch.dxf.associative:
                problems.append(f"{where}: not associative")
            sources = [h for p in hatch.paths for h in p.source_boundary_objects]
            if len(sources) != 1:
                problems.append(f"{where}: names {len(sources)} boundaries")
                continue
            boundary = doc.entitydb.get(sources[0])
            if boundary is None or tuple(boundary.get_points("xy")[0]) != (x, y):
                problems.append(f"{where}: names no boundary at its place")
            elif hatch.dxf.handle not in (boundary.get_reactors() or []):
                problems.append(f"{where}: its boundary does not name it back")
            base = tuple(hatch.pattern.lines[0].base_point)
            if base != (x, y):
                problems.append(f"{where}: pattern starts at {base}")
            start = tuple(spline.control_points[0][:2])
            if start != (x, y + 20.0):
                problems.append(f"{where}: spline starts at {start}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
