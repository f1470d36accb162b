#!/usr/bin/python3
"""Picks on the main job's boundary as a surveyor types them, in one table:
at every 10 m of each side, on the cell lines and halfway between them where
the cells' numbers lie, typed to the centimetre and to the millimetre (a few
millimetres beside the sloping sides), with SlpRun, LIST, HatchTri and
DelTriB ... O. The drawing the case saved is opened again (OPEN) and the
table run twice in one session: over the analysis as the case left it
(numbers of size 1), and after a first SlpRun with numbers and areas of
size 3. Read from the transcript, the drawings (ezdxf) and the workbooks
(openpyxl):
  - no pick is refused and none is asked again;
  - SlpRun, every pick an outer boundary of one run: one region, the
    boundary's, its workbook equal to the first run's cell for cell;
  - LIST lists the boundary at every pick;
  - HatchTri (bands not drawn) puts the boundary's area in every legend;
  - DelTriB ... O deletes at its first pick the triangles outside the
    boundary and nothing at the others; the drawing saved after it marks
    deleted exactly the triangles whose centroid lies outside the boundary.
HatchTri and DelTriB over the first analysis are taken back with UNDO.

  check.py WORKDIR
"""
import os
import re
import subprocess
import sys

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from analysis_results import (band_total_near, band_totals, inside, polyline_at,  # noqa: E402
                              shoelace, workbook_differences)
from terrain_records import record, stored_points, survey_points, triangles  # noqa: E402

BOUNDARY = [(201040, 451030), (201360, 451040), (201370, 451250), (201200, 451280),
            (201030, 451240)]
# The grid's cells are 10 m from the boundary's left and top (201030,
# 451280): their lines lie on multiples of 10, their numbers on the 5s.
STEP = 5
REPORT = "201500,451000"
REFUSALS = ("두 경계선이 만나는", "닫힌 폴리선을", "닫힌 경계선을", "경계선 오류", "Invalid",
            "Unknown command", "선택하세요")


def picks():
    """The points typed on the sides: at every 5 m of the easting along the
    sides that run east-west, of the northing along the others, the other
    coordinate to the centimetre and to the millimetre."""
    out = []
    for (x0, y0), (x1, y1) in zip(BOUNDARY, BOUNDARY[1:] + BOUNDARY[:1]):
        along_x = abs(x1 - x0) >= abs(y1 - y0)
        a0, a1 = (x0, x1) if along_x else (y0, y1)
        for a in range(min(a0, a1), max(a0, a1) + 1):
            if a % STEP:
                continue
            t = (a - a0) / (a1 - a0)
            b = (y0 + t * (y1 - y0)) if along_x else (x0 + t * (x1 - x0))
            for typed in (f"{b:.2f}", f"{b:.3f}"):
                text = f"{a},{typed}" if along_x else f"{typed},{a}"
                if text not in out:
                    out.append(text)
    return out


