#!/usr/bin/python3
"""Checks the slope reports of the run, read with ezdxf: in every drawing
saved on the way, each analysis has one report (its sheets, page and
analysis drawing), no two of its references lie over each other, and no
block of a report it replaced is left; a report made again shows the new
figures, U gives the one before back and REDO the new one; the second
analysis's report lies where it was asked after the refusal. Then a copy of
the first drawing as one saved before reports named their analysis (the
names taken off its report) is worked on again by cadhost: a report of the
analysis refused over the old one and placed elsewhere, SlpDel erasing the
new report and leaving the old one, whose analysis cannot be told. Last,
the drawing with both analyses worked on again through the launcher.

  check.py WORKDIR
"""
import os
import subprocess
import sys

import ezdxf
from ezdxf import recover

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from analysis_results import polyline_at  # noqa: E402

FIRST = [(10, 10), (35, 10), (35, 35), (10, 35)]
SECOND = [(40, 10), (55, 10), (55, 30), (40, 30)]
FRAMES = ("SlopeRptFrame", "SlopeCalcFrame", "SlopeDrawFrame", "slope")
UNNAMED = "그 자리에 어느 분석의 것인지 기록되지 않은 리포트가 있습니다."


def analysis_name(report_insert):
    if not report_insert.has_xdata("QUARVELO"):
        return None
    for _code, value in report_insert.get_xdata("QUARVELO"):
        if str(value).startswith("SLOPEREPORT="):
            return str(value)[len("SLOPEREPORT="):]
    return None


class Drawing:
    def __init__(self, work, name, problems):
        self.name = name
        self.problems = problems
        self.doc, auditor = recover.readfile(os.path.join(work, name))
        if auditor.has_errors:
            self.fail("ezdxf audit errors: " + "; ".join(str(e.message) for e in auditor.errors))
        msp = self.doc.modelspace()
        self.inserts = [i for i in msp.query("INSERT") if i.dxf.name.startswith(FRAMES)]
        self.reports = {}
        for i in self.inserts:
            self.reports.setdefault(analysis_name(i), []).append(i)
        self.first = self.boundary(FIRST)
        self.second = self.boundary(SECOND)

    def fail(self, text):
        self.problems.append(f"{self.name}: {text}")

    def boundary(self, ring):
        found = polyline_at(self.doc.modelspace().query("LWPOLYLINE"), ring)
        return found[0].dxf.handle if len(found) == 1 else None

    def analyses(self):
        slope = self.doc.rootdict.get("SLOPE_DICTIONARY")
        return sorted(slope.keys()) if slope is not None else []

    def report(self, analysis):
        """The references of the analysis's report: (block, x, y) each."""
        return [(i.dxf.name, round(i.dxf.insert.x, 6), round(i.dxf.insert.y, 6))
                for i in self.reports.get(analysis, [])]

    def texts(self, analysis):
        """Every text of the blocks of the analysis's report."""
        out = set()
        for i in self.reports.get(analysis, []):
            out |= {t.dxf.text for t in self.doc.blocks[i.dxf.name].query("TEXT")}
        return out

    def expect_report(self, analysis, at, parts=4):
        refs = self.report(analysis)
        if len(refs) != parts:
            self.fail(f"the report of {analysis} has {len(refs)} references, not {parts}: {refs}")
        elif parts and refs[0][0].startswith("SlopeRptFrame") and refs[0][1:] != at:
            self.fail(f"the report sheet of {analysis} lies at {refs[0][1:]}, not {at}")
        return refs

    def sheet(self, insert):
        """The plan rectangle of a frame's reference: its block's polylines
        moved to the insertion point (frames are placed at scale 1)."""
        xs, ys = [], []
        for p in self.doc.blocks[insert.dxf.name].query("LWPOLYLINE"):
            for x, y, *_ in p.get_points():
                xs.append(x + insert.dxf.insert.x)
                ys.append(y + insert.dxf.insert.y)
        return (min(xs), min(ys), max(xs), max(ys)) if xs else None

    def check_whole(self):
        """No two sheets or pages over each other; every report block shown
        by a reference; every report named."""
        sheets = [(i.dxf.handle, self.sheet(i)) for i in self.inserts
                  if not i.dxf.name.startswith("slope")]
        for k, (a, ea) in enumerate(sheets):
            for b, eb in sheets[k + 1:]:
                w = min(ea[2], eb[2]) - max(ea[0], eb[0])
                h = min(ea[3], eb[3]) - max(ea[1], eb[1])
                if w > 1e-6 and h > 1e-6:
                    self.fail(f"report references #{a} and #{b} lie over each other")
        shown = {i.dxf.name for i in self.doc.modelspace().query("INSERT")}
        for block in self.doc.blocks:
            if block.name.startswith(FRAMES) and block.name not in shown:
                self.fail(f"block {block.name} is left without a reference")
        if None in self.reports:
            self.fail(f"{len(self.reports[None])} report references name no analysis")


