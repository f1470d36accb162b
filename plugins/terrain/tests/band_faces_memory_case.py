#!/usr/bin/python3
"""Elevation bands with 3D faces stopped by the memory ceiling, then a save:
the session goes on, and the drawing saves as it was before the bands.

The survey: 5,000 first-return points of the shared laser survey
(terrain/lid_mr_pts.txt), taken evenly through the file and written as a
NEZ list. The host runs with TUVEL_MEMORY_LIMIT=38M: it imports them,
triangulates, saves the drawing, then runs HatchTri with band hatches and
3D band faces over the whole model (#259=1), which memory stops and the
host takes back. SAVEAS then writes the drawing to another file. Checked:
  - HatchTri was stopped by memory and taken back, and the session ended
    normally (status 0);
  - the SAVEAS wrote its file, and that drawing equals the one saved before
    HatchTri but for its stamps: the next handle to give, and the handles of
    the terrain records, which every save writes afresh (mapped through the
    keys of their dictionary);
  - ezdxf audits the drawing written after the bands without an error.
Before, the save after the bands failed: the process still held what the
command had taken.

  band_faces_memory_case.py --cadhost PATH --bin DIR --data SHARED_DATA_DIR
"""
import argparse
import os
import shutil
import sys
import tempfile

from contour_map_case import report, run_host

POINTS = 5000
CEILING = "38M"
# The codes whose values are handles: the object's own, its owner, and the
# links of dictionaries and extension data.
HANDLE_CODES = {"5", "105", "330", "340", "350", "360"}


def write_survey(data, path):
    """Every n-th first return of the laser survey, as NEZ lines."""
    returns = []
    with open(os.path.join(data, "terrain", "lid_mr_pts.txt")) as f:
        for line in f:
            x, y, z, _number, kind = line.strip().split("|")
            if kind == "1":
                returns.append((float(x), float(y), float(z)))
    step = len(returns) / POINTS
    with open(path, "w") as out:
        for i in range(POINTS):
            x, y, z = returns[int(i * step)]
            out.write(f"{i + 1} {y:.3f} {x:.3f} {z:.3f} GND\n")


def pairs(path):
    """The drawing's (code, value) groups."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    return [(lines[i].strip(), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]


def record_handles(groups):
    """Key -> handle of each entry of DTM_DICTIONARY."""
    dictionary = None
    for i, (code, value) in enumerate(groups):
        if code == "3" and value == "DTM_DICTIONARY" and groups[i + 1][0] == "350":
            dictionary = groups[i + 1][1]
    entries = {}
    inside = False
    for i, (code, value) in enumerate(groups):
        if code == "0":
            inside = False
        elif code == "5":
            inside = value == dictionary
        elif inside and code == "3" and i + 1 < len(groups) and groups[i + 1][0] == "350":
            entries[value] = groups[i + 1][1]
    return entries


def without_stamps(groups, renamed):
    """The groups with the handle seed left out and the handles renamed."""
    out = []
    seed = False
    for code, value in groups:
        if seed:
            seed = False
            continue
        if code == "9" and value == "$HANDSEED":
            seed = True
            continue
        if code in HANDLE_CODES:
            value = renamed.get(value, value)
        out.append((code, value))
    return out


def check(before, after, code, transcript):
    problems = []
    if code != 0:
        problems.append(f"cadhost ended with {code}")
    if "메모리가 부족하여 중지합니다." not in transcript or \
            "도면은 명령 전으로 되돌렸습니다." not in transcript:
        problems.append(f"HatchTri was not stopped by memory and taken back at {CEILING}")
        return problems
    if f'Drawing saved to "{after}".' not in transcript:
        problems.append("the drawing did not save after HatchTri")
        return problems
    old, new = pairs(before), pairs(after)
    old_records, new_records = record_handles(old), record_handles(new)
    if not old_records or sorted(old_records) != sorted(new_records):
        problems.append(f"terrain records before {sorted(old_records)}, after {sorted(new_records)}")
    renamed = {new_records[k]: old_records[k] for k in new_records if k in old_records}
    a, b = without_stamps(old, {}), without_stamps(new, renamed)
    if a != b:
        first = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
        problems.append(f"the drawings differ from group {first}: "
                        f"{a[first:first + 3]} before, {b[first:first + 3]} after "
                        f"({len(a)} and {len(b)} groups)")
    from ezdxf import recover
    _doc, auditor = recover.readfile(after)
    if auditor.has_errors:
        problems.append("ezdxf audit errors: " + "; ".join(str(e.message) for e in auditor.errors))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cadhost", required=True)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--data", required=True)
    opts = parser.parse_args()

    work = tempfile.mkdtemp(prefix="band-faces-memory-")
    try:
        write_survey(opts.data, os.path.join(work, "site.nez"))
        before = os.path.join(work, "site.dxf")
        after = os.path.join(work, "after-bands.dxf")
        script = ["OpenSurvPointFile", "site.nez", "Triangulate", "QSAVE",
                  "HatchTri", "#259=1", "[확인]", "", "SAVEAS", after]
        code, transcript = run_host(opts.cadhost, opts.bin, work, before, script,
                                    {"TUVEL_MEMORY_LIMIT": CEILING})
        return report(check(before, after, code, transcript), transcript,
                      os.environ.get("BAND_FACES_MEMORY_TRANSCRIPT"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
