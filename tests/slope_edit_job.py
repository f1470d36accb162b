#!/usr/bin/python3
"""The slope analysis of the main job corrected and removed afterwards, as a
user would do it in later sessions of the host, checked independently of the
host's own readers.

  1. sample/run-demo: the main job, with its analysis, report and workbook.
  2. The drawing opened again: SlpEdtArea at a point inside the boundary,
     Enter for the whole analysis, the applied-for area TARGET, the report
     placed again and the workbook saved; the drawing saved. openpyxl reads
     the rebuilt workbook: the summary's applied area is TARGET as "%0.2f㎡",
     the calculation sheets list the same cells with the same slopes, whole
     cells keep their 100 ㎡, the partial cells are smaller and all of them
     add up to TARGET. ezdxf reads the drawing: the new report sheet shows
     TARGET, the new analysis drawing is inserted, and the analysis's cells,
     annotations and hatches are those of the main job.
  3. The drawing opened again: SlpDel at the same point, then SlpAnnot
     there, which finds nothing at once; the drawing saved. No cell,
     annotation, hatch, report, record or slope tag is left; the boundary
     is.

  slope_edit_job.py --build BUILD_DIR --source SOURCE_DIR
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

TARGET = "75000"
INSIDE = "201200,451150"
PROMPT = "영역 내부점 지정: "
NO_DATA = "데이타가 없습니다."


def run_host(build, out, script_text, name):
    script = os.path.join(out, name + ".scr")
    with open(script, "w", encoding="utf-8") as f:
        f.write(script_text)
    env = dict(os.environ, TUVEL_HOST_HOME=os.path.join(out, ".host-home"))
    env.pop("TUVEL_WINDOWS_DIR", None)
    bin_dir = os.path.join(build, "bin")
    run = subprocess.run([os.path.join(bin_dir, "cadhost"), "--no-startup",
                          "--load", os.path.join(bin_dir, "TUVLSiteWork.zrx"),
                          "--load", os.path.join(bin_dir, "TUVLDtm.zrx"),
                          "--script", script, os.path.join(out, "site.dxf")],
                         cwd=out, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    transcript = run.stdout.decode("utf-8", errors="replace")
    with open(os.path.join(out, name + ".txt"), "w", encoding="utf-8") as f:
        f.write(transcript)
    if run.returncode != 0:
        raise RuntimeError(f"{name}: cadhost exited with {run.returncode}: "
                           + run.stderr.decode("utf-8", errors="replace"))
    return transcript


def calc_rows(book):
    """(number, slope, area) of every listed row of the calculation sheets."""
    rows = []
    for sheet in book.worksheets:
        if not sheet.title.startswith("계산부"):
            continue
        for row in sheet.iter_rows(values_only=True):
            for c in range(0, len(row) - 5, 7):
                if isinstance(row[c], int) and isinstance(row[c + 5], (int, float)):
                    rows.append((row[c], row[c + 4], row[c + 5]))
    return sorted(rows)


def applied_area(book):
    for row in book["평균경사도"].iter_rows(values_only=True):
        if "신 청 면 적" in str(row[0] or ""):
            return row[1]
    return None


def analysis_counts(msp):
    return (len(msp.query('LWPOLYLINE[layer=="SM_Cell"]')), len(msp.query('TEXT[layer=="SM_Annotate"]')),
            len(msp.query('HATCH[layer=="SM_Hatch"]')))


def check_edit(out, transcript, before, problems):
    import openpyxl
    from ezdxf import recover

    original = openpyxl.load_workbook(os.path.join(out, "slope.xlsx"))
    shown = re.search(r'#262 static "현재 면적 :" = "([0-9.]+)"', transcript)
    if not shown or shown.group(1) + "㎡" != applied_area(original):
        problems.append(f"the dialog showed {shown and shown.group(1)}, the workbook {applied_area(original)}")
    if "[MessageBox" in transcript:
        problems.append("the correction showed a box")

    edited = openpyxl.load_workbook(os.path.join(out, "slope-edited.xlsx"))
    if applied_area(edited) != f"{float(TARGET):0.2f}㎡":
        problems.append(f"applied area {applied_area(edited)}, asked for {TARGET}")
    old, new = calc_rows(original), calc_rows(edited)
    cells = len(before["hatches"])
    old, new = old[:cells], new[:cells]
    if [(n, s) for n, s, _ in old] != [(n, s) for n, s, _ in new] or len(new) != cells:
        problems.append("the calculation sheets list other cells or slopes than before")
    changed = 0
    for (n, _, a), (_, _, b) in zip(old, new):
        if a == 100 and b != 100:
            problems.append(f"whole cell {n}: {a} became {b}")
        elif a < 100:
            changed += b != a
            if b > a:
                problems.append(f"partial cell {n}: {a} grew to {b} for a smaller area")
    total = sum(b for _, _, b in new)
    if changed == 0 or abs(total - float(TARGET)) > 0.005 * cells:
        problems.append(f"{changed} partial cells changed, the cells add up to {total}")

    doc, auditor = recover.readfile(os.path.join(out, "site.dxf"))
    if auditor.has_errors:
        problems.append("site.dxf after the correction: ezdxf audit errors")
    msp = doc.modelspace()
    names = [i.dxf.name for i in msp.query('INSERT[layer=="SLOPE_REPORT"]')]
    for block in ("SlopeRptFrame_1", "SlopeDrawFrame_1", "slope_1"):
        if block not in names:
            problems.append(f"the rebuilt report has no {block} insert")
    # It takes the place of the main job's report, blocks and all.
    if len(names) != len(before["report"]) or any(b in doc.blocks for b in before["report"]):
        problems.append(f"the main job's report {before['report']} is still there beside the "
                        f"rebuilt one {names}")
    if "SlopeRptFrame_1" in names:
        texts = {t.dxf.text for t in doc.blocks["SlopeRptFrame_1"].query("TEXT")}
        if f"{float(TARGET):0.2f}㎡" not in texts:
            problems.append(f"the rebuilt report sheet does not show {TARGET}")
    if analysis_counts(msp) != before["counts"]:
        problems.append(f"the analysis {analysis_counts(msp)} is not the main job's {before['counts']}")


def check_removed(out, transcript, problems):
    from ezdxf import recover

    if transcript.count(PROMPT) != 2 or transcript.count(NO_DATA) != 1:
        problems.append(f"{transcript.count(PROMPT)} picks and {transcript.count(NO_DATA)} "
                        "'no data' after SlpDel (one pick each, the second finding nothing)")
    if "경사도 표기 편집" in transcript:
        problems.append("SlpAnnot found the removed analysis")

    doc, auditor = recover.readfile(os.path.join(out, "site.dxf"))
    if auditor.has_errors:
        problems.append("site.dxf after SlpDel: ezdxf audit errors")
    msp = doc.modelspace()
    if analysis_counts(msp) != (0, 0, 0):
        problems.append(f"cells, annotations and hatches left: {analysis_counts(msp)}")
    report = [i.dxf.name for i in msp.query("INSERT") if i.dxf.name.startswith(("Slope", "slope"))]
    if report:
        problems.append(f"the analysis's report is left: {report}")
    tagged = [e.dxf.handle for e in msp if e.has_xdata("SLOPEMAN")]
    if tagged:
        problems.append(f"entities still tagged for the analysis: {tagged}")
    records = doc.rootdict.get("SLOPE_DICTIONARY")
    if records is not None and len(records) > 0:
        problems.append(f"SLOPE_DICTIONARY still holds {len(records)} records")
    boundaries = [p for p in msp.query("LWPOLYLINE") if p.closed and len(p) == 5 and p.dxf.layer != "SM_Cell"]
    if not boundaries:
        problems.append("the boundary went with the analysis")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    opts = parser.parse_args()
    build = os.path.abspath(opts.build)

    out = tempfile.mkdtemp(prefix="slope-edit-")
    try:
        run = subprocess.run([os.path.join(opts.source, "sample", "run-demo"), build, out],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
        if run.returncode != 0:
            print("FAILED: run-demo exited with", run.returncode, run.stderr.decode("utf-8", errors="replace"))
            return 1
        from ezdxf import recover
        doc, _ = recover.readfile(os.path.join(out, "site.dxf"))
        msp = doc.modelspace()
        before = {"counts": analysis_counts(msp), "hatches": msp.query('HATCH[layer=="SM_Hatch"]'),
                  "report": [i.dxf.name for i in msp.query('INSERT[layer=="SLOPE_REPORT"]')]}

        problems = []
        transcript = run_host(build, out, f"SlpEdtArea\n{INSIDE}\n\n#신청 면적 :={TARGET}\n[확인]\n"
                              f"201500,452000\nY\n{out}/slope-edited.xlsx\nQSAVE\n", "edit")
        check_edit(out, transcript, before, problems)
        transcript = run_host(build, out, f"SlpDel\n{INSIDE}\nSlpAnnot\n{INSIDE}\nQSAVE\n", "remove")
        check_removed(out, transcript, problems)
        for p in problems:
            print("FAILED:", p)
        return 1 if problems else 0
    finally:
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
