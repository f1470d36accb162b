#!/usr/bin/python3
"""Checks the drawings the case saved, read with ezdxf, and runs the same
session through the launcher (the installed host started by TUVEL2020XB,
its commands on standard input) in a folder of its own.

For every drawing saved: the stored records name its own points and no
triangle crosses its break lines (tests/terrain_records.py check_records);
its stored segments are its own segment lines, with their points and break
flags (check_segments); it has the break lines of its version (the ridge's
seven in job-v2 and a, none in job and b); and its model is the model of
the same drawing triangulated alone: a host that opens only it, named on
its command line, triangulates and saves it.

  check.py WORKDIR
"""
import os
import shutil
import sys

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from launched_session import launched, run  # noqa: E402
from terrain_records import (check_records, check_segments, model,  # noqa: E402
                             stored_segments)

CASE = os.path.dirname(os.path.abspath(__file__))

# Each drawing the session triangulates and saves, and its break lines.
SAVED = {"job": 0, "job-v2": 7, "job-v2-again": 7, "job-again": 0,
         "a": 7, "b": 0, "a-again": 7, "b-again": 0}


def alone(cadhost, path):
    """The model of the drawing at path triangulated in a host that opens
    only it (a copy, named on the command line)."""
    bin_dir = os.path.dirname(cadhost)
    copy = path[:-4] + "-alone.dxf"
    shutil.copyfile(path, copy)
    rc, out = run([cadhost, "--no-startup", "--load", os.path.join(bin_dir, "TUVLSiteWork.zrx"),
                   "--load", os.path.join(bin_dir, "TUVLDtm.zrx"), copy],
                  "Triangulate\nQSAVE\n", os.path.dirname(path))
    if rc != 0:
        return None, f"triangulated alone (status {rc}):\n{out}"
    return model(ezdxf.readfile(copy)), None


def check_session(work, cadhost, problems):
    models = {}
    for name, breaks in SAVED.items():
        path = os.path.join(work, f"{name}.dxf")
        if not os.path.exists(path):
            problems.append(f"{path} was not saved")
            continue
        doc = ezdxf.readfile(path)
        problems += check_records(doc, path)
        problems += check_segments(doc, path)
        flagged = sum(1 for s in stored_segments(doc) or [] if s[3])
        if flagged != breaks:
            problems.append(f"{path}: {flagged} stored break lines, not its {breaks}")
        models[name] = model(doc)
        if not models[name]:
            problems.append(f"{path}: no triangles stored")
            continue
        own, why = alone(cadhost, path)
        if why:
            problems.append(f"{path}: {why}")
        elif own != models[name]:
            problems.append(f"{path}: its model differs from the drawing triangulated alone in "
                            f"{len(set(own) ^ set(models[name]))} triangles")
    # The break lines make the two versions' models differ: the case shows
    # what it means to.
    for one, other in (("job", "job-v2"), ("a", "b")):
        if models.get(one) and models.get(one) == models.get(other):
            problems.append(f"{one}.dxf and {other}.dxf have one model: the break lines change "
                            "nothing in it")


def main():
    work = sys.argv[1]
    cadhost = os.environ["CADHOST"]
    bin_dir = os.path.dirname(cadhost)
    problems = []
    check_session(work, cadhost, problems)

    # The same session through the launcher, in a folder of its own.
    folder, _ = launched(work, bin_dir, CASE, ("job.nez",), problems)
    if folder:
        check_session(folder, cadhost, problems)

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
