#!/usr/bin/python3
"""Writes the case's survey and the client's drawing, as it comes with the
job, and a copy of it for each other way the case reaches it.

site.nez: 63 points, 10 m apart (x 0..80, y 0..60), on a plane rising 1 m
a column and 2 m a row. client.dxf (and client-open.dxf, client-launch.dxf):
  - the client's cadastral parcel x 10..30, y 10..30 (layer CADASTRE), and
    the surveyor's application boundary traced over it later (layer APPLY),
    the other way round from another corner, with a vertex on a side;
  - a second cadastral parcel x 40..60, y 10..30, and its trace 1 mm inside
    it, drawn later;
  - the user's parcel x 10..30, y 35..55 (layer 0), and a closed line the
    suite drew from feature codes (QUARVELO "SOURCE=112", layer CODE),
    x 30..50, y 35..55, sharing the side x = 30 with it, drawn later.

  make.py WORKDIR
"""
import os
import shutil
import sys

import ezdxf


def main():
    work = sys.argv[1]
    with open(os.path.join(work, "site.nez"), "w", newline="\r\n") as f:
        for row in range(7):
            for column in range(9):
                f.write(f"{9 * row + column + 1} {10 * row:.3f} {10 * column:.3f} "
                        f"{10 + column + 2 * row:.3f} GND\n")
    doc = ezdxf.new("R2010")
    doc.appids.new("QUARVELO")
    for name in ("CADASTRE", "APPLY", "CODE"):
        doc.layers.add(name)
    msp = doc.modelspace()
    msp.add_lwpolyline([(10, 10), (30, 10), (30, 30), (10, 30)], close=True,
                       dxfattribs={"layer": "CADASTRE"})
    msp.add_lwpolyline([(40, 10), (60, 10), (60, 30), (40, 30)], close=True,
                       dxfattribs={"layer": "CADASTRE"})
    msp.add_lwpolyline([(30, 30), (30, 20), (30, 10), (10, 10), (10, 30)], close=True,
                       dxfattribs={"layer": "APPLY"})
    msp.add_lwpolyline([(40.001, 10.001), (59.999, 10.001), (59.999, 29.999), (40.001, 29.999)],
                       close=True, dxfattribs={"layer": "APPLY"})
    msp.add_lwpolyline([(10, 35), (30, 35), (30, 55), (10, 55)], close=True)
    code = msp.add_lwpolyline([(30, 35), (50, 35), (50, 55), (30, 55)], close=True,
                              dxfattribs={"layer": "CODE"})
    code.set_xdata("QUARVELO", [(1002, "{"), (1000, "SOURCE=112"), (1002, "}")])
    path = os.path.join(work, "client.dxf")
    doc.saveas(path)
    for copy in ("client-open.dxf", "client-launch.dxf"):
        shutil.copyfile(path, os.path.join(work, copy))


if __name__ == "__main__":
    main()
