"""Writes the small drawings of other programs whose content the host keeps
when it opens and saves them, one a case, made by ezdxf and, where other
writers put a group ezdxf does not write, edited as those writers leave it.

Usage: keep_make.py CASE VERSION FORMAT OUT
VERSION is the ezdxf version name (R12, R2000, R2007, R2018, ...); "R14"
is the R2000 drawing written as its AC1014 predecessor wrote it. FORMAT is
"text" or "bin". Prints the handles a test asks about, "NAME HANDLE" a
line.

  hatch_patterns    hatches with predefined patterns of every kind, each
                    with its pattern lines;
  xref_blocks       external references, attached, overlaid and resolved,
                    with their paths and descriptions, inserted; a layer
                    that depends on one ("SURVEY|KERB");
  heavy_polylines   2D polylines fitted by a spline (frame and fit
                    vertices), by curves (tangents and the vertices the
                    fit added), one with PLINEGEN and default widths, and a
                    3D polyline fitted by a spline;
  mtext_columns     MTEXT in three columns (R2018: an embedded object) and
                    one whose drawing direction is by style;
  hatch_associative a hatch linked to the polyline that bounds it, which
                    names the hatch among its reactors;
  dimstyle_arrows   a dimension style whose arrows are named blocks;
  minsert_no_rows   an array of block references with 71 0 (no rows);
  small_fields      the active viewport's snap, grid and aspect, a block with
                    attributes (flag 2), a line of true colour without an
                    ACI, a dimension whose block is missing;
  xdata_binary      a line whose extended data holds binary chunks of 127
                    bytes (from A0), 128 (from 00) and 1,000 (from 40), as
                    ezdxf writes them (one group each, however long); a
                    chunk's bytes count up from its first, wrapping at FF;
  shapes            a spline (control and fit points, both tangents), a ray,
                    a construction line, a multiline of three vertices, a
                    mesh of four vertices and a hatch of ANSI31 at scale
                    0.5 over the square 0,0 10,10, for copies to move,
                    turn and scale;
  foreign_copy      what a copy must bring, at survey coordinates (about
                    5000,3000): the layer KERB with a description and a
                    transparency (extended data of AcAecLayerStandard and
                    AcCmTransparency); a LINE on it whose extended data of
                    SURVEY holds a plain point (1010), a world position
                    (1011), a displacement (1012), a direction (1013), a
                    distance (1041) and a scale factor (1042), and whose
                    extension dictionary holds the record NOTE with extended
                    data of its own (SURVEY_NOTE) and the record LINK, whose
                    data holds a 1001 with a 330 and a 340 after it naming
                    the LINE and the CIRCLE; a CIRCLE and a SOLID hatch
                    bounded by it (one arc edge of a full turn); three LINEs
                    of a triangle and a hatch of ANSI31 bounded by them
                    (three line edges), both hatches associative, named back
                    by their boundaries; a linear, a radial and an angular
                    dimension of the style SURVEY_DIM with their pictures;
  xrecord_codes     records under the dictionary "SURVEY_DATA": "APPS",
                    whose data holds a 1001 followed by groups of other
                    codes (a 310 chunk of 300 bytes from 00, braces, a
                    subclass marker of its own and a point after it), and
                    "TAIL", whose data ends in a 1001 and a 1000, which is
                    read as its extended data.
  dimension_styles  dimensions of every kind (aligned, which the host draws,
                    rotated, radius, diameter, angular by two lines and by
                    three points, ordinate), each drawn in four styles:
                    SCALED (a measurement scale of 1000, no decimals,
                    architectural ticks),
                    SUFFIXED ("<> m"), ROUNDED (to 0.5, one decimal) and
                    COMMA (a decimal comma), with their pictures;
  kept_xdata        an entity of each type the host keeps as read but moves
                    (a spline, a ray, a construction line, a multiline, a
                    mesh, an image, a PDF underlay, a multileader, and
                    radius, diameter, ordinate and three-point angular
                    dimensions), each with extended data of an application
                    of its own ("K_" and its type) holding a plain point
                    (1010), a world position (1011), a displacement (1012),
                    a direction (1013), a distance (1041) and a scale
                    factor (1042) near it;
  dimension_rings   dimensions whose pictures draw them again: a radius
                    dimension and an aligned one (the kind the host draws),
                    each of whose pictures holds a dimension drawn by that
                    same picture; and two rotated dimensions whose pictures
                    each hold a dimension drawn by the other's;
  title_fields      a title block as other programs draw one, at survey
                    coordinates (about 5000,3000): the block TITLE, whose
                    record has extended data of TITLE_APP and an extension
                    dictionary with the record TITLE_DATA (itself with
                    extended data of NOTE_APP) and a draw-order table, and
                    whose BLOCK has extended data of BLOCK_APP, inserted
                    with the attributes DATE, SHEET and AREA, each holding
                    a field (its extension dictionary's ACAD_FIELD holds
                    the FIELD "TEXT", which owns the field it shows: a
                    date, a file name, and the area of the parcel, a field
                    naming the parcel by a 331); the parcel, a 2D polyline
                    whose second vertex has an extension dictionary with
                    the record VERTEX_NOTE (extended data of NOTE_APP).
"""
import math
import sys

