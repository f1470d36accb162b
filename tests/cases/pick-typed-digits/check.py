#!/usr/bin/python3
"""Checks the picks typed to their last digit, read with ezdxf and openpyxl,
and picks again the other ways a user reaches the drawings:

  - site.dxf (the main job, a stray point at 0,0, viewed whole): the three
    survey points ERASE was typed at are gone and nothing else is.
  - parcels.dxf (NEW): the parcel ERASE was typed on is gone and its
    neighbour 0.5 m away is there; SlpRun took each parcel of the pair 0.1 m
    apart (the workbooks' applied areas exact), HatchTri the west parcel of
    the pair 2 m apart (the legend's total), DelTriB the east parcel of the
    pair 0.5 m apart (the triangles deleted are those inside it).
  - A session that opens both drawings (OPEN, the saved view of the whole
    survey): LIST at every survey point of the sample typed to the
    millimetre takes that point, or an entity drawn over it that passes
    through it (a cell's side, a contour, a cell number's text, the end of
    a legend's leader); on the parcels, LIST, SlpRun and ERASE as before.
  - The same on the parcels through the launcher (the installed host
    started by TUVEL2020XB, its commands on standard input).

  check.py WORKDIR
"""
import math
import os
import re
import subprocess
import sys

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from analysis_results import (applied_area, band_total_near, band_totals,  # noqa: E402
                              polyline_at, shoelace)
from terrain_records import deletion_checked  # noqa: E402

CASE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(CASE, "..", "..", "..", "sample", "site.nez")
ERASED = {"150", "900", "1234"}


def parcel(x0, x1):
    return [(x0, 451005), (x1, 451005), (x1, 451025), (x0, 451025)]


PARCELS = {
    "west 0.1": parcel(201100, 201120), "east 0.1": parcel(201120.1, 201140),
    "west 0.5": parcel(201160, 201180), "east 0.5": parcel(201180.5, 201200),
    "west 2": parcel(201220, 201240), "east 2": parcel(201242, 201262),
}


def sample_points():
    """(number, easting, northing) of the sample's points, as typed."""
    out = []
    with open(SAMPLE, encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if fields and not line.startswith(";"):
                out.append((fields[0], fields[2], fields[1]))
    return out


def run(args, script, cwd):
    done = subprocess.run(args, input=script.encode("utf-8"), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, cwd=cwd, timeout=900)
    return (done.returncode, done.stdout.decode("utf-8", errors="replace"),
            done.stderr.decode("utf-8", errors="replace"))


def commands(transcript, name):
    parts = re.split(r"^Command: ", transcript, flags=re.M)
    return [p for p in parts if p.startswith(name + "\n")]


def listed(transcript):
    """The entity each LIST of the transcript listed: (type, handle), or None."""
    out = []
    for part in commands(transcript, "LIST"):
        m = re.search(r"^(\w+)\s+Handle: (\w+)", part, re.M)
        out.append(m.group(1, 2) if m else None)
    return out


def read(work, name, problems):
    """The drawing saved as name, or None (said) when it was not saved."""
    path = os.path.join(work, name)
    if not os.path.exists(path):
        problems.append(f"{name} was not saved")
        return None
    return ezdxf.readfile(path)


def handles_of(doc):
    return {name: [p.dxf.handle for p in polyline_at(doc.modelspace().query("LWPOLYLINE"), ring)]
            for name, ring in PARCELS.items()}


def parcel_picks(work, prefix, east_run):
    """Picks on the parcels of parcels.dxf opened again: LIST on both sides
    of the pair 0.1 m apart, SlpRun on one of them, ERASE on the west
    parcel of the pair 2 m apart."""
    side = "201120.08,451015.00" if east_run else "201120.02,451015.00"
    return ["Triangulate", "LIST", "201120.02,451015.00", "", "LIST", "201120.08,451015.00", "",
            "SlpRun", side, "", "", "[확인]", "202500,449000", "Y", f"{work}/{prefix}.xlsx",
            "ERASE", "201240.01,451015.00", "", "SAVEAS", f"{work}/{prefix}.dxf"]


def check_parcels_again(work, prefix, transcript, east_run, problems):
    doc = read(work, f"{prefix}.dxf", problems)
    if doc is None:
        return
    found = handles_of(doc)
    if found["west 2"] or len(found["east 2"]) != 1:
        problems.append(f"{prefix}.dxf: ERASE on the west parcel 2 m apart left {found}")
    want = [("LWPOLYLINE", found["west 0.1"][0] if found["west 0.1"] else None),
            ("LWPOLYLINE", found["east 0.1"][0] if found["east 0.1"] else None)]
    if listed(transcript) != want:
        problems.append(f"{prefix}: LIST on the pair 0.1 m apart gave {listed(transcript)}, "
                        f"not {want}")
    name = "east 0.1" if east_run else "west 0.1"
    got = applied_area(os.path.join(work, f"{prefix}.xlsx"))
    if got != round(shoelace(PARCELS[name]), 2):
        problems.append(f"{prefix}.xlsx: applied area {got}, not the {name} parcel's")


def check_first(work, problems):
    site = read(work, "site.dxf", problems)
    doc = read(work, "parcels.dxf", problems)
    if site is None or doc is None:
        return
    survey = [p for p in site.modelspace().query("POINT") if p.has_xdata("QUARVELO")]
    left = {str(t.value)[4:] for p in survey for t in p.get_xdata("QUARVELO")
            if str(t.value).startswith("PNO=")}
    everyone = {n for n, _x, _y in sample_points()}
    if left != everyone - ERASED or len(survey) != len(everyone) - len(ERASED):
        problems.append(f"site.dxf: ERASE took {sorted(everyone - left)[:10]}, "
                        f"not the points {sorted(ERASED)}")
    strays = [p for p in site.modelspace().query("POINT") if not p.has_xdata("QUARVELO")]
    if len(strays) != 1:
        problems.append(f"site.dxf: {len(strays)} stray points")

    found = handles_of(doc)
    if found["west 0.5"] or any(len(found[n]) != 1 for n in PARCELS if n != "west 0.5"):
        problems.append(f"parcels.dxf: ERASE on the west parcel 0.5 m apart left {found}")
    for book, name in (("west-0.1.xlsx", "west 0.1"), ("east-0.1.xlsx", "east 0.1")):
        got = applied_area(os.path.join(work, book))
        if got != round(shoelace(PARCELS[name]), 2):
            problems.append(f"{book}: applied area {got}, the {name} parcel's "
                            f"{shoelace(PARCELS[name])}")
    got = band_total_near(band_totals(doc.modelspace().query("TEXT")), (200500, 451280))
    if got is None or abs(got - shoelace(PARCELS["west 2"])) > 1e-3:
        problems.append(f"parcels.dxf: the bands cover {got}, not the west parcel 2 m apart")
    problems += deletion_checked(doc, PARCELS["east 0.5"], "parcels.dxf")

def passes_through(entity, x, y):
    """Whether an entity drawn over a survey point passes through it: a
    polyline's or leader's sides within half a millimetre, a cell number's
    text whose box holds it."""
    def near_segments(points, closed):
        pairs = list(zip(points, points[1:] + (points[:1] if closed else [])))
        for (ax, ay), (bx, by) in pairs:
            dx, dy = bx - ax, by - ay
            t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) /
                                                       (dx * dx + dy * dy)))
            if math.hypot(ax + t * dx - x, ay + t * dy - y) <= 0.0005 + 1e-9:
                return True
        return False

    kind = entity.dxftype()
    if kind == "LWPOLYLINE":
        return near_segments([(p[0], p[1]) for p in entity.get_points()], entity.closed)
    if kind == "LEADER":
        return near_segments([(v[0], v[1]) for v in entity.vertices], False)
    if kind == "TEXT" and (entity.dxf.halign, entity.dxf.valign) == (1, 2):
        # Centred on its alignment point; a character is no wider than 1.2
        # times the height.
        p, h = entity.dxf.align_point, entity.dxf.height
        return abs(x - p[0]) <= 0.6 * h * len(entity.dxf.text) and abs(y - p[1]) <= 0.6 * h
    return False


