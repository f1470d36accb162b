#!/usr/bin/python3
"""The triangulation settings and the duplicate-point check as a user works
them in the host, each session a cadhost run on a drawing saved by the one
before, the drawings read with ezdxf.

The survey: a 6 x 6 lattice of points 10 m apart, numbered 1 to 36 row by
row, coded GND except TREE (8, 15, 22) and WALL (10, 17); then the planted
duplicates D1, on point 12, and D2, 0.02 m east of point 26.

Each session imports the survey into a new drawing:
  1. DelDupPts at 0.05 m, the list shown and cancelled; saved as
     cancelled.dxf. The survey only imported and saved as reference.dxf. The
     two files are the same, line for line: the check changed neither the
     survey points nor anything else.
  2. SetTri: TREE left out on the code page, the layer WALL on the layer
     page, point 29 on the point page, the minimum angle 25; Triangulate;
     saved as tin.dxf. No triangle of the stored model uses a point left
     out (a triangle names its points by their place in the stored point
     list), every other lattice point is used, and DTMMINANG holds 25.
  3. DelDupPts at 0.05 m, "삭제" without a change: saved as dedup.dxf, which
     holds every lattice point and neither D1 nor D2.

  tin_settings_job.py --build BUILD_DIR
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

LEFT_OUT = {"8", "15", "22", "10", "17", "29"}
PLANTED = {"D1", "D2"}


def fixture():
    lines = []
    for j in range(6):
        for i in range(6):
            number = 6 * j + i + 1
            code = "TREE" if number in (8, 15, 22) else "WALL" if number in (10, 17) else "GND"
            lines.append(f"{number} {10.0 * j:.3f} {10.0 * i:.3f} {100 + 0.5 * i + 0.3 * j:.3f} {code}")
    # D1 on point 12 (row 1, column 5), D2 beside point 26 (row 4, column 1).
    lines.append(f"D1 {10.0:.3f} {50.0:.3f} {100 + 2.5 + 0.3:.3f} GND")
    lines.append(f"D2 {40.0:.3f} {10.02:.3f} {100 + 0.5 + 1.2:.3f} GND")
    return "\r\n".join(lines) + "\r\n"


def run_host(build, work, name, drawing, script_text):
    script = os.path.join(work, name + ".scr")
    with open(script, "w", encoding="utf-8") as f:
        f.write(script_text)
    env = dict(os.environ, TUVEL_HOST_HOME=os.path.join(work, ".host-home"))
    env.pop("TUVEL_WINDOWS_DIR", None)
    bin_dir = os.path.join(build, "bin")
    run = subprocess.run([os.path.join(bin_dir, "cadhost"), "--no-startup",
                          "--load", os.path.join(bin_dir, "TUVLSiteWork.zrx"),
                          "--load", os.path.join(bin_dir, "TUVLDtm.zrx"),
                          "--script", script, os.path.join(work, drawing)],
                         cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    transcript = run.stdout.decode("utf-8", errors="replace")
    with open(os.path.join(work, name + ".txt"), "w", encoding="utf-8") as f:
        f.write(transcript)
    if run.returncode != 0:
        raise RuntimeError(f"{name}: cadhost exited with {run.returncode}: "
                           + run.stderr.decode("utf-8", errors="replace"))
    return transcript


def read(work, name, problems):
    from ezdxf import recover

    doc, auditor = recover.readfile(os.path.join(work, name))
    if auditor.has_errors:
        problems.append(f"{name}: ezdxf audit errors")
    return doc


def survey_points(doc):
    """Handle -> (number, code, attribute bits) of the drawing's survey points."""
    out = {}
    for point in doc.modelspace().query("POINT"):
        if not point.has_xdata("QUARVELO"):
            continue
        tags = dict(str(t.value).split("=", 1) for t in point.get_xdata("QUARVELO")
                    if t.code == 1000 and "=" in str(t.value))
        out[point.dxf.handle] = (tags.get("PNO"), tags.get("CODE"), int(tags.get("ATTRIB", "0")))
    return out


def point_list(doc):
    """The stored point list of TOPO_DICTIONARY: handles in survey order."""
    record = doc.rootdict["TOPO_DICTIONARY"]["POINTS"]
    return [t.value for t in record.tags if t.code == 300 and not str(t.value).startswith("VERSION")]


def lines_of(path):
    with open(path, encoding="utf-8") as f:
        return f.read().split("\n")


