"""Writes the small drawings of other programs' forms the host must read:
binary DXF as ezdxf writes it in R12, R2000 and R2018, and text drawings
edited the way damaged files come: text after the end of file, an entity
with an empty handle, an entity with the handle of another.
Usage: ezdxf_foreign.py OUTDIR
The files are kept in the source tree; run this again only to remake them.
"""
import os
import sys

import ezdxf


def drawing(version):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    doc.layers.add("WALLS", color=3)
    doc.appids.add("SURVEY")
    line = msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "WALLS"})
    line.set_xdata("SURVEY", [(1000, "P1"), (1070, 3), (1040, 12.5)])
    msp.add_circle((5, 5), 2)
    msp.add_arc((5, 5), 3, 0, 90)
    msp.add_text("측점 높이", dxfattribs={"height": 2.5}).set_placement((1, 2))
    msp.add_point((3, 4))
    blk = doc.blocks.new("B1")
    blk.add_circle((0, 0), 1)
    msp.add_blockref("B1", (20, 20))
    if version != "R12":
        msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (10, 0), (10, 10)], format="xyseb")
        doc.groups.new("PAIR").extend([line])
    return doc, line


def text(version, path):
    doc, line = drawing(version)
    doc.saveas(path)
    with open(path, encoding="utf-8") as f:
        return f.read(), line.dxf.handle


def main():
    out = sys.argv[1]
    for version in ("R12", "R2000", "R2018"):
        doc, _ = drawing(version)
        doc.saveas(os.path.join(out, f"binary-{version.lower()}.dxf"), fmt="bin")

    path = os.path.join(out, "after-eof.dxf")
    body, _ = text("R2000", path)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(body + "ignore\nwhat a program left behind\n  0\nLINE\n")

    # The circle comes right after the line: its handle is the line's
    # handle + 1 in what ezdxf writes.
    path = os.path.join(out, "empty-handle.dxf")
    body, handle = text("R2000", path)
    circle = "%X" % (int(handle, 16) + 1)
    at = body.index("  0\nCIRCLE\n  5\n" + circle + "\n")
    body = body[:at] + body[at:].replace("  5\n" + circle + "\n", "  5\n\n", 1)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(body)

    path = os.path.join(out, "duplicate-handle.dxf")
    body, handle = text("R2000", path)
    at = body.index("  0\nCIRCLE\n  5\n" + circle + "\n")
    body = body[:at] + body[at:].replace("  5\n" + circle + "\n", "  5\n" + handle + "\n", 1)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(body)
    print("line", handle, "circle", circle)


main()