import ezdxf
from ezdxf.lldxf.tagwriter import BinaryTagWriter

from foreign_make import replace, text

# The handles of the entities a test asks for, and the values it checks, by name.
named = {}


def new(version):
    doc = ezdxf.new("R2000" if version == "R14" else version)
    return doc, doc.modelspace()


def hatch_patterns(version):
    doc, msp = new(version)
    names = ["GRASS", "SWAMP", "AR-CONC", "AR-SAND", "HONEY", "BRICK", "CROSS", "DASH", "HEX",
             "STARS", "TRIANG", "ZIGZAG", "ANSI33", "ANSI34", "ISO02W100", "ACAD_ISO10W100",
             "AR-B816C", "ANSI31", "ANSI32", "ANSI37", "EARTH", "GRAVEL"]
    for i, name in enumerate(names):
        x = 20.0 * i
        h = msp.add_hatch(color=i % 7 + 1)
        h.set_pattern_fill(name, scale=0.5, angle=15 * (i % 3))
        h.paths.add_polyline_path([(x, 0), (x + 10, 0), (x + 10, 10), (x, 10)], is_closed=True)
        named[name] = h.dxf.handle
    return doc


def xref_blocks(version):
    doc, msp = new(version)
    attached = ezdxf.const.BLK_XREF | ezdxf.const.BLK_EXTERNAL
    for name, path, flags in (
            ("SURVEY", "survey_base.dxf", attached),
            ("CADASTRE", "..\\maps\\cadastre.dxf", attached | ezdxf.const.BLK_XREF_OVERLAY),
            ("ROADS", "roads.dxf", attached | ezdxf.const.BLK_RESOLVED)):
        doc.add_xref_def(path, name, flags=flags)
        doc.blocks.get(name).block.dxf.description = f"base map {name.lower()}"
        named[name] = msp.add_blockref(name, (0, 0)).dxf.handle
    kerb = doc.layers.new("KERB_TEMP", dxfattribs={"color": 3})
    kerb.dxf.name = "SURVEY|KERB"
    kerb.dxf.flags = 48
    doc.layers.add("SURVEY|FENCE", color=4).dxf.flags = 16
    return doc


def bspline(frame, count):
    """Points of the uniform cubic B-spline of the frame, clamped at its ends
    (the curve a spline fit of the frame shows)."""
    n = len(frame) - 1
    knots = [0] * 4 + list(range(1, n - 2)) + [n - 2] * 4

    def basis(i, k, t):
        if k == 0:
            last = t == knots[-1] and knots[i] < knots[i + 1] == knots[-1]
            return 1.0 if knots[i] <= t < knots[i + 1] or last else 0.0
        out = 0.0
        if knots[i + k] != knots[i]:
            out += (t - knots[i]) / (knots[i + k] - knots[i]) * basis(i, k - 1, t)
        if knots[i + k + 1] != knots[i + 1]:
            out += (knots[i + k + 1] - t) / (knots[i + k + 1] - knots[i + 1]) * basis(
                i + 1, k - 1, t)
        return out

    points = []
    for j in range(count):
        t = (n - 2) * j / (count - 1)
        w = [basis(i, 3, t) for i in range(n + 1)]
        points.append(tuple(sum(w[i] * p[d] for i, p in enumerate(frame))
                            for d in range(len(frame[0]))))
    return points