def legend_point(k):
    return (199000 - 200 * (k % 20), 452000 - 150 * (k // 20))


def slope_run(work, everywhere, options, book):
    """SlpRun taking the boundary at every pick (or once, at the first
    side's middle), the cells hatched by class, the workbook saved."""
    rows = ["SlpRun"]
    for p in picks() if everywhere else ["201200,451035"]:
        rows += [p, ""]
    return rows + ["", "#255=1", *options, "[확인]", REPORT, "Y", f"{work}/{book}"]


def run_table(work):
    """The session of the table on the drawing opened again; its transcript
    and exit status."""
    script = ["OPEN", f"{work}/site.dxf", "Triangulate", "UNDO", "M"]
    for p in picks():
        script += ["DelTriB", p, "O"]
    script += ["SAVEAS", f"{work}/deleted.dxf", "UNDO", "B"]
    script += slope_run(work, True, [], "second.xlsx")
    for p in picks():
        script += ["LIST", p, ""]
    # A first run with numbers and areas of size 3, then the table over it.
    script += slope_run(work, False, ["#221=번호+면적", "#211=3"], "third.xlsx")
    script += slope_run(work, True, [], "fourth.xlsx")
    for p in picks():
        script += ["LIST", p, ""]
    for k, p in enumerate(picks()):
        script += ["HatchTri", "[취소]", p, "%d,%d" % legend_point(k)]
    script += ["SAVEAS", f"{work}/bands.dxf", "QUIT"]
    modules = os.path.dirname(os.environ["CADHOST"])
    env = dict(os.environ, TUVEL_HOST_HOME=os.path.join(work, ".host-home"))
    run = subprocess.run([os.environ["CADHOST"], "--no-startup",
                          "--load", os.path.join(modules, "TUVLSiteWork.zrx"),
                          "--load", os.path.join(modules, "TUVLDtm.zrx")],
                         input="\n".join(script + [""]).encode("utf-8"), cwd=work, env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=540)
    return run.stdout.decode("utf-8", errors="replace"), run.returncode


def commands(transcript, name):
    """The transcript of each run of a command, in order."""
    parts = re.split(r"^Command: ", transcript, flags=re.M)
    return [p for p in parts if p.startswith(name + "\n")]


def check_transcript(transcript, handle, problems):
    n = len(picks())
    for refusal in REFUSALS:
        if refusal in transcript:
            line = next(l for l in transcript.splitlines() if refusal in l)
            problems.append(f"a pick was refused or went astray: {line!r}")
            break
    runs = commands(transcript, "SlpRun")
    taken = [r.count("내부 경계선(1) 지정 없으면(ENTER):") for r in runs]
    if taken != [n, 1, n]:
        problems.append(f"SlpRun took {taken} boundaries, not {[n, 1, n]}")
    listed = [re.search(r"^(\w+)\s+Handle: (\w+)", r, re.M) for r in commands(transcript, "LIST")]
    wrong = [(p, m and m.group(1, 2)) for p, m in zip(picks() * 2, listed)
             if not m or m.group(2) != handle]
    if len(listed) != 2 * n or wrong:
        problems.append(f"LIST at {len(listed)} picks; not the boundary at {wrong[:5]}")
    deleted = [int(m) for r in commands(transcript, "DelTriB")
               for m in re.findall(r"삼각형 (\d+) 개를 삭제했습니다", r)]
    first = deleted[0] if deleted else 0
    if first <= 0 or deleted != [first] + [0] * (n - 1):
        problems.append(f"DelTriB O deleted {sorted(set(deleted))} triangles over {len(deleted)} "
                        f"picks, not once the outside and then nothing")


def check_drawings(work, doc, problems):
    from ezdxf.addons import iterdxf

    area = shoelace(BOUNDARY)
    legends = band_totals(iterdxf.modelspace(os.path.join(work, "bands.dxf"), types=["TEXT"]))
    totals = [band_total_near(legends, legend_point(k), reach=150) for k in range(len(picks()))]
    wrong = [(p, t) for p, t in zip(picks(), totals) if t is None or abs(t - area) > 0.01]
    if wrong:
        problems.append(f"HatchTri: {len(wrong)} legends not of the boundary's area "
                        f"{area:.3f}: {wrong[:5]}")
    for first, second in (("first.xlsx", "second.xlsx"), ("third.xlsx", "fourth.xlsx"),
                          ("first.xlsx", "third.xlsx")):
        differ = workbook_differences(os.path.join(work, first), os.path.join(work, second))
        if differ:
            problems.append(f"{second} differs from {first}: {differ[:5]}")

    # The drawing saved after DelTriB: its model's triangles as the
    # triangulation made them, and the centres of those deleted.
    points, order = survey_points(doc), stored_points(doc)
    outside = set()
    for _index, a, b, c in triangles(doc):
        corners = [points[order[k - 1]] for k in (a, b, c)]
        centroid = (sum(p[0] for p in corners) / 3, sum(p[1] for p in corners) / 3)
        if not inside(centroid, BOUNDARY):
            outside.add((round(centroid[0], 3), round(centroid[1], 3)))
    centres = [v for c, v in record(doc, "DTM_TRIDELDICT", "TRIDEL") or [] if c == 40]
    deleted = {(round(x, 3), round(y, 3)) for x, y in zip(centres[::2], centres[1::2])}
    if deleted != outside:
        problems.append(f"deleted.dxf: {len(deleted - outside)} triangles deleted inside the "
                        f"boundary, {len(outside - deleted)} kept outside it")


def main():
    work = sys.argv[1]
    problems = []
    transcript, status = run_table(work)
    if status != 0:
        problems.append(f"the table's session ended with status {status}")
    doc = ezdxf.readfile(os.path.join(work, "deleted.dxf"))
    boundary = polyline_at(doc.modelspace().query("LWPOLYLINE"), BOUNDARY)
    if len(boundary) != 1:
        problems.append(f"{len(boundary)} boundaries in the drawing")
    else:
        check_transcript(transcript, boundary[0].dxf.handle, problems)
    check_drawings(work, doc, problems)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
