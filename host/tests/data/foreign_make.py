"""Writes the small drawings of the looser forms other writers use, each made
by ezdxf and then edited as those writers leave their files:
  r14_without_markers.dxf  an R14 drawing whose dimension-style table,
                           viewport record and block reference lack their
                           subclass markers;
  r12_nameless.dxf         an R12 drawing with a layer and a block without a
                           name;
  r2000_nameless.dxf       an R2000 drawing with a nameless linetype nothing
                           refers to, a nameless block with its nameless
                           block record, and a nameless block whose record
                           is missing;
  negative_radius.dxf      a circle and an arc of negative radius;
  loose_structure.dxf      header variables outside a section and a block
                           record after the end of its table.
Usage: foreign_make.py OUT_FOLDER
"""
import io
import os
import sys

import ezdxf


def text(doc):
    out = io.StringIO()
    doc.write(out)
    return out.getvalue()


def replace(t, old, new, every=False):
    assert old in t, old
    return t.replace(old, new, -1 if every else 1)


def drop_group(t, code, value):
    return replace(t, f"{code:>3}\n{value}\n", "")


def base(version):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 5))
    msp.add_point((3, 4))
    return doc, msp


def r14_without_markers():
    doc, msp = base("R2000")
    blk = doc.blocks.new("MARK")
    blk.add_circle((0, 0), 1)
    msp.add_blockref("MARK", (20, 20))
    t = text(doc)
    t = replace(t, "AC1015", "AC1014")
    t = drop_group(t, 100, "AcDbDimStyleTable")
    t = drop_group(t, 100, "AcDbViewportTableRecord")
    t = drop_group(t, 100, "AcDbBlockReference")
    return t


def r12_nameless():
    doc, msp = base("R12")
    doc.layers.add("NAMELESSLAYER")
    blk = doc.blocks.new("NAMELESSBLOCK")
    blk.add_line((0, 0), (1, 1))
    t = text(doc)
    t = replace(t, "  2\nNAMELESSLAYER\n", "  2\n\n")
    t = replace(t, "  2\nNAMELESSBLOCK\n", "  2\n\n")
    t = replace(t, "  3\nNAMELESSBLOCK\n", "  3\n\n")
    return t


def r2000_nameless():
    doc, msp = base("R2000")
    doc.linetypes.add("NAMELESSLT", [0.5, 0.25, -0.25])
    for name in ("NAMELESS1", "NAMELESS2"):
        blk = doc.blocks.new(name)
        blk.add_circle((0, 0), 1)
    t = text(doc)
    t = replace(t, "  2\nNAMELESSLT\n", "  2\n\n")
    # Both blocks and the first one's record lose their names.
    # The second one's block record goes: its block names a missing owner.
    name = t.index("AcDbBlockTableRecord\n  2\nNAMELESS2\n")
    start = t.rindex("  0\nBLOCK_RECORD\n", 0, name)
    t = t[:start] + t[t.index("  0\n", name):]
    for name in ("NAMELESS1", "NAMELESS2"):
        t = replace(t, f"  2\n{name}\n", "  2\n\n", every=True)
        t = replace(t, f"  3\n{name}\n", "  3\n\n", every=True)
    return t


def negative_radius():
    doc, msp = base("R2000")
    msp.add_circle((5, 6, 1), 2.5)
    msp.add_arc((-3, 4), 1.5, 30, 120)
    t = text(doc)
    entities = t.index("  2\nENTITIES\n")
    for radius in ("2.5", "1.5"):
        old = f" 40\n{radius}\n"
        at = t.index(old, entities)
        t = t[:at] + f" 40\n-{radius}\n" + t[at + len(old):]
    return t


def loose_structure():
    doc, msp = base("R2000")
    blk = doc.blocks.new("LOOSE")
    blk.add_line((0, 0), (2, 2))
    msp.add_blockref("LOOSE", (1, 1))
    t = text(doc)
    # $EXTMIN and $EXTMAX go from the header to between two sections.
    start = t.index("  9\n$EXTMIN\n")
    end = t.index("  9\n", t.index("  9\n$EXTMAX\n") + 4)
    extents = t[start:end]
    t = t[:start] + t[end:]
    at = t.index("  0\nSECTION\n  2\nBLOCKS\n")
    t = t[:at] + extents + t[at:]
    # The record of LOOSE goes after the end of its table.
    name = t.index("  2\nLOOSE\n", t.index("  2\nBLOCK_RECORD\n"))
    start = t.rindex("  0\nBLOCK_RECORD\n", 0, name)
    end = t.index("  0\n", name)
    record = t[start:end]
    t = t[:start] + t[end:]
    at = t.index("  0\nENDTAB\n", start) + len("  0\nENDTAB\n")
    return t[:at] + record + t[at:]


def main():
    folder = sys.argv[1]
    for make in (r14_without_markers, r12_nameless, r2000_nameless, negative_radius,
                 loose_structure):
        with open(os.path.join(folder, make.__name__ + ".dxf"), "w", encoding="utf-8",
                  newline="\n") as f:
            f.write(make())


if __name__ == "__main__":
    main()
