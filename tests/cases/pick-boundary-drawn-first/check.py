#!/usr/bin/python3
"""Checks what the picks on the boundary drawn first gave, read with ezdxf
and openpyxl: one slope analysis, named after the boundary and covering it
whole (its 16 cells, each numbered and hatched, and the workbook's applied
area the boundary's), the elevation bands hatched over the whole boundary,
and the segment picked under the faces made a break line.

  check.py WORKDIR
"""
import os
import sys

import ezdxf
import openpyxl

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from analysis_results import shoelace  # noqa: E402

BOUNDARY = [(13.4, 13), (48.4, 13), (48.4, 46), (13.4, 46)]
AREA = 35 * 33
SEGMENT = ((50, 20), (50, 30))


def tagged(entity, key):
    """The value of key in the entity's QUARVELO data, or None."""
    if not entity.has_xdata("QUARVELO"):
        return None
    for code, value in entity.get_xdata("QUARVELO"):
        if code == 1000 and str(value).startswith(key + "="):
            return str(value)[len(key) + 1:]
    return None


def same_points(a, b):
    return len(a) == len(b) and all(abs(p[0] - q[0]) < 1e-9 and abs(p[1] - q[1]) < 1e-9
                                    for p, q in zip(a, b))


def main():
    work = sys.argv[1]
    problems = []
    doc = ezdxf.readfile(os.path.join(work, "site.dxf"))
    msp = doc.modelspace()

    boundary = [p for p in msp.query("LWPOLYLINE")
                if same_points([(x, y) for x, y, *_ in p.get_points()], BOUNDARY)]
    if len(boundary) != 1:
        problems.append(f"{len(boundary)} boundaries in the drawing")
    slope = doc.rootdict.get("SLOPE_DICTIONARY")
    names = sorted(slope.keys()) if slope is not None else []
    if boundary and names != [boundary[0].dxf.handle]:
        problems.append(f"analyses {names}, not the one of the boundary {boundary[0].dxf.handle}")

    counts = {layer: len(msp.query(f'{kind}[layer=="{layer}"]'))
              for kind, layer in (("LWPOLYLINE", "SM_Cell"), ("TEXT", "SM_Annotate"),
                                  ("HATCH", "SM_Hatch"))}
    if counts != {"SM_Cell": 16, "SM_Annotate": 16, "SM_Hatch": 16}:
        problems.append(f"cells, numbers and class hatches {counts}, not 16 each")

    applied = None
    if os.path.exists(os.path.join(work, "slope.xlsx")):
        book = openpyxl.load_workbook(os.path.join(work, "slope.xlsx"))
        applied = next((row[1] for row in book["평균경사도"].iter_rows(values_only=True)
                        if "신 청 면 적" in str(row[0] or "")), None)
    if applied != f"{AREA:0.2f}㎡":
        problems.append(f"the workbook's applied area is {applied}, the boundary's {AREA:0.2f}㎡")

    bands = [h for h in msp.query("HATCH") if tagged(h, "SOURCE") == "201"]
    banded = sum(shoelace([tuple(v[:2]) for v in path.vertices]) for h in bands
                 for path in h.paths if hasattr(path, "vertices"))
    if abs(banded - AREA) > 1e-6 * AREA:
        problems.append(f"the elevation bands cover {banded}, the boundary {AREA}")

    lines = [l for l in msp.query("LINE")
             if {tuple(l.dxf.start)[:2], tuple(l.dxf.end)[:2]} == set(SEGMENT)]
    if len(lines) != 1 or tagged(lines[0], "BRK") != "1":
        problems.append(f"the segment {SEGMENT} is no break line: {[tagged(l, 'BRK') for l in lines]}")

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