def check_cancelled(work, transcript, problems):
    if "[Dialog \"중복점 리스트\"] closed: Cancel" not in transcript:
        problems.append("the list of pairs was not shown and cancelled")
    for pair in ('"[ ] 12" "10.000" "50.000" "102.800" "[x] D1" "10.000" "50.000" "102.800"',
                 '"[ ] 26" "40.000" "10.000" "101.700" "[x] D2" "40.000" "10.020" "101.700"'):
        if pair not in transcript:
            problems.append(f"the list does not show {pair}")
    a = lines_of(os.path.join(work, "cancelled.dxf"))
    b = lines_of(os.path.join(work, "reference.dxf"))
    if a != b:
        diff = [f"{x!r} / {y!r}" for x, y in zip(a, b) if x != y][:5]
        problems.append(f"the cancelled check changed the drawing ({len(a)} / {len(b)} lines): {diff}")


def check_tin(work, transcript, problems):
    doc = read(work, "tin.dxf", problems)
    points = survey_points(doc)
    listed = point_list(doc)
    for number, want in (("8", 1), ("10", 1), ("29", 1), ("1", 0)):
        attrs = [a for h, (n, _, a) in points.items() if n == number]
        if len(attrs) != 1 or (attrs[0] & 1) != want:
            problems.append(f"point {number}: attributes {attrs}, left out expected {bool(want)}")
    record = doc.rootdict["DTM_DICTIONARY"]["TRIANGLES"]
    tags = list(record.tags)
    count = tags[0].value
    if count <= 0 or len(tags) != 1 + 4 * count:
        problems.append(f"TRIANGLES of {len(tags)} groups announces {count} triangles")
        return
    used = set()
    for k in range(count):
        used.update(tags[1 + 4 * k + c].value for c in (1, 2, 3))
    numbers_used = set()
    for index in used:
        handle = listed[index - 1] if 0 < index <= len(listed) else None
        if handle not in points:
            problems.append(f"a triangle names point {index}, which is no survey point")
            continue
        numbers_used.add(points[handle][0])
    if numbers_used & LEFT_OUT:
        problems.append(f"triangles use the points left out: {sorted(numbers_used & LEFT_OUT)}")
    expected = {str(n) for n in range(1, 37)} - LEFT_OUT
    if expected - numbers_used:
        problems.append(f"lattice points not used: {sorted(expected - numbers_used, key=int)}")
    if "D1" in numbers_used:
        problems.append("D1, on point 12, is used beside it")
    if "D2" not in numbers_used:
        problems.append("D2, 0.02 m from point 26, is not used")
    angle = [t.value for t in doc.rootdict["DTM_DICTIONARY"]["DTMMINANG"].tags if t.code == 40]
    if angle != [25.0]:
        problems.append(f"DTMMINANG {angle}, 25 expected")
    for box in re.findall(r"\[MessageBox [^\]]*error[^\]]*\][^\n]*", transcript):
        problems.append(f"SetTri or Triangulate showed an error: {box}")


def check_dedup(work, transcript, problems):
    if "선택된2 점중에 2 점이 삭제되었습니다." not in transcript:
        problems.append("the result does not say that 2 of 2 points were deleted")
    doc = read(work, "dedup.dxf", problems)
    numbers = sorted(n for n, _, _ in survey_points(doc).values())
    expected = sorted(str(n) for n in range(1, 37))
    if numbers != expected:
        problems.append(f"points left: {numbers}")
    if len(point_list(doc)) != 36:
        problems.append(f"the stored point list holds {len(point_list(doc))} points")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    opts = parser.parse_args()
    build = os.path.abspath(opts.build)
    work = tempfile.mkdtemp(prefix="tin-settings-")
    try:
        with open(os.path.join(work, "survey.nez"), "w", encoding="ascii", newline="") as f:
            f.write(fixture())
        problems = []
        imported = "OpenSurvPointFile\nsurvey.nez\n"
        cancelled = run_host(build, work, "cancel", "cancelled.dxf",
                             imported + "DelDupPts\n#220=0.05\n[확인]\n#grid view\n[취소]\nQSAVE\n")
        run_host(build, work, "reference", "reference.dxf", imported + "QSAVE\n")
        check_cancelled(work, cancelled, problems)

        settings = ("SetTri\n#grid dclick 1,1\n[설정]\n"
                    "#235=도면층별 설정\n#grid dclick 1,2\n[설정]\n"
                    "#235=측점별 설정\n#grid dclick 4,28\n[설정]\n"
                    "#235=최소각 설정\n#220=25\n[설정]\n[닫기]\n")
        tin = run_host(build, work, "tin", "tin.dxf", imported + settings + "Triangulate\nQSAVE\n")
        check_tin(work, tin, problems)

        dedup = run_host(build, work, "dedup", "dedup.dxf",
                         imported + "DelDupPts\n#220=0.05\n[확인]\n[삭제]\nQSAVE\n")
        check_dedup(work, dedup, problems)
        for p in problems:
            print("FAILED:", p)
        if problems:
            print("transcripts and drawings kept in", work)
            return 1
        shutil.rmtree(work, ignore_errors=True)
        return 0
    except Exception:
        print("transcripts and drawings kept in", work)
        raise


if __name__ == "__main__":
    sys.exit(main())
