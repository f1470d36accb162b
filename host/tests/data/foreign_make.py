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
  loose_structure.dxf      a header variable outside a section and a block
                           record after the end of its table;
  ac1006_missing_coordinates.dxf  an AC1006 drawing whose line lacks the y
                           of its start and whose point lacks its x;
  array_insert.dxf         arrays of block references (MINSERT) in model
                           space and in a block;
  ellipse_ratios.dxf       ellipses whose ratio of the axes is above 1
                           (1.000001, 1.0095, 2.0, one an arc) or below 1e-6;
  no_eof.dxf               a drawing whose last section ends the file,
                           without the EOF group;
  headless_block_records.dxf  block records after the end of the table
                           before theirs, their TABLE group and its head lost;
  lexical_forms.dxf        a real written "+0.25", integers written "1.0"
                           and "3.", an entity type with blanks after it;
  cr_line_ends.dxf         a drawing whose lines end in a carriage return
                           alone;
  shape_style.dxf          the nameless text style of a shape file, which a
                           linetype's shapes name;
  layouts_r2000.dxf, layouts_r2018.dxf  drawings with a line in Layout1, a
                           circle, a text, an insert and a viewport whose
                           extension dictionary holds an xrecord in a second
                           layout Sheet2, and an empty layout Sheet3;
  layouts_without_record_handles.dxf  the R2000 one whose block records have
                           no handle;
  layouts_lowercase_handles.dxf  the R2018 one with its handles in lower case;
  layouts_dangling_links.dxf  the R2000 one where Sheet2's layout names no
                           block record, paper space's record names no layout
                           and Sheet3's block record and block are missing;
  self_insert.dxf          a block LOOP that inserts itself;
  mutual_insert.dxf        a block A that inserts B, which inserts A;
  mirrored_curves.dxf      a closed polyline with a bulge, a circle and an arc
                           seen from below (extrusion 0,0,-1), as other
                           programs write mirrored shapes.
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
    doc.header["$INSBASE"] = (5, 6, 0)
    t = text(doc)
    # $INSBASE goes from the header to between two sections.
    start = t.index("  9\n$INSBASE\n")
    end = t.index("  9\n", start + 4)
    variable = t[start:end]
    t = t[:start] + t[end:]
    at = t.index("  0\nSECTION\n  2\nBLOCKS\n")
    t = t[:at] + variable + t[at:]
    # The record of LOOSE goes after the end of its table.
    name = t.index("  2\nLOOSE\n", t.index("  2\nBLOCK_RECORD\n"))
    start = t.rindex("  0\nBLOCK_RECORD\n", 0, name)
    end = t.index("  0\n", name)
    record = t[start:end]
    t = t[:start] + t[end:]
    at = t.index("  0\nENDTAB\n", start) + len("  0\nENDTAB\n")
    return t[:at] + record + t[at:]


def ac1006_missing_coordinates():
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    msp.add_line((2, 3), (4, 5))
    msp.add_point((0, 7))
    t = text(doc)
    t = replace(t, "AC1009", "AC1006")
    # The line's start without its y, the point without its x: 0 in R12
    # and older.
    entities = t.index("  2\nENTITIES\n")
    line = t.index(" 20\n3.0\n", entities)
    t = t[:line] + t[line + len(" 20\n3.0\n"):]
    point = t.index(" 10\n0.0\n 20\n7.0\n", entities)
    return t[:point] + t[point + len(" 10\n0.0\n"):]


def array_insert():
    doc, msp = base("R2000")
    cell = doc.blocks.new("CELL")
    cell.add_circle((0, 0), 1)
    msp.add_blockref("CELL", (0, 0)).grid(size=(2, 3), spacing=(4, 5))
    group = doc.blocks.new("GROUPED")
    group.add_blockref("CELL", (0, 0)).grid(size=(1, 4), spacing=(0, 3))
    msp.add_blockref("GROUPED", (50, 0))
    return text(doc)