def heavy_polylines(version):
    doc, msp = new(version)
    frame = [(0, 0), (30, 40), (70, -20), (100, 20)]
    fit = bspline(frame, 20)
    spline = msp.add_polyline2d(frame + fit, dxfattribs={"flags": 4, "smooth_type": 6})
    for i, v in enumerate(spline.vertices):
        v.dxf.flags = 16 if i < len(frame) else 8
    named["spline"] = spline.dxf.handle
    named["spline_length"] = repr(sum(math.dist(a, b) for a, b in zip(fit, fit[1:])))

    curve = msp.add_polyline2d([(0, 50), (10, 60), (20, 50), (30, 60), (40, 50)],
                               dxfattribs={"flags": 2})
    for i, v in enumerate(curve.vertices):
        v.dxf.flags = 2 if i % 2 == 0 else 1
        v.dxf.bulge = 0.25 if i < 4 else 0.0
        if i % 2 == 0:
            v.dxf.tangent = 45.0
    named["curve"] = curve.dxf.handle

    wide = msp.add_polyline2d([(0, 80), (20, 80), (20, 90)],
                              dxfattribs={"flags": 128, "default_start_width": 0.5,
                                          "default_end_width": 0.8, "linetype": "DASHED"})
    named["wide"] = wide.dxf.handle

    frame3 = [(0, 0, 0), (30, 40, 5), (70, -20, 10), (100, 20, 5)]
    spline3 = msp.add_polyline3d(frame3 + bspline(frame3, 12),
                                 dxfattribs={"flags": 8 | 4, "smooth_type": 5})
    for i, v in enumerate(spline3.vertices):
        v.dxf.flags = 32 | (16 if i < len(frame3) else 8)
    named["spline3d"] = spline3.dxf.handle
    if "DASHED" not in doc.linetypes:
        doc.linetypes.add("DASHED", [0.75, 0.5, -0.25])
    return doc


def mtext_columns(version):
    doc, msp = new(version)
    if version >= "R2018":
        m = msp.add_mtext_static_columns(["first column", "second column", "third column"],
                                         width=10, gutter_width=2, height=20)
        named["columns"] = m.dxf.handle
    m = msp.add_mtext("by style", dxfattribs={"flow_direction": 5, "line_spacing_factor": 1.5})
    named["by_style"] = m.dxf.handle
    return doc


def hatch_associative(version):
    doc, msp = new(version)
    points = [(0, 0), (10, 0), (10, 10), (0, 10)]
    boundary = msp.add_lwpolyline(points, close=True)
    h = msp.add_hatch(color=1)
    h.set_pattern_fill("ANSI31", scale=0.5)
    h.dxf.associative = 1
    path = h.paths.add_polyline_path(points, is_closed=True)
    path.source_boundary_objects = [boundary.dxf.handle]
    boundary.append_reactor_handle(h.dxf.handle)
    named["hatch"] = h.dxf.handle
    named["boundary"] = boundary.dxf.handle
    return doc


def dimstyle_arrows(version):
    doc, msp = new(version)
    style = doc.dimstyles.new("SURVEY")
    style.dxf.dimblk = "ARCHTICK"
    style.dxf.dimblk1 = "DOT"
    style.dxf.dimblk2 = "OBLIQUE"
    style.dxf.dimsah = 1
    style.dxf.dimasz = 1.5
    named["style"] = style.dxf.handle
    return doc


def minsert_no_rows(version):
    doc, msp = new(version)
    tree = doc.blocks.new("TREE")
    tree.add_circle((0, 0), 1)
    ref = msp.add_blockref("TREE", (5, 5))
    ref.grid(size=(1, 3), spacing=(6, 6))  # one row, three columns
    named["array"] = ref.dxf.handle
    return doc