def check_session(work, problems):
    d = {name: Drawing(work, name + ".dxf", problems)
         for name in ("first", "again", "edited", "undone", "redone", "annotated", "two", "beside",
                      "reopened", "deleted")}
    for drawing in d.values():
        drawing.check_whole()
    a, b = d["two"].first, d["two"].second
    if d["two"].analyses() != sorted([a, b]):
        problems.append(f"two.dxf: analyses {d['two'].analyses()}, not those of the boundaries")
        return

    d["first"].expect_report(a, (100, 0))
    if "10 M x 10 M" not in d["first"].texts(a):
        problems.append("first.dxf: the page does not show the 10 m cells")
    # Run again on 7 m cells at the same point: the new figures alone.
    again = d["again"].expect_report(a, (100, 0))
    if "7 M x 7 M" not in d["again"].texts(a) or "10 M x 10 M" in d["again"].texts(a):
        problems.append("again.dxf: the report does not show the 7 m cells alone")
    # The area corrected: the applied area on the sheet, the old one gone.
    edited = d["edited"].expect_report(a, (100, 0))
    if "600.00㎡" not in d["edited"].texts(a) or "625.00㎡" in d["edited"].texts(a):
        problems.append("edited.dxf: the report sheet does not show 600.00㎡ alone")
    if "625.00㎡" not in d["again"].texts(a):
        problems.append("again.dxf: the report sheet does not show 625.00㎡")
    # U gives back the report before, REDO the corrected one.
    if d["undone"].report(a) != again or d["undone"].texts(a) != d["again"].texts(a):
        problems.append(f"undone.dxf: the report is not the one before: {d['undone'].report(a)}")
    if d["redone"].report(a) != edited or d["redone"].texts(a) != d["edited"].texts(a):
        problems.append(f"redone.dxf: the report is not the corrected one: {d['redone'].report(a)}")
    d["annotated"].expect_report(a, (100, 0))
    # The second analysis, placed above after the refusal.
    d["two"].expect_report(a, (100, 0))
    d["two"].expect_report(b, (100, 1000))
    # The new drawing beside: its own report at the first drawing's point.
    d["beside"].expect_report(d["beside"].first, (100, 0))
    # Opened again: each analysis's report made again where it lies.
    for analysis, at in ((a, (100, 0)), (b, (100, 1000))):
        d["reopened"].expect_report(analysis, at)
    # SlpDel: the first analysis and its report gone, the second's as it was.
    if d["deleted"].analyses() != [b]:
        problems.append(f"deleted.dxf: analyses {d['deleted'].analyses()}")
    d["deleted"].expect_report(a, None, parts=0)
    if d["deleted"].report(b) != d["reopened"].report(b):
        problems.append("deleted.dxf: the second analysis's report changed")


