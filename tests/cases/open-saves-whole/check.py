#!/usr/bin/python3
"""Checks the drawings the case saved, read with ezdxf, and runs the same
work the other ways a user reaches a drawing: the session after the
drawings were made, through the launcher (the installed host started by
TUVEL2020XB, its commands on standard input) on copies of them, and a
session on a drawing named on cadhost's command line, reopened in another.

For every drawing saved: the stored point list is exactly the drawing's
survey points, and every TRIANGLES, EDGES and PTBRKLINE place names a
stored point (tests/terrain_records.py); the drawing with its TREE points
deleted stores the rest and faces of its new model; and the model a reopen
triangulates is the model saved, triangle for triangle, deleted ones
marked.

  check.py WORKDIR
"""
import os
import re
import shutil
import subprocess
import sys

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from terrain_records import check_records, model, record, stored_points, triangles  # noqa: E402

CASE = os.path.dirname(os.path.abspath(__file__))


def the_session(work, prefix):
    """The part of input.scr that works on yesterday's drawings, on the
    drawings whose names begin with prefix."""
    with open(os.path.join(CASE, "input.scr"), encoding="utf-8") as f:
        lines = [l for l in f.read().splitlines() if not l.startswith(";")]
    text = "\n".join(lines[lines.index("OPEN"):]) + "\n"
    text = re.sub(r"\{work\}/(job|plain)", lambda m: f"{{work}}/{prefix}{m.group(1)}", text)
    return text.replace("{work}", work)


def check_session(work, prefix, problems):
    """The drawings of one session on job.dxf and plain.dxf."""
    docs = {}
    for name in ("job", "job-again", "plain-edited", "plain-again"):
        path = os.path.join(work, f"{prefix}{name}.dxf")
        if not os.path.exists(path):
            problems.append(f"{prefix}{name}.dxf was not saved")
            return
        docs[name] = ezdxf.readfile(path)
        problems += check_records(docs[name], f"{prefix}{name}.dxf")
    job = docs["job"]
    listed = stored_points(job) or []
    if len(listed) != 58:
        problems.append(f"{prefix}job.dxf: the store lists {len(listed)} points, not the 58 "
                        "left after DelPts")
    tris = triangles(job) or []
    faces = len(job.modelspace().query("3DFACE"))
    if not tris or faces != sum(1 for t in tris if t[0] > 0):
        problems.append(f"{prefix}job.dxf: {len(tris)} triangles stored beside {faces} faces")
    plain = docs["plain-edited"]
    if not any(t[0] < 0 for t in triangles(plain) or []):
        problems.append(f"{prefix}plain-edited.dxf: no triangle is marked deleted")
    pairs = record(plain, "DTM_DICTIONARY", "PTBRKLINE")
    if not pairs or pairs[0] != (90, 1):
        problems.append(f"{prefix}plain-edited.dxf: PTBRKLINE is {pairs}, not one pair")
    for saved, again in (("job", "job-again"), ("plain-edited", "plain-again")):
        if not model(docs[saved]) or model(docs[saved]) != model(docs[again]):
            problems.append(f"{prefix}{again}.dxf: the reopened drawing gives another model than "
                            f"{prefix}{saved}.dxf saved")


def run(args, script, env, cwd):
    done = subprocess.run(args, input=script.encode("utf-8"), stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, env=env, cwd=cwd, timeout=100)
    return done.returncode, done.stdout.decode("utf-8", errors="replace")


def main():
    work = sys.argv[1]
    cadhost = os.environ["CADHOST"]
    bin_dir = os.path.dirname(cadhost)
    env = dict(os.environ)
    problems = []

    # The session of input.scr, and the drawing made with NEW whose points
    # ImportTopo took in.
    check_session(work, "", problems)
    points = ezdxf.readfile(os.path.join(work, "points.dxf"))
    problems += check_records(points, "points.dxf")
    if len(stored_points(points) or []) != 4 or not triangles(points):
        problems.append("points.dxf: its four points and their triangles are not stored")

    # Through the launcher, on the copies.
    cad = os.path.join(work, "cad")
    rc, out = run([os.path.join(bin_dir, "install-host"), "--from", bin_dir, cad], "", env, work)
    if rc != 0:
        problems.append("install-host failed: " + out)
    else:
        rc, out = run([os.path.join(bin_dir, "TUVEL2020XB")], the_session(work, "launch-"), env,
                      work)
        if rc != 0 or "cadhost:" in out or 'Module "TUVLDtm.zrx" loaded.' not in out:
            problems.append(f"the launcher's session (status {rc}):\n{out}")
        check_session(work, "launch-", problems)

    # A drawing named on cadhost's command line, and opened so again.
    shutil.copyfile(os.path.join(work, "launch-plain.dxf"), os.path.join(work, "named.dxf"))
    modules = ["--no-startup", "--load", os.path.join(bin_dir, "TUVLSiteWork.zrx"), "--load",
               os.path.join(bin_dir, "TUVLDtm.zrx")]
    edit = "Triangulate\nDelTri\n1015,2015\n1035,2025\n\nBrkline\nP\n1009.2,2009.6\n" \
           "1059.2,2059.6\n\nQSAVE\n"
    rc, out = run([cadhost] + modules + [os.path.join(work, "named.dxf")], edit, env, work)
    again = os.path.join(work, "named-again.dxf")
    if rc == 0:
        rc, out = run([cadhost] + modules + [os.path.join(work, "named.dxf")],
                      f"Triangulate\nSAVEAS\n{again}\n", env, work)
    if rc != 0 or "cadhost:" in out:
        problems.append(f"the session on named.dxf (status {rc}):\n{out}")
    else:
        named = ezdxf.readfile(os.path.join(work, "named.dxf"))
        problems += check_records(named, "named.dxf")
        if not model(named) or model(named) != model(ezdxf.readfile(again)):
            problems.append("named-again.dxf: the reopened drawing gives another model than "
                            "named.dxf saved")

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
