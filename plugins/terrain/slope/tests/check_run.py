#!/usr/bin/python3
"""Checks what one SlpRun left behind (SlopeRunTest): the workbook, the
analysis drawing slope.dxf and the drawing with its report, each read by an
independent library. Arguments: workbook, slope.dxf, drawing. Exit status
0 when all holds."""
import sys

import ezdxf
import openpyxl

failures = []


def check(what, got, expected):
    if got != expected:
        failures.append("%s: got %r, expected %r" % (what, got, expected))


book_path, analysis_path, drawing_path = sys.argv[1:4]

book = openpyxl.load_workbook(book_path)
check("sheets", book.sheetnames, ["계산부1", "평균경사도", "Sheet3"])
calc = book["계산부1"]
check("title", calc["A1"].value, "경사 분석표(1/1)")
check("numbers", [calc.cell(r, 1).value for r in range(4, 8)], [5, 6, 7, 8])
check("slopes", [calc.cell(r, 5).value for r in range(4, 8)], [12.6] * 4)
check("areas", [calc.cell(r, 6).value for r in range(4, 8)], [100] * 4)
summary = book["평균경사도"]
check("applied area", summary["B9"].value, "400.00㎡")
check("class 10 to 15", (summary["B14"].value, summary["D14"].value), (400, 100))
check("mean", summary["B10"].value, "12.60°")

analysis = ezdxf.readfile(analysis_path)
auditor = analysis.audit()
check("analysis audit errors", len(auditor.errors), 0)
msp = analysis.modelspace()
check("cell hatches", len(msp.query('HATCH[layer=="SM_Hatch"]')), 4)
check("cells", len(msp.query('LWPOLYLINE[layer=="SM_Cell"]')) >= 4, True)
check("tin lines", len(msp.query('LINE[layer=="TRILINE"]')) > 0, True)
check("insertion base", tuple(round(v, 6) for v in analysis.header["$INSBASE"]), (-10.0, 50.0, 0.0))

drawing = ezdxf.readfile(drawing_path)
check("drawing audit errors", len(drawing.audit().errors), 0)
inserts = drawing.modelspace().query('INSERT[layer=="SLOPE_REPORT"]')
check("report inserts", sorted(i.dxf.name for i in inserts),
      ["SlopeCalcFrame", "SlopeDrawFrame", "SlopeRptFrame", "slope"])
texts = {t.dxf.text for t in drawing.blocks["SlopeDrawFrame"].query("TEXT")}
check("scale", "1/1000" in texts, True)
check("placeholders left", sorted(texts & {"SCALE", "SLOPEMIN", "AREA_2", "RATIO_2", "COMPANY"}), [])

if failures:
    print("\n".join(failures))
    sys.exit(1)