def small_fields(version):
    doc, msp = new(version)
    active = doc.viewports.get("*Active")[0]
    active.dxf.snap_spacing = (0.5, 0.5)
    active.dxf.grid_spacing = (0.5, 0.5)
    active.dxf.aspect_ratio = 1.34
    active.dxf.snap_base = (1.0, 2.0)
    active.dxf.snap_rotation = 15.0
    mark = doc.blocks.new("MARK")
    mark.block.dxf.flags = ezdxf.const.BLK_NON_CONSTANT_ATTRIBUTES
    mark.add_circle((0, 0), 1)
    mark.add_attdef("NO", (0, -2))
    msp.add_blockref("MARK", (5, 5)).add_attrib("NO", "17", (5, 3))
    if version != "R12":
        line = msp.add_line((0, 0), (10, 0))
        line.rgb = (10, 120, 200)
        named["true_colour"] = line.dxf.handle
    dim = msp.add_aligned_dim(p1=(0, 0), p2=(10, 0), distance=2)
    dim.render()
    dim.dimension.dxf.dimtype = 1 | 32  # aligned, which the host draws
    named["dimension"] = dim.dimension.dxf.handle
    named["dimension_block"] = dim.dimension.dxf.geometry
    # A rotated dimension, which the host keeps as read.
    dim = msp.add_linear_dim(base=(0, 8), p1=(0, 5), p2=(10, 5))
    dim.render()
    named["linear"] = dim.dimension.dxf.handle
    named["linear_block"] = dim.dimension.dxf.geometry
    return doc


def chunk(size, first=0):
    """Binary data of the size: the bytes first, first + 1 ..., wrapping at 256."""
    return bytes((first + i) % 256 for i in range(size))


def xdata_binary(version):
    doc, msp = new(version)
    doc.appids.add("SURVEY")
    line = msp.add_line((0, 0), (10, 0))
    line.set_xdata("SURVEY", [(1000, "scan"), (1004, chunk(127, 0xA0)), (1004, chunk(128)),
                              (1070, 3), (1004, chunk(1000, 0x40))])
    named["line"] = line.dxf.handle
    return doc


def shapes(version):
    doc, msp = new(version)
    spline = msp.add_open_spline([(0, 0), (10, 10), (20, 0), (30, 10)])
    spline.fit_points = [(0, 0), (15, 5), (30, 10)]
    spline.dxf.start_tangent = (1, 0, 0)
    spline.dxf.end_tangent = (0, 1, 0)
    msp.add_ray((1, 2), (1, 0))
    msp.add_xline((3, 4), (0, 1))
    msp.add_mline([(0, 0), (10, 0), (10, 10)])
    mesh = msp.add_mesh()
    with mesh.edit_data() as data:
        data.vertices = [(0, 0, 0), (5, 0, 0), (0, 5, 0), (0, 0, 5)]
        data.faces = [(0, 1, 2), (0, 1, 3)]
    hatch = msp.add_hatch(color=2)
    hatch.set_pattern_fill("ANSI31", scale=0.5)
    hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
    return doc


def xrecord_codes(version):
    doc, msp = new(version)
    doc.appids.add("SURVEY")
    line = msp.add_line((0, 0), (10, 0))
    data = doc.rootdict.add_new_dict("SURVEY_DATA")
    apps = data.add_xrecord("APPS")
    apps.reset([(1, "station"), (1001, "SURVEY"), (1000, "kerb"), (1070, 5), (40, 1.25),
                (70, 3), (1004, chunk(40)), (310, chunk(300)), (102, "{SURVEY"),
                (330, line.dxf.handle), (102, "}"), (100, "SurveyData"), (10, (1, 2, 3)),
                (300, "after"), (90, 7)])
    tail = data.add_xrecord("TAIL")
    tail.reset([(1, "station"), (40, 2.5), (1001, "SURVEY"), (1000, "kerb")])
    named["APPS"] = apps.dxf.handle
    named["TAIL"] = tail.dxf.handle
    return doc


