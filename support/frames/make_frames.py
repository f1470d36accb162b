#!/usr/bin/python3
"""Makes the drawing frames of the slope report.

The report places three frames from the settings file (sections
SlpRptFrame, SlpCalcFrame and SlpDrawFrame) and fills their placeholder
texts: the report sheet, the calculation page and the analysis sheet.
Frames are drawn in millimetres with their base point at the lower left
corner, so that the report can stack them: the calculation pages go below
the report sheet and the analysis sheet to its right.

Run:  /usr/bin/python3 support/frames/make_frames.py [output folder]
It writes SlopeRptFrame.dxf, SlopeCalcFrame.dxf and SlopeDrawFrame.dxf
(the host reads a frame named "...dwg" from the ".dxf" beside it).
"""
import os
import sys

import ezdxf
from ezdxf.enums import TextEntityAlignment

MC = TextEntityAlignment.MIDDLE_CENTER
ML = TextEntityAlignment.MIDDLE_LEFT


def new_doc():
    doc = ezdxf.new("R2013")
    doc.header["$INSUNITS"] = 4  # millimetres
    return doc


def rect(msp, x0, y0, x1, y1, layer):
    msp.add_lwpolyline([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], close=True,
                       dxfattribs={"layer": layer})


def text(msp, s, x, y, h=3.0, layer="OMD_Text", align=MC):
    msp.add_text(s, dxfattribs={"layer": layer, "height": h}).set_placement((x, y), align=align)


def line(msp, x0, y0, x1, y1, layer="OMD_Line"):
    msp.add_line((x0, y0), (x1, y1), dxfattribs={"layer": layer})


LABELS = ["10˚미만", "10˚이상15˚미만", "15˚이상20˚미만", "20˚이상25˚미만",
          "25˚이상30˚미만", "30˚이상35˚미만", "35˚이상40˚미만", "40˚이상"]


def report_frame(path):
    """A4 portrait: the average-slope survey form."""
    doc = new_doc()
    msp = doc.modelspace()
    rect(msp, 0, 0, 210, 297, "OMD_RptFrame")
    rect(msp, 15, 15, 195, 282, "OMD_Line")
    text(msp, "평균경사도 조사서", 105, 265, 7)
    rows = [("소 재 지", "SITEADDRESS"), ("신 청 면 적", "AREA"), ("평균 경사도", "SLOPE")]
    y = 245
    for label, key in rows:
        text(msp, label, 45, y, 3.5)
        text(msp, key, 125, y, 3.5)
        line(msp, 15, y - 6, 195, y - 6)
        y -= 12
    # The class table: label, area, share.
    top = 205
    text(msp, "구 분", 50, top, 3.5)
    text(msp, "면 적 (㎡)", 110, top, 3.5)
    text(msp, "구성비 (%)", 160, top, 3.5)
    for i, label in enumerate(LABELS):
        y = top - 10 * (i + 1)
        line(msp, 15, y + 5, 195, y + 5)
        text(msp, label, 50, y, 3.0)
        text(msp, "AREA_%d" % i, 110, y, 3.0)
        text(msp, "RATIO_%d" % i, 160, y, 3.0)
    y = top - 10 * 9
    line(msp, 15, y + 5, 195, y + 5)
    text(msp, "평균경사도", 50, y, 3.0)
    text(msp, "AVERAGE", 110, y, 3.0)
    text(msp, "DATE", 105, 80, 3.5)
    text(msp, "제 출 인 :", 50, 65, 3.5)
    text(msp, "SUBMIT", 125, 65, 3.5)
    text(msp, "작 성 자 :", 50, 53, 3.5)
    text(msp, "WORKER", 125, 53, 3.5)
    text(msp, "ADMIT", 105, 35, 4.0)
    doc.saveas(path)


