#!/usr/bin/python3
"""Reads a drawing of small section sheets with ezdxf, an independent DXF
library, and prints what it finds, one line per fact, for the test to
compare:

  audit <errors>
  layer <name> <colour>
  LWPOLYLINE <layer> <source> x,y x,y ...
  LINE <layer> <source> x1,y1 x2,y2
  TEXT <layer> <source> <x>,<y> <height> <text>

Numbers are written with nine decimals.

  read_sheet.py DRAWING.dxf
"""
import sys

import ezdxf


def num(v):
    return "%.9f" % (round(v, 9) + 0.0)


def source(e):
    if not e.has_xdata("QUARVELO"):
        return "-"
    for code, value in e.get_xdata("QUARVELO"):
        if code == 1000 and value.startswith("SOURCE="):
            return value[len("SOURCE="):]
    return "-"


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    print("audit %d" % len(auditor.errors))
    for layer in doc.layers:
        print("layer %s %d" % (layer.dxf.name, layer.color))
    for e in doc.modelspace():
        kind = e.dxftype()
        head = "%s %s %s" % (kind, e.dxf.layer, source(e))
        if kind == "LWPOLYLINE":
            print(head, " ".join("%s,%s" % (num(x), num(y)) for x, y in e.get_points("xy")))
        elif kind == "LINE":
            s, t = e.dxf.start, e.dxf.end
            print(head, "%s,%s %s,%s" % (num(s.x), num(s.y), num(t.x), num(t.y)))
        elif kind == "TEXT":
            p = e.dxf.insert
            print(head, "%s,%s %s %s" % (num(p.x), num(p.y), num(e.dxf.height), e.dxf.text))


if __name__ == "__main__":
    main()