def foreign_copy(version):
    doc, msp = new(version)
    x, y = 5000.0, 3000.0
    for app in ("SURVEY", "SURVEY_NOTE"):
        doc.appids.add(app)
    kerb = doc.layers.add("KERB", color=3)
    kerb.description = "kerb stones, surveyed 2019"
    kerb.transparency = 0.4
    line = msp.add_line((x, y), (x + 10, y), dxfattribs={"layer": "KERB"})
    line.set_xdata("SURVEY", [(1000, "kerb"), (1010, (x + 3, y + 4, 0)), (1011, (x + 5, y, 0)),
                              (1012, (1, 2, 0)), (1013, (0, 1, 0)), (1041, 2.5), (1042, 1.5)])
    circle = msp.add_circle((x + 20, y), 3, dxfattribs={"layer": "KERB"})
    xdict = line.new_extension_dict()
    note = xdict.add_xrecord("NOTE")
    note.reset([(1, "checked")])
    note.set_xdata("SURVEY_NOTE", [(1000, "by"), (1070, 2)])
    link = xdict.add_xrecord("LINK")
    link.reset([(1, "link"), (1001, "SURVEY"), (1000, "to"), (330, line.dxf.handle),
                (340, circle.dxf.handle), (90, 7)])
    named["line"] = line.dxf.handle

    solid = msp.add_hatch(color=3, dxfattribs={"layer": "KERB"})
    solid.dxf.associative = 1
    edges = solid.paths.add_edge_path()
    edges.add_arc((x + 20, y), 3, 0, 360)
    edges.source_boundary_objects = [circle.dxf.handle]
    circle.append_reactor_handle(solid.dxf.handle)

    corners = [(x + 30, y), (x + 40, y), (x + 30, y + 10)]
    sides = [msp.add_line(a, b, dxfattribs={"layer": "KERB"})
             for a, b in zip(corners, corners[1:] + corners[:1])]
    pattern = msp.add_hatch(color=1, dxfattribs={"layer": "KERB"})
    pattern.set_pattern_fill("ANSI31", scale=0.5)
    pattern.dxf.associative = 1
    edges = pattern.paths.add_edge_path()
    for a, b in zip(corners, corners[1:] + corners[:1]):
        edges.add_line(a, b)
    edges.source_boundary_objects = [side.dxf.handle for side in sides]
    for side in sides:
        side.append_reactor_handle(pattern.dxf.handle)

    doc.dimstyles.new("SURVEY_DIM", dxfattribs={"dimtxt": 1.0, "dimasz": 0.5, "dimexe": 0.5,
                                                "dimexo": 0.25})
    msp.add_linear_dim(base=(x, y - 5), p1=(x, y), p2=(x + 10, y),
                       dimstyle="SURVEY_DIM").render()
    msp.add_radius_dim(center=(x + 20, y), radius=3, angle=45, dimstyle="SURVEY_DIM").render()
    msp.add_angular_dim_3p(base=(x + 56, y + 6), center=(x + 50, y), p1=(x + 58, y),
                           p2=(x + 50, y + 8), dimstyle="SURVEY_DIM").render()
    return doc


def field(handle, owner, code, expression, value, children=(), reads=None, reactor=None):
    """A FIELD object as CAD programs write one: its evaluator and
    expression, the fields it owns (360), the object it reads (331) and its
    value as last shown."""
    lines = ["  0", "FIELD", "  5", handle]
    if reactor:
        lines += ["102", "{ACAD_REACTORS", "330", reactor, "102", "}"]
    lines += ["330", owner, "100", "AcDbField", "  1", code, "  2", expression,
              " 90", str(len(children))]
    for c in children:
        lines += ["360", c]
    lines += [" 97", "1" if reads else "0"]
    if reads:
        lines += ["331", reads]
    lines += [" 91", "63", " 92", "0", " 94", "59", " 95", "2", " 96", "0", "300", "",
              " 93", "1", "  6", "ACFD_FIELD_VALUE", " 90", "4", "  1", value, "301", value,
              " 98", str(len(value))]
    return "\n".join(lines) + "\n"


# The FIELD objects of title_fields, written where ezdxf wrote records in
# their place: handle: its text.
fields = {}