def calc_frame(path):
    """A4 portrait: one page of 40 cells."""
    doc = new_doc()
    msp = doc.modelspace()
    rect(msp, 0, 0, 210, 297, "OMD_CalcFrame")
    text(msp, "경사 분석표", 95, 280, 6)
    text(msp, "PAGE", 135, 280, 4)
    cols = [15, 40, 70, 100, 130, 160, 195]
    heads = [("No.", None), ("HEAD", "HEAD1"), (None, "HEAD2"), ("HEAD3", None),
             ("경사도(°)", None), ("면 적(㎡)", None)]
    top = 268
    for x in cols:
        line(msp, x, top, x, top - 14 - 40 * 5.5)
    line(msp, 15, top, 195, top)
    line(msp, 15, top - 14, 195, top - 14)
    for i, (upper, lower) in enumerate(heads):
        xm = (cols[i] + cols[i + 1]) / 2
        if upper:
            text(msp, upper, xm, top - 4 if lower else top - 7, 3)
        if lower:
            text(msp, lower, xm, top - 10, 3)
    for r in range(40):
        y = top - 14 - 5.5 * r - 2.75
        line(msp, 15, y - 2.75, 195, y - 2.75)
        text(msp, "No_%d" % r, (cols[0] + cols[1]) / 2, y, 2.5)
        for c in range(5):
            text(msp, "DATA%d_%d" % (c + 1, r), (cols[c + 1] + cols[c + 2]) / 2, y, 2.5)
    text(msp, "격자크기 :", 30, 15, 3, align=ML)
    text(msp, "NETSIZE", 70, 15, 3)
    text(msp, "SLOPEMETHOD", 150, 15, 3)
    doc.saveas(path)


def draw_frame(path):
    """A3 landscape: the analysis drawing, its legend and the bar graph."""
    doc = new_doc()
    msp = doc.modelspace()
    rect(msp, 0, 0, 420, 297, "OMD_DrawFrame")
    rect(msp, 10, 10, 290, 287, "OMD_VPORT")
    text(msp, "평균경사분석도", 355, 280, 6)
    text(msp, "축척", 325, 268, 3.5)
    text(msp, "SCALE", 365, 268, 3.5)
    text(msp, "SLOPEMETHOD", 355, 258, 2.2)
    text(msp, "CELLSLOPEMETHOD", 355, 252, 1.6)
    for i, (label, key) in enumerate([("최소", "SLOPEMIN"), ("최대", "SLOPEMAX"), ("차이", "SLOPEGAP")]):
        text(msp, label, 310 + 35 * i, 243, 2.5)
        text(msp, key, 310 + 35 * i, 237, 2.5)
    # Legend: one swatch, area and share per 5-degree class.
    text(msp, "경사(˚)", 320, 228, 2.5)
    text(msp, "면적(㎡)", 365, 228, 2.5)
    text(msp, "비율(%)", 400, 228, 2.5)
    for i in range(18):
        y = 222 - 5 * i
        hatch = msp.add_hatch(color=7, dxfattribs={"layer": "OMD_SLOPE_%d" % (5 * (i + 1))})
        hatch.paths.add_polyline_path([(300, y - 2), (308, y - 2), (308, y + 2), (300, y + 2)],
                                      is_closed=True)
        text(msp, "%d-%d" % (5 * i, 5 * (i + 1)), 322, y, 2.2)
        text(msp, "AREA_%d" % i, 365, y, 2.2)
        text(msp, "RATIO_%d" % i, 400, y, 2.2)
    # Graph area: bars of the 18 classes over an axis from 0 %.
    gx0, gy0, gx1, gy1 = 310, 60, 410, 125
    rect(msp, gx0, gy0, gx1, gy1, "GRAPH0")
    text(msp, "G1_0", gx0 - 4, gy0, 2.0, layer="GRAPH1", align=TextEntityAlignment.MIDDLE_RIGHT)
    width = (gx1 - gx0) / 18.0
    for i in range(18):
        x0 = gx0 + width * i + 0.6
        x1 = x0 + width - 1.2
        msp.add_lwpolyline([(x0, gy0), (x0, gy0), (x1, gy0), (x1, gy0)],
                           dxfattribs={"layer": "GR_%02d" % i})
        text(msp, "G3_%d" % i, (x0 + x1) / 2, gy0, 1.4, layer="GRAPH1", align=MC)
    # Company block.
    for i, (label, key) in enumerate([("회사명", "COMPANY"), ("등록번호", "REGISTER"),
                                      ("주소", "COMPANYADDRESS"), ("전화", "TEL"), ("팩스", "FAX")]):
        y = 45 - 7 * i
        text(msp, label, 320, y, 2.5)
        text(msp, key, 370, y, 2.5)
    doc.saveas(path)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out, exist_ok=True)
    report_frame(os.path.join(out, "SlopeRptFrame.dxf"))
    calc_frame(os.path.join(out, "SlopeCalcFrame.dxf"))
    draw_frame(os.path.join(out, "SlopeDrawFrame.dxf"))


if __name__ == "__main__":
    main()
