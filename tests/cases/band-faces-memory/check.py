#!/usr/bin/python3
"""Runs HatchTri with 3D band faces under a memory ceiling it does not fit
in, every way a user reaches the drawing, and checks that the saves after
it give the drawing as it was before it.

Under TUVEL_MEMORY_LIMIT=26M, three sessions on the case's survey:
  - anew: a drawing named on cadhost's command line that does not exist
    yet; the survey is imported, triangulated and saved there;
  - named: a copy of site.dxf named on cadhost's command line;
  - opened: a copy of site.dxf opened by OPEN, in the installed host
    started by the launcher TUVEL2020XB.
In each, the drawing with its model (imported and triangulated, or
triangulated again once open) is saved; HatchTri (#259=1, the whole model)
stops for memory and is taken back, and a SAVEAS follows; then a point is
drawn, HatchTri stops again, U takes back the point and a SAVEAS follows.
Checked: the session ends with status 0, each HatchTri said that memory ran
out and that the drawing was taken back, each save wrote its file, and each
drawing saved after the bands equals the one saved before them but for its
stamps: the next handle to give, and the handles of the terrain records,
which a save may write anew (mapped through the keys of their
dictionary). ezdxf audits every drawing without an error.

Then a table of ceilings around the drawing's own size, 18 to 30 MB every
2 MB: the
drawing made anew and saved under each, then the same two rounds of
HatchTri (a line after each places the legend of bands made whole, and is
refused after bands stopped). Wherever the save before the bands worked,
each save after a HatchTri that stopped for memory works and gives the
drawing as it was before; at least one ceiling must stop HatchTri.

  check.py WORKDIR
"""
import os
import shutil
import subprocess
import sys

from ezdxf import recover

CEILING = "26M"
# The codes whose values are handles: the object's own, its owner, and the
# links of dictionaries and extension data.
HANDLE_CODES = {"5", "105", "330", "340", "350", "360"}
STOPPED = "메모리가 부족하여 중지합니다."
TAKEN_BACK = "도면은 명령 전으로 되돌렸습니다."
BANDS = "HatchTri\n#259=1\n[확인]\n\n"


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


def same_drawing(before, after):
    """What differs between two saves of one drawing, stamps aside."""
    if not os.path.exists(after):
        return [f"{os.path.basename(after)} was not saved"]
    problems = []
    old, new = pairs(before), pairs(after)
    old_records, new_records = record_handles(old), record_handles(new)
    if not old_records or sorted(old_records) != sorted(new_records):
        problems.append(f"{os.path.basename(after)}: terrain records {sorted(new_records)}, "
                        f"before {sorted(old_records)}")
    renamed = {new_records[k]: old_records[k] for k in new_records if k in old_records}
    a, b = without_stamps(old, {}), without_stamps(new, renamed)
    if a != b:
        first = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
        problems.append(f"{os.path.basename(after)} differs from {os.path.basename(before)} "
                        f"from group {first}: {b[first:first + 3]}, before {a[first:first + 3]} "
                        f"({len(b)} and {len(a)} groups)")
    _doc, auditor = recover.readfile(after)
    if auditor.has_errors:
        problems.append(f"{os.path.basename(after)}: ezdxf audit errors: " +
                        "; ".join(str(e.message) for e in auditor.errors))
    return problems


def run(args, script, env, cwd):
    done = subprocess.run(args, input=script.encode("utf-8"), stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, env=env, cwd=cwd, timeout=100)
    return done.returncode, done.stdout.decode("utf-8", errors="replace")


def check_session(name, rc, transcript, before, saved):
    """The session's status and transcript, and each drawing it saved
    against the one saved before its bands."""
    problems = []
    if rc != 0:
        problems.append(f"status {rc}")
    if transcript.count(STOPPED) != 2 or transcript.count(TAKEN_BACK) != 2:
        problems.append(f"HatchTri was not stopped by memory and taken back twice at {CEILING}")
    for path in saved:
        if f'Drawing saved to "{path}".' not in transcript:
            problems.append(f"{os.path.basename(path)} was not saved")
        else:
            problems += same_drawing(before, path)
    return [f"{name}: {p}" for p in problems] + ([transcript] if problems else [])


