#!/usr/bin/python3
"""Checks what the picks on coinciding boundaries and on a code line's
shared side gave, read with ezdxf and openpyxl, and runs the same session
the other ways a user reaches the client's drawing: opened by OPEN in a
session that starts without one, and through the launcher (the installed
host started by TUVEL2020XB, its commands on standard input), each ending
with the status of a script gone astray at the same refused pick; and a NEW
drawing in which the cadastral parcel and its trace are drawn with PLINE.

In each drawing: the analysis picked where the trace runs over the
cadastral parcel is the trace's, the one on top (its workbook's applied
area exact), and the one picked on the trace 1 mm inside the second parcel
is that trace's; the triangles deleted are those inside the user's parcel;
the band legend covers the code line's parcel.

  check.py WORKDIR
"""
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
TRACE = [(30, 30), (30, 20), (30, 10), (10, 10), (10, 30)]
INSIDE = [(40.001, 10.001), (59.999, 10.001), (59.999, 29.999), (40.001, 29.999)]
PARCEL = [(10, 35), (30, 35), (30, 55), (10, 55)]
CODE_LINE = [(30, 35), (50, 35), (50, 55), (30, 55)]
REFUSED = ('the prompt "경계선 선택:" refused it (두 경계선이 만나는 곳입니다. 한 경계선만 '
           '지나는 곳을 지정하세요.); the session went on past it.')


def session(work, prefix):
    """input.scr with the workbooks named after prefix."""
    with open(os.path.join(CASE, "input.scr"), encoding="utf-8") as f:
        lines = [line for line in f.read().splitlines() if not line.startswith(";")]
    text = "\n".join(lines) + "\n"
    text = re.sub(r"\{work\}/(\w+)\.xlsx", lambda m: f"{{work}}/{prefix}{m.group(1)}.xlsx", text)
    return text.replace("{work}", work)


def run(args, script, work):
    done = subprocess.run(args, input=script.encode("utf-8"), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, cwd=work, timeout=600)
    return (done.returncode, done.stdout.decode("utf-8", errors="replace"),
            done.stderr.decode("utf-8", errors="replace"))


def analysed(doc, ring, name, problems):
    """That an analysis is stored under the one polyline of the ring."""
    found = polyline_at(doc.modelspace().query("LWPOLYLINE"), ring)
    slope = doc.rootdict.get("SLOPE_DICTIONARY")
    names = sorted(slope.keys()) if slope is not None else []
    if len(found) != 1 or found[0].dxf.handle not in names:
        problems.append(f"{name}: analyses {names}, none of the polyline {ring}")


def check_drawing(work, name, prefix, whole, problems):
    """One drawing of the session: whole when the code line and the second
    parcel are in it (not in the NEW drawing)."""
    path = os.path.join(work, name)
    if not os.path.exists(path):
        problems.append(f"{name} was not saved")
        return
    doc = ezdxf.readfile(path)
    analysed(doc, TRACE, name, problems)
    rings = [("traced", TRACE)] + ([("inside", INSIDE)] if whole else [])
    for book, ring in rings:
        got = applied_area(os.path.join(work, f"{prefix}{book}.xlsx"))
        if got != round(shoelace(ring), 2):
            problems.append(f"{prefix}{book}.xlsx: applied area {got}, not {shoelace(ring)}")
    if not whole:
        return
    analysed(doc, INSIDE, name, problems)
    problems += deletion_checked(doc, PARCEL, name)
    got = band_total_near(band_totals(doc.modelspace().query("TEXT")), (-200, 0))
    if got is None or abs(got - shoelace(CODE_LINE)) > 1e-3:
        problems.append(f"{name}: the bands cover {got}, not the code line's parcel")


def astray(way, rc, err, line, problems):
    """The error output of a session gone astray at the refused pick, and
    its status (None for the launcher's, which ends as it starts the host)."""
    said = f'cadhost: {way} went astray at line {line}, "30.00,45.00": {REFUSED}\n'
    if rc not in (5, None) or err != said:
        problems.append(f"{way}: status {rc}, error output {err!r}, not {said!r}")


def main():
    work = sys.argv[1]
    cadhost = os.environ["CADHOST"]
    bin_dir = os.path.dirname(cadhost)
    problems = []
    check_drawing(work, "client.dxf", "", True, problems)

    modules = ["--no-startup", "--load", os.path.join(bin_dir, "TUVLSiteWork.zrx"), "--load",
               os.path.join(bin_dir, "TUVLDtm.zrx")]
    # Opened by OPEN: two lines before the session's.
    script = f"OPEN\n{work}/client-open.dxf\n" + session(work, "open-")
    rc, _out, err = run([cadhost] + modules, script, work)
    astray("the input", rc, err, script.splitlines().index("30.00,45.00") + 1, problems)
    check_drawing(work, "client-open.dxf", "open-", True, problems)

    # Through the launcher.
    cad = os.path.join(work, "cad")
    rc, out, err = run([os.path.join(bin_dir, "install-host"), "--from", bin_dir, cad], "", work)
    if rc != 0:
        problems.append(f"install-host failed: {out}{err}")
    else:
        script = f"OPEN\n{work}/client-launch.dxf\n" + session(work, "launch-")
        rc, out, err = run([os.path.join(bin_dir, "TUVEL2020XB")], script, work)
        if 'Module "TUVLDtm.zrx" loaded.' not in out:
            problems.append(f"the launcher's session (status {rc}):\n{out}{err}")
        astray("the input", None, err, script.splitlines().index("30.00,45.00") + 1, problems)
        check_drawing(work, "client-launch.dxf", "launch-", True, problems)

    # A new drawing: the cadastral parcel, then its trace from another
    # corner the other way round.
    lines = session(work, "new-").splitlines()
    script = "\n".join(["NEW"] + lines[:lines.index("SlpRun")] + [
        "PLINE", "10,10", "30,10", "30,30", "10,30", "C",
        "PLINE", "30,30", "30,20", "30,10", "10,10", "10,30", "C"] +
        lines[lines.index("SlpRun"):lines.index("200,-1000") - 5] +
        ["SAVEAS", f"{work}/new.dxf", "QUIT"]) + "\n"
    rc, out, err = run([cadhost] + modules, script, work)
    if rc != 0 or err:
        problems.append(f"the NEW drawing's session: status {rc}, {err}\n{out}")
    check_drawing(work, "new.dxf", "new-", False, problems)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