def title_block(doc, msp, x, y, reads=None):
    """The block TITLE (its record with extended data of TITLE_APP and an
    extension dictionary with the record TITLE_DATA and a draw-order table,
    its BLOCK with extended data of BLOCK_APP) inserted at x, y with
    the attributes DATE, SHEET and AREA, each holding a field; the area's
    reads the object of the handle reads. The reference."""
    for app in ("TITLE_APP", "NOTE_APP"):
        if app not in doc.appids:
            doc.appids.add(app)
    title = doc.blocks.new("TITLE")
    border = title.add_lwpolyline([(0, 0), (60, 0), (60, 20), (0, 20)], close=True)
    tags = (("DATE", "2024-05-01"), ("SHEET", "site.dxf"), ("AREA", "400.00"))
    for i, (tag, _) in enumerate(tags):
        title.add_attdef(tag, (2, 15 - 6 * i), dxfattribs={"height": 2.5})
    # Extended data of the block's BLOCK, of an application of its own.
    if "BLOCK_APP" not in doc.appids:
        doc.appids.add("BLOCK_APP")
    title.block.set_xdata("BLOCK_APP", [(1000, "title")])
    record = title.block_record
    record.set_xdata("TITLE_APP", [(1000, "adjustable"), (1070, 1)])
    data = record.new_extension_dict().add_xrecord("TITLE_DATA")
    data.reset([(1, "frame"), (70, 2)])
    data.set_xdata("NOTE_APP", [(1000, "frame data")])
    # The border drawn over the rest, by the block's draw-order table in the
    # same dictionary.
    title.set_redraw_order({border.dxf.handle: "FFFF"})
    named["title_record"] = record.dxf.handle

    ref = msp.add_blockref("TITLE", (x, y))
    named["title"] = ref.dxf.handle
    shown = {"DATE": ("AcVar", '%<\\AcVar Date \\f "yyyy-MM-dd">%', None),
             "SHEET": ("AcVar", "%<\\AcVar Filename>%", None),
             "AREA": ("AcObjProp", "%<\\AcObjProp Object(%<\\_ObjId 1>%).Area>%", reads)}
    for i, (tag, value) in enumerate(tags):
        att = ref.add_attrib(tag, value, (x + 2, y + 15 - 6 * i))
        at_field = att.new_extension_dict().dictionary.add_new_dict("ACAD_FIELD", hard_owned=True)
        text = at_field.add_xrecord("TEXT")
        inner = doc.objects.add_xrecord(owner=text.dxf.handle)
        code, expression, reads = shown[tag]
        fields[text.dxf.handle] = field(text.dxf.handle, at_field.dxf.handle, "_text",
                                        "%<\\_FldIdx 0>%", value, [inner.dxf.handle],
                                        reactor=at_field.dxf.handle)
        fields[inner.dxf.handle] = field(inner.dxf.handle, text.dxf.handle, code, expression,
                                         value, reads=reads)
        named["attrib_" + tag] = att.dxf.handle
        named["field_" + tag] = text.dxf.handle
    return ref


def with_fields(t):
    """The text of a drawing with title_block's fields written in the
    places of the records ezdxf wrote for them."""
    for handle, body in fields.items():
        start = t.index(f"  0\nXRECORD\n  5\n{handle}\n")
        end = t.index("  0\n", start + 4)
        t = t[:start] + body + t[end:]
    return t


def title_fields(version):
    doc, msp = new(version)
    x, y = 5000.0, 3000.0
    parcel = msp.add_polyline2d([(x, y - 40), (x + 20, y - 40), (x + 20, y - 20), (x, y - 20)],
                                close=True)
    vertex = parcel.vertices[1]
    note = vertex.new_extension_dict().add_xrecord("VERTEX_NOTE")
    note.reset([(1, "corner stone")])
    note.set_xdata("NOTE_APP", [(1000, "set 2019")])
    named["parcel"] = parcel.dxf.handle
    named["vertex"] = vertex.dxf.handle
    title_block(doc, msp, x, y, parcel.dxf.handle)
    return doc


def dimension_styles(version):
    doc, msp = new(version)
    styles = {"SCALED": {"dimlfac": 1000.0, "dimdec": 0, "dimblk": "ARCHTICK"},
              "SUFFIXED": {"dimpost": "<> m", "dimdec": 2},
              "ROUNDED": {"dimrnd": 0.5, "dimdec": 1},
              "COMMA": {"dimdsep": ord(","), "dimdec": 2}}
    for name, values in styles.items():
        doc.dimstyles.new(name, dxfattribs=dict(values, dimtxt=0.5, dimasz=0.25, dimexe=0.25,
                                                dimexo=0.125, dimgap=0.125, dimzin=0,
                                                dimdsep=values.get("dimdsep", ord(".")),
                                                dimadec=1))
    for row, style in enumerate(styles):
        x, y = 0.0, 40.0 * row
        aligned = msp.add_aligned_dim(p1=(x, y), p2=(x + 13.32, y), distance=2, dimstyle=style)
        aligned.render()
        aligned.dimension.dxf.dimtype = 1 | 32  # the aligned kind, which the host draws
        msp.add_linear_dim(base=(x + 20, y + 3), p1=(x + 20, y), p2=(x + 33.32, y),
                           angle=0, dimstyle=style).render()
        msp.add_radius_dim(center=(x + 45, y), radius=3.33, angle=45, dimstyle=style).render()
        msp.add_diameter_dim(center=(x + 55, y), radius=3.33, angle=45, dimstyle=style).render()
        msp.add_angular_dim_2l(base=(x + 68, y + 6), line1=((x + 65, y), (x + 75, y)),
                               line2=((x + 65, y), (x + 70, y + 8)), dimstyle=style).render()
        msp.add_angular_dim_3p(base=(x + 86, y + 6), center=(x + 80, y), p1=(x + 88, y),
                               p2=(x + 80, y + 8), dimstyle=style).render()
        msp.add_ordinate_x_dim(feature_location=(x + 103.32, y + 2), offset=(2, 5),
                               origin=(x + 90, y), dimstyle=style).render()
    return doc