def after_bands(work, prefix):
    """The session's lines once its drawing has a model: a save, then the
    bands twice; the drawing saved first, and those saved after the bands."""
    before = os.path.join(work, f"{prefix}-before.dxf")
    bands, undo = os.path.join(work, f"{prefix}-bands.dxf"), os.path.join(work, f"{prefix}-undo.dxf")
    script = f"SAVEAS\n{before}\n{BANDS}SAVEAS\n{bands}\nPOINT\n900,1900,10\n{BANDS}U\n" \
             f"SAVEAS\n{undo}\n"
    return script, before, [bands, undo]


def ceiling_table(work, cadhost, modules):
    """The drawing made anew under each ceiling of the table: where it
    saved before the bands, the saves after each stopped HatchTri."""
    problems = []
    stopped = 0
    for megabytes in range(18, 31, 2):
        ceiling = f"{megabytes}M"
        before, bands, undo = (os.path.join(work, f"table-{megabytes}-{name}.dxf")
                               for name in ("before", "bands", "undo"))
        placed = BANDS + "1100,1900\n"
        script = (f"OpenSurvPointFile\nsite.nez\nTriangulate\nSAVEAS\n{before}\n{placed}"
                  f"SAVEAS\n{bands}\nPOINT\n900,1900,10\n{placed}U\nSAVEAS\n{undo}\n")
        env = dict(os.environ, TUVEL_MEMORY_LIMIT=ceiling)
        rc, out = run([cadhost] + modules + [os.path.join(work, f"table-{megabytes}.dxf")],
                      script, env, work)
        if rc < 0:
            problems.append(f"{ceiling}: the host ended by signal {-rc}\n{out}")
            continue
        if f'Drawing saved to "{before}".' not in out:
            continue
        first = out.find("Command: HatchTri")
        second = out.find("Command: HatchTri", first + 1)
        # Each save after a stopped HatchTri gives the drawing saved before
        # that HatchTri (U takes back the point: the stopped command is no
        # step).
        for text, path, was in ((out[first:second], bands, before), (out[second:], undo, bands)):
            if STOPPED not in text:
                continue
            stopped += 1
            if f'Drawing saved to "{path}".' not in out:
                problems.append(f"{ceiling}: saved before HatchTri, not after it\n{out}")
            elif f'Drawing saved to "{was}".' in out:
                problems += [f"{ceiling}: {p}" for p in same_drawing(was, path)]
    if stopped == 0:
        problems.append("no ceiling of the table stopped HatchTri")
    return problems


def main():
    work = sys.argv[1]
    cadhost = os.environ["CADHOST"]
    bin_dir = os.path.dirname(cadhost)
    env = dict(os.environ, TUVEL_MEMORY_LIMIT=CEILING)
    modules = ["--no-startup", "--load", os.path.join(bin_dir, "TUVLSiteWork.zrx"), "--load",
               os.path.join(bin_dir, "TUVLDtm.zrx")]
    site = os.path.join(work, "site.dxf")
    problems = []

    # A drawing made anew under the ceiling.
    script, before, saved = after_bands(work, "anew")
    rc, out = run([cadhost] + modules + [os.path.join(work, "anew.dxf")],
                  "OpenSurvPointFile\nsite.nez\nTriangulate\n" + script, env, work)
    problems += check_session("anew", rc, out, before, saved)

    # The case's drawing named on the command line, its model built again.
    named = os.path.join(work, "named.dxf")
    shutil.copyfile(site, named)
    script, before, saved = after_bands(work, "named")
    rc, out = run([cadhost] + modules + [named], "Triangulate\n" + script, env, work)
    problems += check_session("named", rc, out, before, saved)

    # The case's drawing opened by OPEN in the host the launcher starts.
    opened = os.path.join(work, "opened.dxf")
    shutil.copyfile(site, opened)
    rc, out = run([os.path.join(bin_dir, "install-host"), "--from", bin_dir,
                   os.path.join(work, "cad")], "", env, work)
    if rc != 0:
        problems.append("install-host failed: " + out)
    else:
        script, before, saved = after_bands(work, "opened")
        rc, out = run([os.path.join(bin_dir, "TUVEL2020XB")],
                      f"OPEN\n{opened}\nTriangulate\n" + script, env, work)
        if 'Module "TUVLDtm.zrx" loaded.' not in out:
            problems.append("opened: the launcher did not load TUVLDtm.zrx")
        problems += check_session("opened", rc, out, before, saved)

    problems += ceiling_table(work, cadhost, modules)

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