def ellipse_ratios():
    doc, msp = base("R2000")
    # Written with ratios of their own, then given those of the case.
    msp.add_ellipse((0, 0), major_axis=(4, 0), ratio=0.51)
    msp.add_ellipse((10, 0), major_axis=(2, 1), ratio=0.52)
    msp.add_ellipse((20, 0), major_axis=(0, 3), ratio=0.53, start_param=0.5, end_param=2.5)
    msp.add_ellipse((30, 0), major_axis=(5, 0), ratio=0.54)
    oval = doc.blocks.new("OVAL")
    oval.add_ellipse((0, 0), major_axis=(1, 0), ratio=0.55)
    msp.add_blockref("OVAL", (40, 0))
    t = text(doc)
    for old, new in (("0.51", "1.000001"), ("0.52", "1.0095"), ("0.53", "2.0"),
                     ("0.54", "1e-07"), ("0.55", "2.0")):
        t = replace(t, f" 40\n{old}\n", f" 40\n{new}\n")
    return t


def no_eof():
    doc, msp = base("R2000")
    return replace(text(doc), "  0\nENDSEC\n  0\nEOF\n", "  0\nENDSEC\n")


def headless_block_records():
    doc, msp = base("R2000")
    blk = doc.blocks.new("MARK")
    blk.add_circle((0, 0), 1)
    msp.add_blockref("MARK", (20, 20))
    t = text(doc)
    start = t.index("  0\nTABLE\n  2\nBLOCK_RECORD\n")
    end = t.index("  0\nBLOCK_RECORD\n", start)
    return t[:start] + t[end:]


def lexical_forms():
    doc, msp = base("R2000")
    msp.add_circle((5, 6), 0.25, dxfattribs={"color": 1})
    msp.add_lwpolyline([(0, 0), (10, 0), (10, 10)])
    t = text(doc)
    entities = t.index("  2\nENTITIES\n")
    head, body = t[:entities], t[entities:]
    body = replace(body, " 40\n0.25\n", " 40\n+0.25\n")
    body = replace(body, " 62\n1\n", " 62\n1.0\n")
    body = replace(body, " 90\n3\n", " 90\n3.\n")
    body = replace(body, "  0\nLINE\n", "  0\nLINE  \n")
    return head + body


def cr_line_ends():
    doc, msp = base("R2000")
    msp.add_text("TEXT", dxfattribs={"height": 2.5})
    return text(doc).replace("\n", "\r")


def shape_style():
    doc, msp = base("R2000")
    doc.styles.add_shx("ltypeshp.shx")
    doc.linetypes.add("FENCE", pattern="A,.25,-.1,[132,ltypeshp.shx,x=-.1,s=.1],-.1,1",
                      description="fence", length=1.45)
    msp.add_line((0, 10), (10, 10), dxfattribs={"linetype": "FENCE"})
    return text(doc)


def layouts(version):
    doc, _ = base(version)
    doc.layouts.get("Layout1").add_line((1, 1), (5, 5))
    frame = doc.blocks.new("FRAME")
    frame.add_line((0, 0), (40, 0))
    sheet = doc.layouts.new("Sheet2")
    sheet.add_circle((3, 3), 2)
    sheet.add_text("SHEET 2").set_placement((1, 1))
    sheet.add_blockref("FRAME", (0, 0))
    viewport = sheet.add_viewport(center=(20, 15), size=(30, 20), view_center_point=(5, 2.5),
                                  view_height=10)
    viewport.new_extension_dict().add_xrecord("SETTINGS").extend([(1, "kept"), (70, 3)])
    doc.layouts.new("Sheet3")
    return text(doc)


def layouts_r2000():
    return layouts("R2000")


def layouts_r2018():
    return layouts("R2018")