def kept_xdata(version):
    from ezdxf.math import Vec2
    from ezdxf.render import mleader
    doc, msp = new(version)
    shapes = []
    spline = msp.add_open_spline([(0, 0), (10, 10), (20, 0), (30, 10)])
    shapes.append(("SPLINE", spline, (0, 0)))
    shapes.append(("RAY", msp.add_ray((40, 2), (1, 0)), (40, 2)))
    shapes.append(("XLINE", msp.add_xline((50, 4), (0, 1)), (50, 4)))
    shapes.append(("MLINE", msp.add_mline([(60, 0), (70, 0), (70, 10)]), (60, 0)))
    mesh = msp.add_mesh()
    with mesh.edit_data() as data:
        data.vertices = [(80, 0, 0), (85, 0, 0), (80, 5, 0), (80, 0, 5)]
        data.faces = [(0, 1, 2), (0, 1, 3)]
    shapes.append(("MESH", mesh, (80, 0)))
    picture = doc.add_image_def("site.png", size_in_pixel=(640, 480))
    shapes.append(("IMAGE", msp.add_image(picture, insert=(0, 20), size_in_units=(6.4, 4.8)),
                   (0, 20)))
    sheet = doc.add_underlay_def("site.pdf", "pdf", "1")
    shapes.append(("PDFUNDERLAY", msp.add_underlay(sheet, insert=(20, 20), scale=(2, 2, 2),
                                                   rotation=30), (20, 20)))
    note = msp.add_multileader_mtext("Standard")
    note.set_content("kerb", alignment=mleader.TextAlignment.left)
    note.add_leader_line(mleader.ConnectionSide.left, [Vec2(35, 15)])
    note.build(insert=Vec2(40, 20))
    shapes.append(("MULTILEADER", note.multileader, (40, 20)))
    for kind, dim, at in (
            ("radius", msp.add_radius_dim(center=(60, 20), radius=3, angle=45), (60, 20)),
            ("diameter", msp.add_diameter_dim(center=(70, 20), radius=3, angle=45), (70, 20)),
            ("ordinate", msp.add_ordinate_x_dim(feature_location=(85, 22), offset=(2, 5),
                                                origin=(80, 20)), (80, 20)),
            ("angular3p", msp.add_angular_dim_3p(base=(96, 26), center=(90, 20), p1=(98, 20),
                                                 p2=(90, 28)), (90, 20))):
        dim.render()
        shapes.append(("DIMENSION_" + kind.upper(), dim.dimension, at))
    for kind, entity, (x, y) in shapes:
        app = "K_" + kind
        doc.appids.add(app)
        entity.set_xdata(app, [(1000, kind.lower()), (1010, (x + 1, y + 2, 0)),
                               (1011, (x + 3, y + 4, 0)), (1012, (1, 2, 0)), (1013, (0, 1, 0)),
                               (1041, 2.5), (1042, 1.5)])
    return doc


