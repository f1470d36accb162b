#!/usr/bin/python3
"""Reads back the slope workbook written by SlopeBookTest and checks what
a user of the file sees: sheets, titles, merges, fonts, borders, fill,
numbers, paper and margins. Exit status 0 when all holds."""
import sys

import openpyxl

failures = []


def check(what, got, expected):
    if got != expected:
        failures.append("%s: got %r, expected %r" % (what, got, expected))


def near(what, got, expected, tol=1e-6):
    if got is None or abs(got - expected) > tol:
        failures.append("%s: got %r, expected %r" % (what, got, expected))


book = openpyxl.load_workbook(sys.argv[1])
check("sheets", book.sheetnames, ["계산부1", "평균경사도", "Sheet3"])

calc = book["계산부1"]
merges = {str(r) for r in calc.merged_cells.ranges}
for r in ["A1:G1", "A2:A3", "B2:C2", "D2:D3", "E2:E3", "F2:F3", "G2:G3", "A45:C45", "D45:G45"]:
    check("merge " + r, r in merges, True)
check("title", calc["A1"].value, "경사 분석표(1/1)")
check("title font", (calc["A1"].font.name, calc["A1"].font.sz), ("돋움", 20))
check("header", [calc["A2"].value, calc["B2"].value, calc["B3"].value, calc["C3"].value, calc["G2"].value],
      ["No.", "삼각형", "개수", "∑면적x경사", "비 고"])
check("header font", (calc["A2"].font.name, calc["A2"].font.sz, calc["A2"].font.b), ("돋움", 12, True))
b = calc["A2"].border
check("header borders", (b.top.style, b.left.style, b.right.style, b.bottom.style),
      ("medium", "medium", "thin", "thin"))
check("header fill", calc["A2"].fill.patternType, "gray125")
check("first cell", [calc.cell(4, c).value for c in range(1, 7)], [1, 2, 500, 100, 5, 100])
check("second cell", [calc.cell(5, c).value for c in range(1, 7)], [2, 3, 1080, 90, 12, 100])
check("third cell area", calc["F6"].value, 50)
check("rows past the cells", [calc.cell(7, c).value for c in range(1, 7)], [4, 0, 0, 0, 0, 0])
check("last row number", calc["A43"].value, 40)
check("value format", calc["E4"].number_format, "0.00")
b = calc["A43"].border
check("last row borders", (b.left.style, b.bottom.style), ("medium", "medium"))
check("grid size", calc["A45"].value, "격자크기 : 10M x 10M")
check("paper", calc.page_setup.paperSize, 9)
near("top margin", calc.page_margins.top, 0.59)
near("left margin", calc.page_margins.left, 0.709)
near("bottom margin", calc.page_margins.bottom, 0.709)
near("title row height", calc.row_dimensions[1].height, 30.75)

summary = book["평균경사도"]
merges = {str(r) for r in summary.merged_cells.ranges}
for r in ["A2:A6", "B2:B6", "C3:D3", "E2:E6", "F2:H6", "B8:H8", "B9:C9", "F13:G20", "H13:H20", "A31:H31"]:
    check("summary merge " + r, r in merges, True)
check("form title", summary["F2"].value, "평균경사도 조사서")
check("form title font", (summary["F2"].font.name, summary["F2"].font.sz, summary["F2"].font.b), ("굴림", 15, True))
check("site", summary["B8"].value, "경기도 가평군 1-2")
check("area", summary["B9"].value, "250.00㎡")
check("mean", summary["B10"].value, "17.40°")
check("labels", [summary.cell(r, 1).value for r in range(13, 21)],
      ["10˚미만", "10˚이상15˚미만", "15˚이상20˚미만", "20˚이상25˚미만", "25˚이상30˚미만",
       "30˚이상35˚미만", "35˚이상40˚미만", "40˚이상"])
check("areas", [summary.cell(r, 2).value for r in range(13, 21)], [100, 100, 0, 0, 0, 0, 0, 50])
check("shares", [summary.cell(r, 4).value for r in range(13, 21)], [40, 40, 0, 0, 0, 0, 0, 20])
check("table mean", summary["F13"].value, "17.40°")
check("submitter", (summary["A28"].value, summary["B28"].value, summary["H28"].value),
      ("제    출    인 :", "홍길동", "(인)"))
check("worker", summary["B29"].value, None)
check("approver", summary["A31"].value, "가평군수 귀하")
b = summary["B13"].border
check("class borders", (b.top.style, b.left.style, b.right.style, b.bottom.style), ("thin",) * 4)
check("class format", summary["B13"].number_format, "0.00")
b = summary["A2"].border
check("frame corner", (b.top.style, b.left.style), ("medium", "medium"))
near("table head height", summary.row_dimensions[12].height, 55.5)
check("paper", summary.page_setup.paperSize, 9)
near("top margin", summary.page_margins.top, 0.59)

if failures:
    print("\n".join(failures))
    sys.exit(1)