def layouts_without_record_handles():
    t = layouts("R2000")
    start = t.index("  2\nBLOCK_RECORD\n")
    end = t.index("  0\nENDTAB\n", start)
    table = t[start:end].split("  0\nBLOCK_RECORD\n  5\n")
    table = table[:1] + [record[record.index("\n") + 1:] for record in table[1:]]
    return t[:start] + "  0\nBLOCK_RECORD\n".join(table) + t[end:]


# Group codes whose values are handles.
HANDLE_CODES = {5, 105, 1005} | set(range(320, 370)) | set(range(390, 400)) | {480, 481}


def layouts_lowercase_handles():
    lines = layouts("R2018").split("\n")
    for i in range(0, len(lines) - 1, 2):
        if int(lines[i]) in HANDLE_CODES:
            lines[i + 1] = lines[i + 1].lower()
    return "\n".join(lines)


def layouts_dangling_links():
    t = layouts("R2000")
    # Sheet3's block record and block go.
    name = t.index("AcDbBlockTableRecord\n  2\n*Paper_Space1\n")
    start = t.rindex("  0\nBLOCK_RECORD\n", 0, name)
    t = t[:start] + t[t.index("  0\n", name):]
    name = t.index("  2\n*Paper_Space1\n")
    start = t.rindex("  0\nBLOCK\n", 0, name)
    end = t.index("  0\n", t.index("  0\nENDBLK\n", name) + 4)
    t = t[:start] + t[end:]
    # Sheet2's layout names a block record that is not there, and paper
    # space's record a layout that is not there. The record's is the larger:
    # a reader takes the handles after the largest one a record names for
    # the objects it makes, and the layout's then names none of them.
    name = t.index("AcDbLayout\n  1\nSheet2\n")
    at = t.index("\n330\n", name) + len("\n330\n")
    t = t[:at] + "FFF0" + t[t.index("\n", at):]
    name = t.index("  2\n*Paper_Space\n340\n") + len("  2\n*Paper_Space\n340\n")
    return t[:name] + "FFFF" + t[t.index("\n", name):]


def self_insert():
    doc, msp = base("R2000")
    blk = doc.blocks.new("LOOP")
    blk.add_circle((0, 0), 1)
    blk.add_blockref("LOOP", (2, 0))
    msp.add_blockref("LOOP", (5, 5))
    return text(doc)


def mutual_insert():
    doc, msp = base("R2000")
    a = doc.blocks.new("A")
    a.add_line((0, 0), (1, 0))
    b = doc.blocks.new("B")
    b.add_circle((0, 0), 1)
    b.add_blockref("A", (0, 3))
    a.add_blockref("B", (3, 0))
    msp.add_blockref("A", (5, 5))
    return text(doc)


def mirrored_curves():
    # Points of the plane seen from below: x runs along the world's -x.
    doc, msp = base("R2000")
    below = {"extrusion": (0, 0, -1)}
    msp.add_lwpolyline([(10, 0, 0, 0, 0), (30, 0, 0, 0, 0.5), (30, 20), (10, 20)],
                       format="xyseb", close=True, dxfattribs=below)
    msp.add_circle((40, 10), 5, dxfattribs=below)
    msp.add_arc((40, 30), 5, 0, 90, dxfattribs=below)
    return text(doc)


def main():
    folder = sys.argv[1]
    for make in (r14_without_markers, r12_nameless, r2000_nameless, negative_radius,
                 loose_structure, ac1006_missing_coordinates, array_insert, ellipse_ratios,
                 no_eof, headless_block_records, lexical_forms, cr_line_ends, shape_style,
                 layouts_r2000, layouts_r2018, layouts_without_record_handles,
                 layouts_lowercase_handles, layouts_dangling_links, self_insert, mutual_insert,
                 mirrored_curves):
        with open(os.path.join(folder, make.__name__ + ".dxf"), "w", encoding="utf-8",
                  newline="\n") as f:
            f.write(make())


if __name__ == "__main__":
    main()
