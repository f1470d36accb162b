#!/usr/bin/python3
"""Runs a terrain script case of the cadhost program and reads back, with
ezdxf, the terrain records of the drawing it saves.

The case folder has the files of tests/run_case.py (input.scr, expected.txt,
args, dxf, work/), which runs it and checks the transcript and the drawing's
entities. Then the saved drawing "site.dxf" must hold, in its named-objects
dictionary, the records of the terrain model with their exact group codes:

  DTM_DICTIONARY  TRIANGLES   (90 count) then (90 id) (90 p1) (90 p2) (90 p3) per triangle
                  EDGES       (90 count) then (90 p1) (90 p2) (70 boundary) (70 use) per edge
                  DTMMINANG   (40 angle)
                  DIGITALMAP  (70 flag)
                  PTBRKLINE   (90 count) (90 position)... then (300 handle)... per pair
                  CONTLAYER   (300 main) (300 index)
  DTM_TRIDELDICT  TRIDEL      (90 count) then (40 x) (40 y) per point

and the counts the script printed ("[terrain] Tin 1: ... triangles, ...
edges") must be those of the records.

  terrain_case.py --cadhost PATH --case DIR [--update]
"""
import argparse
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import run_case  # noqa: E402  (the project's case runner: files, substitution, DXF checks)


def tags(xrecord):
    return [(t.code, t.value) for t in xrecord.tags]


def point_handles(doc):
    """Handle of each survey POINT by its point number, and the Stein points."""
    by_number, stein = {}, []
    for p in doc.modelspace().query("POINT"):
        if not p.has_xdata("QUARVELO"):
            continue
        values = [v for _, v in p.get_xdata("QUARVELO") if isinstance(v, str)]
        fields = dict(v.split("=", 1) for v in values if "=" in v)
        by_number[fields.get("PNO")] = p.dxf.handle
        if fields.get("CODE") == "Stein":
            stein.append(p)
    return by_number, stein


def check_records(path, transcript):
    import ezdxf

    problems = []
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    if auditor.has_errors:
        problems.append("ezdxf audit errors: " + "; ".join(str(e.message) for e in auditor.errors))
    root = doc.rootdict
    if "DTM_DICTIONARY" not in root or "DTM_TRIDELDICT" not in root:
        return problems + ["terrain dictionaries missing"]
    dtm = root["DTM_DICTIONARY"]
    builds = re.findall(r"\[terrain\] Tin 1: (\d+) points, (\d+) triangles, (\d+) edges", transcript)
    if not builds:
        return problems + ["no triangulation in the transcript"]
    _, n_tri, n_edges = (int(v) for v in builds[-1])

    tri = tags(dtm["TRIANGLES"])
    if [c for c, _ in tri] != [90] * (1 + 4 * n_tri) or tri[0][1] != n_tri:
        problems.append(f"TRIANGLES: {len(tri)} groups, expected {n_tri} triangles of 90 groups")
    elif sum(1 for i in range(1, len(tri), 4) if tri[i][1] < 0) != 1:
        problems.append("TRIANGLES: the deleted triangle is not stored with a negative number")
    edges = tags(dtm["EDGES"])
    if [c for c, _ in edges] != [90] + [90, 90, 70, 70] * n_edges or edges[0][1] != n_edges:
        problems.append(f"EDGES: groups {[c for c, _ in edges][:9]}..., expected {n_edges} edges")
    if tags(dtm["DTMMINANG"]) != [(40, 0.0)]:
        problems.append(f"DTMMINANG: {tags(dtm['DTMMINANG'])}")
    if tags(dtm["DIGITALMAP"]) != [(70, 0)]:
        problems.append(f"DIGITALMAP: {tags(dtm['DIGITALMAP'])}")
    if tags(dtm["CONTLAYER"]) != [(300, "MainContour"), (300, "IndexContour")]:
        problems.append(f"CONTLAYER: {tags(dtm['CONTLAYER'])}")
    by_number, stein = point_handles(doc)
    expected_pair = [(90, 1), (90, 5), (90, 11), (300, by_number.get("6")), (300, by_number.get("12"))]
    if tags(dtm["PTBRKLINE"]) != expected_pair:
        problems.append(f"PTBRKLINE: {tags(dtm['PTBRKLINE'])}, expected {expected_pair}")
    tridel = tags(root["DTM_TRIDELDICT"]["TRIDEL"])
    if tridel != [(90, 1), (40, 50.0), (40, 30.0)]:
        problems.append(f"TRIDEL: {tridel}")
    if len(stein) != 1 or stein[0].dxf.layer != "SteinLayer":
        problems.append(f"{len(stein)} crossing points, expected one on SteinLayer")
    elif abs(stein[0].dxf.location.z - 105.0) > 1e-9:
        problems.append(f"crossing point at elevation {stein[0].dxf.location.z}, expected 105")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cadhost", required=True)
    parser.add_argument("--case", required=True)
    parser.add_argument("--update", action="store_true")
    opts = parser.parse_args()

    # The project's runner runs the case in a working folder of ours and
    # leaves it, so that the drawing it saved can be read afterwards.
    work = tempfile.mkdtemp(prefix="terrain-case-")
    make_folder, remove_folder = tempfile.mkdtemp, shutil.rmtree
    tempfile.mkdtemp = lambda *args, **kwargs: work
    shutil.rmtree = lambda *args, **kwargs: None
    try:
        sys.argv = [sys.argv[0], "--cadhost", opts.cadhost, "--case", opts.case]
        if opts.update:
            sys.argv.append("--update")
        status = run_case.main()
    finally:
        tempfile.mkdtemp, shutil.rmtree = make_folder, remove_folder
    try:
        transcript = run_case.read(os.path.join(os.path.abspath(opts.case), "expected.txt"), "")
        saved = os.path.join(work, "site.dxf")
        failures = check_records(saved, transcript) if os.path.exists(saved) else ["site.dxf not written"]
        for f in failures:
            print("FAILED:", f)
        return 1 if failures or status else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