def check_every_point(work, transcript, problems):
    doc = ezdxf.readfile(os.path.join(work, "site.dxf"))
    rows = [(n, x, y) for n, x, y in sample_points() if n not in ERASED]
    results = listed(transcript)[:len(rows)]
    if len(results) != len(rows):
        problems.append(f"OPEN site.dxf: {len(results)} LISTs for {len(rows)} points")
        return
    wrong = []
    for (number, x, y), got in zip(rows, results):
        entity = doc.entitydb.get(got[1]) if got else None
        if entity is None:
            wrong.append((number, got))
        elif entity.dxftype() == "POINT":
            at = entity.dxf.location
            if (round(at.x, 3), round(at.y, 3)) != (float(x), float(y)):
                wrong.append((number, got))
        elif not passes_through(entity, float(x), float(y)):
            wrong.append((number, got))
    if wrong:
        problems.append(f"OPEN site.dxf: LIST at {len(wrong)} survey points took what does not "
                        f"lie there: {wrong[:5]}")


def main():
    work = sys.argv[1]
    cadhost = os.environ["CADHOST"]
    bin_dir = os.path.dirname(cadhost)
    problems = []
    check_first(work, problems)

    # Both drawings opened in a session that starts without one.
    script = ["OPEN", f"{work}/site.dxf"]
    for _n, x, y in sample_points():
        if _n not in ERASED:
            script += ["LIST", f"{x},{y}", ""]
    script += ["OPEN", f"{work}/parcels.dxf"] + parcel_picks(work, "opened", True) + ["QUIT"]
    modules = ["--no-startup", "--load", os.path.join(bin_dir, "TUVLSiteWork.zrx"), "--load",
               os.path.join(bin_dir, "TUVLDtm.zrx")]
    rc, out, err = run([cadhost] + modules, "\n".join(script) + "\n", work)
    if rc != 0 or err:
        problems.append(f"the session that opens the drawings: status {rc}, {err}")
    lists = out.split("Command: OPEN\n")
    if len(lists) != 3:
        problems.append("the session did not open both drawings")
    else:
        check_every_point(work, lists[1], problems)
        check_parcels_again(work, "opened", lists[2], True, problems)

    # Through the launcher.
    cad = os.path.join(work, "cad")
    rc, out, err = run([os.path.join(bin_dir, "install-host"), "--from", bin_dir, cad], "", work)
    if rc != 0:
        problems.append(f"install-host failed: {out}{err}")
    else:
        script = ["OPEN", f"{work}/parcels.dxf"] + parcel_picks(work, "launched", False)
        rc, out, err = run([os.path.join(bin_dir, "TUVEL2020XB")],
                           "\n".join(script + ["QUIT"]) + "\n", work)
        if rc != 0 or "cadhost:" in out + err or 'Module "TUVLDtm.zrx" loaded.' not in out:
            problems.append(f"the launcher's session (status {rc}):\n{out}{err}")
        else:
            check_parcels_again(work, "launched", out.split("Command: OPEN\n")[-1], False,
                                problems)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
