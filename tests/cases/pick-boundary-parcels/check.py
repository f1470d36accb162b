#!/usr/bin/python3
"""Checks what the boundary picks where parcels meet gave, read with ezdxf
and openpyxl: each analysis, band legend and triangle deletion covers the
one parcel picked on a side of its own (its area exact), the analysis of
the parcel drawn back to its start is removed, every survey segment picked
under the band faces is a break line; in the new drawing and in the first
one opened again, the parcel picked after the refusal.

  check.py WORKDIR
"""
import os
import sys

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from analysis_results import (applied_area, band_total_near, band_totals, inside,  # noqa: E402
                              polyline_at, shoelace)
from terrain_records import record, stored_points, survey_points, triangles  # noqa: E402

PARCELS = {
    "first pair, west": [(10, 10), (30, 10), (30, 30), (10, 30)],
    "first pair, east": [(30, 10), (55, 10), (55, 30), (30, 30)],
    "second pair, east": [(35, 35), (60, 35), (60, 55), (35, 55)],
    "second pair, west": [(12, 35), (35, 35), (35, 55), (12, 55)],
    "drawn back": [(62, 5), (78, 5), (78, 25), (62, 25), (62, 5)],
}
SEGMENTS = 5


def handle(msp, name, problems, drawing):
    found = polyline_at(msp.query("LWPOLYLINE"), PARCELS[name])
    if len(found) != 1:
        problems.append(f"{drawing}: {len(found)} polylines of the {name} parcel")
        return None
    return found[0].dxf.handle


def analyses(doc):
    slope = doc.rootdict.get("SLOPE_DICTIONARY")
    return sorted(slope.keys()) if slope is not None else []


def area(name):
    ring = PARCELS[name]
    return shoelace(ring[:-1] if ring[0] == ring[-1] else ring)


def check_first(work, problems):
    doc = ezdxf.readfile(os.path.join(work, "site.dxf"))
    msp = doc.modelspace()
    west = handle(msp, "first pair, west", problems, "site.dxf")
    later = handle(msp, "second pair, west", problems, "site.dxf")
    if analyses(doc) != sorted([west, later]):
        problems.append(f"site.dxf: analyses {analyses(doc)}, not those of the west parcels "
                        f"{west} and {later} (the one drawn back to its start removed)")
    for book, name in (("west.xlsx", "first pair, west"), ("second-west.xlsx", "second pair, west"),
                       ("drawn-back.xlsx", "drawn back")):
        got = applied_area(os.path.join(work, book))
        if got != round(area(name), 2):
            problems.append(f"{book}: applied area {got}, the {name} parcel's {area(name)}")
    totals = band_totals(msp.query("TEXT"))
    for at, name, expected in (((-200, 0), "second pair, east", area("second pair, east")),
                               ((-200, -300), "drawn back", area("drawn back")),
                               ((-200, -600), "whole model", 80 * 60)):
        got = band_total_near(totals, at)
        if got is None or abs(got - expected) > 1e-3:
            problems.append(f"site.dxf: the bands of the {name} cover {got}, not {expected}")

    flags = [tag for line in msp.query("LINE") if line.has_xdata("QUARVELO")
             for code, tag in line.get_xdata("QUARVELO") if str(tag).startswith("BRK=")]
    if flags != ["BRK=1"] * SEGMENTS:
        problems.append(f"site.dxf: the segments' break flags are {flags}")

    # The triangles deleted are those whose centroid lies in the east parcel
    # of the second pair, all of them.
    points = survey_points(doc)
    order = stored_points(doc)
    east = PARCELS["second pair, east"]
    centroids = {}
    for index, a, b, c in triangles(doc):
        corners = [points[order[k - 1]] for k in (a, b, c)]
        centroids.setdefault(index < 0, []).append(
            (sum(p[0] for p in corners) / 3, sum(p[1] for p in corners) / 3))
    if not centroids.get(True) or not all(inside(p, east) for p in centroids[True]) or any(
            inside(p, east) for p in centroids.get(False, [])):
        problems.append("site.dxf: the triangles deleted are not those inside the east parcel: "
                        f"{len(centroids.get(True, []))} deleted")
    tridel = record(doc, "DTM_TRIDELDICT", "TRIDEL")
    if tridel is None or tridel[0] != (90, len(centroids.get(True, []))):
        problems.append(f"site.dxf: the deletion list holds {tridel and tridel[0]}")


def check_again(work, problems):
    doc = ezdxf.readfile(os.path.join(work, "new.dxf"))
    got = band_total_near(band_totals(doc.modelspace().query("TEXT")), (-200, 0))
    if got is None or abs(got - area("first pair, west")) > 1e-3:
        problems.append(f"new.dxf: the bands cover {got}, not the west parcel")
    doc = ezdxf.readfile(os.path.join(work, "reopened.dxf"))
    east = handle(doc.modelspace(), "first pair, east", problems, "reopened.dxf")
    if east not in analyses(doc):
        problems.append(f"reopened.dxf: analyses {analyses(doc)} hold none of the east parcel")
    got = applied_area(os.path.join(work, "reopened-east.xlsx"))
    if got != round(area("first pair, east"), 2):
        problems.append(f"reopened-east.xlsx: applied area {got}, not the east parcel's")


def main():
    work = sys.argv[1]
    problems = []
    check_first(work, problems)
    check_again(work, problems)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