def check_unnamed(work, problems):
    """first.dxf with its report's names taken off, as saved before reports
    named their analysis, worked on by cadhost."""
    doc = ezdxf.readfile(os.path.join(work, "first.dxf"))
    old = []
    for i in doc.modelspace().query("INSERT"):
        if analysis_name(i) is not None:
            i.discard_xdata("QUARVELO")
            old.append((i.dxf.name, round(i.dxf.insert.x, 6), round(i.dxf.insert.y, 6)))
    doc.saveas(os.path.join(work, "unnamed.dxf"))
    cadhost = os.environ["CADHOST"]
    modules = os.path.dirname(cadhost)
    script = "Triangulate\nSlpAnnot\n20,20\n[확인]\n100,0\n100,2000\nSlpDel\n20,20\nQSAVE\nQUIT\n"
    run = subprocess.run([cadhost, "--no-startup", "--load", os.path.join(modules, "TUVLSiteWork.zrx"),
                          "--load", os.path.join(modules, "TUVLDtm.zrx"),
                          os.path.join(work, "unnamed.dxf")],
                         input=script.encode("utf-8"), cwd=work, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=120,
                         env=dict(os.environ, TUVEL_HOST_HOME=os.path.join(work, ".host-home")))
    transcript = run.stdout.decode("utf-8", errors="replace")
    if run.returncode != 5 or transcript.count(UNNAMED) != 1:
        problems.append(f"unnamed.dxf: status {run.returncode} and {transcript.count(UNNAMED)} "
                        "refusals over the old report, not 5 and 1")
    if "리포트 삽입점 선택: 100,2000" not in transcript:
        problems.append("unnamed.dxf: the report was not asked for again")
    after = Drawing(work, "unnamed.dxf", problems)
    if after.analyses():
        problems.append(f"unnamed.dxf: analyses left after SlpDel: {after.analyses()}")
    left = after.report(None)
    if left != old or len(after.reports) != 1:
        problems.append(f"unnamed.dxf: the old report is {left}, not {old} alone")


def check_launcher(work, problems):
    """two.dxf opened again through the launcher (the installed host
    started by TUVEL2020XB, its commands on standard input): the second
    analysis's report refused at the first's point, each made again where
    it lies."""
    bin_dir = os.path.dirname(os.environ["CADHOST"])
    env = dict(os.environ, TUVEL_HOST_HOME=os.path.join(work, "launch-home"))
    cad = os.path.join(work, "cad")
    install = subprocess.run([os.path.join(bin_dir, "install-host"), "--from", bin_dir, cad],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, timeout=100)
    if install.returncode != 0:
        problems.append("install-host failed: " + install.stdout.decode("utf-8", errors="replace"))
        return
    drawing = os.path.join(work, "launch.dxf")
    with open(os.path.join(work, "two.dxf"), "rb") as src, open(drawing, "wb") as dst:
        dst.write(src.read())
    script = (f"OPEN\n{drawing}\nTriangulate\nSlpAnnot\n45,20\n[확인]\n100,0\n100,1000\n"
              f"SlpAnnot\n20,20\n[확인]\n100,0\nQSAVE\nQUIT\n")
    run = subprocess.run([os.path.join(bin_dir, "TUVEL2020XB")], input=script.encode("utf-8"),
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, cwd=work,
                         timeout=100)
    out = run.stdout.decode("utf-8", errors="replace")
    # The refusal in the transcript (the error output names it again).
    refusal = "\n그 자리에 다른 분석의 리포트가 있습니다."
    if out.count(refusal) != 1 or 'Module "TUVLDtm.zrx" loaded.' not in out:
        problems.append(f"the launcher's session did not refuse the report once:\n{out}")
    d = Drawing(work, "launch.dxf", problems)
    d.check_whole()
    d.expect_report(d.first, (100, 0))
    d.expect_report(d.second, (100, 1000))


def main():
    work = sys.argv[1]
    problems = []
    check_session(work, problems)
    check_unnamed(work, problems)
    check_launcher(work, problems)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
