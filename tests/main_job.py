#!/usr/bin/python3
"""Runs the main job (sample/run-demo) and checks its three products
independently of the host's own readers: the drawing and the slope
analysis drawing with ezdxf, the workbook with openpyxl.

  - The drawing: every triangle of the stored model is a 3D face; contours
    on MainContour and IndexContour; the analysis cells on SM_Cell, one
    annotation and one class hatch per counted cell; the report's frames
    (report, analysis drawing, calculation pages) and the analysis drawing
    inserted into it.
  - The analysis drawing slope.dxf: audited clean, with the same cells'
    hatches as the drawing.
  - The plug-ins' own checks of the drawing (plugins/site/tests and
    plugins/terrain/tests, demo_checks.py): the survey points with their data
    and store, the faces and the contours with their tags.
  - The workbook: the calculation sheet lists the counted cells, the
    summary sheet's applied area is the boundary's area, its class areas add
    up to it, the class shares to 100 %, and its mean slope is the
    area-weighted mean of the cells' slopes.
  - The same job with its boundary drawn first, before the import, as when
    the parcel comes with the drawing: the points, faces and contours drawn
    over it do not take its pick, and the workbook holds the same figures.

  main_job.py --build BUILD_DIR --source SOURCE_DIR
"""
import argparse
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from analysis_results import shoelace, workbook_differences  # noqa: E402

# The analysis boundary of sample/main-job.scr.
BOUNDARY = [(201040, 451030), (201360, 451040), (201370, 451250), (201200, 451280), (201030, 451240)]


def number(text):
    m = re.search(r"-?\d+(\.\d+)?", str(text))
    return float(m.group(0)) if m else None


def check_drawings(out, problems):
    from ezdxf import recover

    doc, auditor = recover.readfile(os.path.join(out, "site.dxf"))
    if auditor.has_errors:
        problems.append("site.dxf: ezdxf audit errors")
    msp = doc.modelspace()
    record = doc.rootdict.get("DTM_DICTIONARY")
    triangles = record.get("TRIANGLES").tags[0].value if record is not None else -1
    faces = len(msp.query("3DFACE"))
    if triangles <= 0 or faces != triangles:
        problems.append(f"{faces} 3D faces for {triangles} triangles")
    contours = len(msp.query('LWPOLYLINE[layer=="MainContour"]')) + len(
        msp.query('LWPOLYLINE[layer=="IndexContour"]'))
    if contours == 0:
        problems.append("no contours")
    annotations = len(msp.query('TEXT[layer=="SM_Annotate"]'))
    hatches = len(msp.query('HATCH[layer=="SM_Hatch"]'))
    cells = len(msp.query('LWPOLYLINE[layer=="SM_Cell"]'))
    if hatches == 0 or annotations != hatches or cells < hatches:
        problems.append(f"{cells} cells, {annotations} annotations, {hatches} class hatches")
    names = [i.dxf.name for i in msp.query("INSERT")]
    for frame in ("SlopeRptFrame", "SlopeDrawFrame", "SlopeCalcFrame", "slope"):
        if frame not in names:
            problems.append(f"the report has no {frame} insert ({names})")

    analysis, auditor = recover.readfile(os.path.join(out, "TVLX", "slope.dxf"))
    if auditor.has_errors:
        problems.append("slope.dxf: ezdxf audit errors")
    if len(analysis.modelspace().query("HATCH")) != hatches:
        problems.append("the analysis drawing's hatches differ from the drawing's")
    return hatches