def dimension_rings(version):
    doc, msp = new(version)
    radius = msp.add_radius_dim(center=(0, 0), radius=3, angle=45)
    radius.render()
    aligned = msp.add_aligned_dim(p1=(10, 0), p2=(20, 0), distance=2)
    aligned.render()
    aligned.dimension.dxf.dimtype = 1 | 32  # the aligned kind, which the host draws
    first = msp.add_linear_dim(base=(0, 13), p1=(0, 10), p2=(10, 10))
    first.render()
    second = msp.add_linear_dim(base=(20, 13), p1=(20, 10), p2=(30, 10))
    second.render()
    # The dimensions inside the pictures, each drawn by a picture (not
    # rendered: rendering would give each a picture of its own).
    for holder, drawn_by in ((radius, radius), (aligned, aligned), (first, second),
                             (second, first)):
        block = doc.blocks.get(holder.dimension.dxf.geometry)
        if holder is radius:
            inner = block.add_radius_dim(center=(0, 0), radius=3, angle=45)
        elif holder is aligned:
            inner = block.add_aligned_dim(p1=(10, 0), p2=(20, 0), distance=2)
            inner.dimension.dxf.dimtype = 1 | 32
        else:
            base, p1, p2 = ((20, 13), (20, 10), (30, 10)) if holder is first else \
                ((0, 13), (0, 10), (10, 10))
            inner = block.add_linear_dim(base=base, p1=p1, p2=p2)
        inner.dimension.dxf.geometry = drawn_by.dimension.dxf.geometry
        named["inside_" + block.name] = inner.dimension.dxf.handle
    return doc

CASES = {f.__name__: f for f in (hatch_patterns, xref_blocks, heavy_polylines, mtext_columns,
                                   hatch_associative, dimstyle_arrows, minsert_no_rows,
                                   small_fields, shapes, xdata_binary, xrecord_codes,
                                   foreign_copy, title_fields, dimension_styles, kept_xdata,
                                   dimension_rings)}


def edited(case, version, t):
    """The text of the drawing as other writers leave it, where ezdxf does
    not write it so."""
    if case == "minsert_no_rows":
        # No rows: 71 0 after the columns (ezdxf leaves out the 71 of one row).
        start = t.index(f"  0\nINSERT\n  5\n{named['array']}\n")
        end = t.index("  0\n", start + 4)
        body = t[start:end]
        columns = body.index(" 70\n")
        columns = body.index("\n", columns + 4) + 1
        body = body[:columns] + " 71\n0\n" + body[columns:].replace(" 71\n1\n", "")
        t = t[:start] + body + t[end:]
    if case == "small_fields":
        # The dimensions name blocks the file does not hold.
        for name in (named["dimension_block"], named["linear_block"]):
            start = t.index(f"  2\n{name}\n", t.index("  2\nBLOCKS\n"))
            block = t.rindex("  0\nBLOCK\n", 0, start)
            end = t.index("  0\nENDBLK\n", start)
            end = t.index("  0\n", end + 4)
            t = t[:block] + t[end:]
            if version != "R12":
                record = t.index(f"  2\n{name}\n", t.index("  2\nBLOCK_RECORD\n"))
                start = t.rindex("  0\nBLOCK_RECORD\n", 0, record)
                t = t[:start] + t[t.index("  0\n", record):]
    t = with_fields(t)
    if case == "dimension_styles":
        # The suffix of a style, which ezdxf draws but does not write.
        t = replace(t, "  2\nSUFFIXED\n 70\n0\n", "  2\nSUFFIXED\n 70\n0\n  3\n<> m\n")
    if version == "R14":
        t = replace(t, "AC1015", "AC1014")
        if case == "dimstyle_arrows":
            # R14 names the arrow blocks (5, 6, 7) where later versions
            # point at their block records (342, 343, 344).
            at = t.index(f"105\n{named['style']}\n")
            end = t.index("  0\n", at)
            body = t[at:end]
            for code, name in ((342, "ARCHTICK"), (343, "DOT"), (344, "OBLIQUE")):
                start = body.index(f"{code}\n")
                line_end = body.index("\n", start + 4)
                body = body[:start] + f"  {code - 337}\n{name}" + body[line_end:]
            t = t[:at] + body + t[end:]
    return t


def write(case, out, version="R2018", fmt="text"):
    """The case's drawing written to out."""
    doc = CASES[case](version)
    t = edited(case, version, text(doc))
    if fmt == "bin":
        # The same groups in binary form, edits included.
        acad = doc.dxfversion if version != "R14" else "AC1014"
        with open(out, "wb") as f:
            writer = BinaryTagWriter(f, dxfversion=acad,
                                     encoding="utf8" if acad >= "AC1021" else "cp1252")
            writer.write_signature()
            writer.write_str(t.rstrip("\n"))
    else:
        with open(out, "w", encoding="utf-8", newline="\n") as f:
            f.write(t)


def main():
    case, version, fmt, out = sys.argv[1:5]
    write(case, out, version, fmt)
    for name, handle in named.items():
        print(name, handle)


if __name__ == "__main__":
    main()
