#!/usr/bin/python3
"""Reads a drawing of the drafting library with ezdxf, an independent DXF
library, and prints what it finds, one line per fact, for the test to
compare:

  audit errors <n> fixes <n>
  <handle> <TYPE> layer=<layer> [xdata=<1000 strings of QUARVELO joined by |>] <facts of the type>
  order <handles of model space in redraw order, space separated>
  csv <row as Python repr>           (for each row of the CSV file, when given)

Numbers are written rounded to nine decimals with up to six significant
digits ("%.6g"), points as x,y,z.

  read_drawing.py DRAWING.dxf [CELLS.csv]
"""
import csv
import sys

import ezdxf


def num(v):
    # Rounding noise (a cosine of a right angle) and -0 read as 0.
    return "%.6g" % (round(v, 9) + 0.0)


def pt(p):
    return ",".join(num(c) for c in p)


def quarvelo(e):
    if not e.has_xdata("QUARVELO"):
        return None
    return "|".join(v for code, v in e.get_xdata("QUARVELO") if code == 1000)


def facts(e, doc):
    t = e.dxftype()
    d = e.dxf
    if t == "POINT":
        return ["at=" + pt(d.location)]
    if t == "LINE":
        return ["start=" + pt(d.start), "end=" + pt(d.end)]
    if t == "CIRCLE":
        return ["center=" + pt(d.center), "radius=" + num(d.radius)]
    if t == "ARC":
        return ["center=" + pt(d.center), "radius=" + num(d.radius),
                "angles=" + num(d.start_angle) + "," + num(d.end_angle)]
    if t == "LWPOLYLINE":
        points = ";".join(
            ",".join(num(v) for v in (x, y, s, w, b)) for x, y, s, w, b in e.get_points("xyseb"))
        return ["closed=%d" % e.closed, "elevation=" + num(d.elevation), "points=" + points]
    if t == "ELLIPSE":
        return ["center=" + pt(d.center), "major=" + pt(d.major_axis), "ratio=" + num(d.ratio)]
    if t == "DIMENSION":
        block = doc.blocks.get(d.geometry) if d.hasattr("geometry") else None
        return ["block=" + ("yes" if block is not None and len(block) > 0 else "no"),
                "p1=" + pt(d.defpoint2), "p2=" + pt(d.defpoint3), "line=" + pt(d.defpoint),
                "text=" + d.get("text", "")]
    if t == "TEXT":
        out = ["text=" + d.text, "height=" + num(d.height), "rotation=" + num(d.rotation),
               "halign=%d" % d.get("halign", 0), "valign=%d" % d.get("valign", 0),
               "insert=" + pt(d.insert)]
        if d.hasattr("align_point"):
            out.append("align=" + pt(d.align_point))
        return out
    if t == "HATCH":
        loops = []
        for path in e.paths:
            loops.append(";".join(",".join(num(v) for v in (x, y, b))
                                  for x, y, b in path.vertices))
        return ["solid=%d" % d.solid_fill, "color=%d" % d.color, "loops=" + "/".join(loops)]
    if t == "INSERT":
        return ["name=" + d.name, "insert=" + pt(d.insert), "scale=" + num(d.xscale)]
    return []


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    print("audit errors %d fixes %d" % (len(auditor.errors), len(auditor.fixes)))
    for message in auditor.errors:
        print("audit error", message)
    msp = doc.modelspace()
    for e in msp:
        line = [e.dxf.handle, e.dxftype(), "layer=" + e.dxf.layer]
        x = quarvelo(e)
        if x is not None:
            line.append("xdata=" + x)
        print(" ".join(line + facts(e, doc)))
    print("order " + " ".join(e.dxf.handle for e in msp.entities_in_redraw_order()))
    if len(sys.argv) > 2:
        with open(sys.argv[2], newline="", encoding="cp949") as f:
            for row in csv.reader(f):
                print("csv " + repr(row))


main()