def check_workbook(out, hatches, problems):
    import openpyxl

    book = openpyxl.load_workbook(os.path.join(out, "slope.xlsx"))
    names = book.sheetnames
    if "계산부1" not in names or "평균경사도" not in names:
        return problems.append(f"sheets {names}")

    weighted = area_sum = 0.0
    counted = 0
    for row in book["계산부1"].iter_rows(min_row=4, values_only=True):
        if not isinstance(row[0], int):
            continue
        slope, area = row[4], row[5]
        if isinstance(slope, (int, float)) and isinstance(area, (int, float)) and area > 0:
            weighted += slope * area
            area_sum += area
            counted += 1
    if counted != hatches:
        problems.append(f"the calculation sheet counts {counted} cells, the drawing hatched {hatches}")

    summary = {}
    classes = []
    for row in book["평균경사도"].iter_rows(values_only=True):
        label = str(row[0] or "")
        if "신 청 면 적" in label:
            summary["area"] = number(row[1])
        elif "평균 경사도" in label:
            summary["slope"] = number(row[1])
        elif "˚" in label and isinstance(row[1], (int, float)):
            classes.append((row[1], row[3]))
    expected = shoelace(BOUNDARY)
    if summary.get("area") is None or abs(summary["area"] - expected) > 0.05:
        problems.append(f"applied area {summary.get('area')} against the boundary's {expected}")
    if not classes or abs(sum(a for a, _ in classes) - expected) > 0.1:
        problems.append(f"class areas {classes} do not add up to {expected}")
    if classes and abs(sum(s for _, s in classes) - 100) > 0.1:
        problems.append(f"class shares {classes} do not add up to 100")
    if area_sum <= 0 or summary.get("slope") is None or abs(summary["slope"] - weighted / area_sum) > 0.05:
        problems.append(f"mean slope {summary.get('slope')} against the cells' {weighted / max(area_sum, 1e-9)}")


def run_boundary_first(source, build, out):
    """The main job from a copy of the sample folder whose script draws the
    boundary (its PLINE and the points after it) before the import; the
    output folder, or None when run-demo failed."""
    sample = os.path.join(out, "sample-boundary-first")
    shutil.copytree(os.path.join(source, "sample"), sample)
    script = os.path.join(sample, "main-job.scr")
    with open(script, encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = lines.index("PLINE")
    end = lines.index("C", start) + 1
    boundary = lines[start:end]
    del lines[start:end]
    first = lines.index("OpenSurvPointFile")
    lines[first:first] = boundary
    with open(script, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    second = os.path.join(out, "boundary-first")
    run = subprocess.run([os.path.join(sample, "run-demo"), build, second],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    sys.stderr.write(run.stderr.decode("utf-8", errors="replace"))
    return second if run.returncode == 0 else None


def check_same_workbook(first, second, problems):
    """Every value of every sheet of the two workbooks, numbers to 1e-9."""
    if not os.path.exists(os.path.join(second, "slope.xlsx")):
        return problems.append("boundary drawn first: no workbook was written")
    differ = workbook_differences(os.path.join(first, "slope.xlsx"),
                                  os.path.join(second, "slope.xlsx"))
    if differ:
        problems.append("boundary drawn first: differing cells (sheet, row, column, main job, "
                        f"this) {differ[:5]}")


def plugin_checks(source, plugin):
    path = os.path.join(source, "plugins", plugin, "tests", "demo_checks.py")
    found = importlib.util.spec_from_file_location(f"{plugin}_demo_checks", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    opts = parser.parse_args()

    out = tempfile.mkdtemp(prefix="main-job-")
    try:
        run = subprocess.run([os.path.join(opts.source, "sample", "run-demo"), opts.build, out],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
        sys.stdout.write(run.stdout.decode("utf-8", errors="replace"))
        sys.stderr.write(run.stderr.decode("utf-8", errors="replace"))
        if run.returncode != 0:
            print(f"FAILED: run-demo exited with {run.returncode}")
            return 1
        problems = []
        hatches = check_drawings(out, problems)
        check_workbook(out, hatches, problems)
        with open(os.path.join(out, "main-job.txt"), encoding="utf-8") as f:
            transcript = f.read()
        drawing = os.path.join(out, "site.dxf")
        site = plugin_checks(opts.source, "site")
        problems += site.check(drawing, site.read_nez(os.path.join(opts.source, "sample", "site.nez")))
        problems += plugin_checks(opts.source, "terrain").check(drawing, transcript)
        problems += plugin_checks(opts.source, "terrain/bands").check(drawing, transcript)
        for box in re.findall(r"\[MessageBox[^\n]*", transcript):
            problems.append(f"the run showed a box: {box}")
        second = run_boundary_first(opts.source, os.path.abspath(opts.build), out)
        if second is None:
            problems.append("run-demo with the boundary drawn first failed")
        else:
            check_same_workbook(out, second, problems)
        for p in problems:
            print("FAILED:", p)
        return 1 if problems else 0
    finally:
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
