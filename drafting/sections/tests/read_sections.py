#!/usr/bin/python3
"""Reads a drawing of cross sections with ezdxf, an independent DXF library,
and prints what it finds, one line per fact, for the test to compare:

  audit <errors>
  layer <name> <colour>
  LWPOLYLINE <layer> <source> <template> x,y x,y ...
  LINE <layer> <source> <template> x1,y1 x2,y2
  TEXT <layer> <source> <template> <x>,<y> <text>

<source> is the SOURCE entry of the suite's extended data and <template>
the TBL$ entry ("-" for none). A text's point is its alignment point when
it is aligned, else its insertion point. Numbers have nine decimals.

  read_sections.py DRAWING.dxf
"""
import sys

import ezdxf


def num(v):
    return "%.9f" % (round(v, 9) + 0.0)


def entry(e, key):
    if not e.has_xdata("QUARVELO"):
        return "-"
    for code, value in e.get_xdata("QUARVELO"):
        if code == 1000 and value.upper().startswith(key + "="):
            return value[len(key) + 1:]
    return "-"


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    print("audit %d" % len(auditor.errors))
    for layer in doc.layers:
        print("layer %s %d" % (layer.dxf.name, layer.color))
    for e in doc.modelspace():
        kind = e.dxftype()
        head = "%s %s %s %s" % (kind, e.dxf.layer, entry(e, "SOURCE"), entry(e, "TBL$"))
        if kind == "LWPOLYLINE":
            print(head, " ".join("%s,%s" % (num(x), num(y)) for x, y in e.get_points("xy")))
        elif kind == "LINE":
            s, t = e.dxf.start, e.dxf.end
            print(head, "%s,%s %s,%s" % (num(s.x), num(s.y), num(t.x), num(t.y)))
        elif kind == "TEXT":
            aligned = e.dxf.get("halign", 0) != 0 or e.dxf.get("valign", 0) != 0
            p = e.dxf.align_point if aligned and e.dxf.hasattr("align_point") else e.dxf.insert
            print(head, "%s,%s %s" % (num(p.x), num(p.y), e.dxf.text))
        else:
            print(kind, e.dxf.layer, entry(e, "SOURCE"), "-")


if __name__ == "__main__":
    main()
