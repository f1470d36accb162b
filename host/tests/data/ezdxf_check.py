"""Reads a drawing with ezdxf, audits it and prints what it found.

Usage: ezdxf_check.py DRAWING [xdata:HANDLE:APP | xrecord:HANDLE | dict:HANDLE | types |
                               texts | links | links:BLOCK | hatches | hatches:BLOCK |
                               places | layers | dimtexts | extended | apps]...
Prints "errors N fixes M" (with one line per finding), then for each request
the groups ezdxf read, one "code value" line each; for "links", one line for
each entity of model space (of the block, for "links:BLOCK") that names
other objects, saying what it names (not by handle: the objects of a copy
have handles of their own); for "hatches" (and "hatches:BLOCK"), one line
for each hatch and each entity that names a hatch among its reactors: where
it is, whether the hatch is associative, and what each names, with "back"
when that names it in turn; for "places", "NAME: numbers" lines of where
each spline, ray, construction line, multiline, mesh, hatch (its vertices or
its edges, and its pattern), multileader (its base point, text location
and leader points) and dimension (its points, angle and leader length, and
its picture's first line) of model space lies, and the points
and distances of every entity's extended data (1010 to 1042); for
"dimtexts", one line for each dimension of model space, in order: its kind,
its style, and the texts its picture shows, their heights and its arrowheads
other than the closed filled one; for "extended", "APP CODE: numbers" lines
of the extended data's points and distances of each entity of model space;
for "apps", the registered applications.
"""
import re
import sys

import ezdxf
from ezdxf.entities.boundary_paths import EdgeType


def value(v):
    if isinstance(v, float):
        return repr(v)
    if isinstance(v, (bytes, bytearray)):
        return v.hex().upper()
    if hasattr(v, "x") and hasattr(v, "y") and hasattr(v, "z"):
        return ",".join(repr(float(c)) for c in (v.x, v.y, v.z))
    if isinstance(v, tuple):
        return ",".join(repr(float(c)) for c in v)
    return str(v)


def what(doc, handle):
    """The object of a handle as "TYPE" and what tells it apart."""
    obj = doc.entitydb.get(handle) if handle and handle != "0" else None
    if obj is None:
        return "none"
    if obj.dxftype() == "LINE":
        return "LINE " + value(obj.dxf.start)
    if obj.dxftype() == "IMAGEDEF":
        return "IMAGEDEF " + obj.dxf.filename
    return obj.dxftype()


def links(doc, block):
    for e in doc.blocks.get(block) if block else doc.modelspace():
        line = []
        if e.dxftype() in ("IMAGE", "WIPEOUT"):
            line.append("at " + value(e.dxf.insert))
        if e.dxftype() == "IMAGE":
            definition = doc.entitydb.get(e.dxf.image_def_handle)
            reactor = doc.entitydb.get(e.dxf.image_def_reactor_handle)
            line.append("def " + what(doc, e.dxf.image_def_handle))
            line.append("reactor " + what(doc, e.dxf.image_def_reactor_handle))
            if reactor is not None:
                line.append("owned" if reactor.dxf.owner == e.dxf.handle else "not owned")
                line.append("back" if reactor.dxf.image_handle == e.dxf.handle else "not back")
            if definition is not None and reactor is not None:
                listed = reactor.dxf.handle in definition.get_reactors()
                line.append("listed" if listed else "not listed")
        if e.xdata:
            for app in e.xdata.data:
                for tag in e.get_xdata(app):
                    if tag.code == 1005:
                        line.append(f"{app} 1005 {what(doc, tag.value)}")
        if e.has_extension_dict:
            for key, obj in e.get_extension_dict().items():
                tags = []
                for tag in getattr(obj, "tags", []):
                    if tag.code in (330, 340, 350, 360, 1005):
                        tags.append(f"{tag.code} {what(doc, tag.value)}")
                    else:
                        tags.append(f"{tag.code} {value(tag.value)}")
                line.append(f"xdict {key} {obj.dxftype()} " + " ".join(tags))
        if line:
            print(e.dxftype() + " " + "; ".join(line))


def first_point(e):
    """Where an entity of the hatch checks starts: its first vertex."""
    if e.dxftype() == "HATCH":
        if e.paths and hasattr(e.paths[0], "vertices"):
            return value(tuple(e.paths[0].vertices[0])[:2])
        return "nowhere"
    if e.dxftype() == "LWPOLYLINE":
        return value(tuple(e.get_points("xy")[0]))
    return "nowhere"


def hatches(doc, block):
    for e in doc.blocks.get(block) if block else doc.modelspace():
        here = f"{e.dxftype()} at {first_point(e)}"
        if e.dxftype() == "HATCH":
            line = [f"{here} associative {e.dxf.associative}"]
            for path in e.paths:
                for h in path.source_boundary_objects:
                    target = doc.entitydb.get(h)
                    if target is None:
                        line.append("names none")
                        continue
                    back = e.dxf.handle in (target.get_reactors() or [])
                    line.append(f"names {target.dxftype()} at {first_point(target)}"
                                + (" back" if back else " not back"))
            print("; ".join(line))
        for h in e.get_reactors() or []:
            target = doc.entitydb.get(h)
            if target is None:
                print(f"{here} reactor none")
            elif target.dxftype() == "HATCH":
                back = any(e.dxf.handle in p.source_boundary_objects for p in target.paths)
                print(f"{here} reactor HATCH at {first_point(target)}"
                      + (" back" if back else " not back"))


def numbers(*values):
    out = []
    for v in values:
        if hasattr(v, "__iter__"):
            out += [repr(float(c)) for c in v]
        else:
            out.append(repr(float(v)))
    return " ".join(out)


DIMENSION_KINDS = {0: "linear", 1: "aligned", 2: "angular", 3: "diameter", 4: "radius",
                   5: "angular3p", 6: "ordinate"}


def places(doc):
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "SPLINE":
            for i, p in enumerate(e.control_points):
                print(f"SPLINE control {i}: {numbers(p)}")
            for i, p in enumerate(e.fit_points):
                print(f"SPLINE fit {i}: {numbers(p)}")
            for end in ("start", "end"):
                if e.dxf.hasattr(end + "_tangent"):
                    print(f"SPLINE {end} tangent: {numbers(e.dxf.get(end + '_tangent'))}")
        elif kind in ("RAY", "XLINE"):
            print(f"{kind} start: {numbers(e.dxf.start)}")
            print(f"{kind} direction: {numbers(e.dxf.unit_vector)}")
        elif kind == "MLINE":
            print(f"MLINE scale: {numbers(e.dxf.scale_factor)}")
            for i, v in enumerate(e.vertices):
                print(f"MLINE vertex {i}: {numbers(v.location)}")
                print(f"MLINE direction {i}: {numbers(v.line_direction)}")
                print(f"MLINE miter {i}: {numbers(v.miter_direction)}")
                print(f"MLINE params {i}: {numbers(*v.line_params)}")
        elif kind == "MESH":
            for i, p in enumerate(e.vertices):
                print(f"MESH vertex {i}: {numbers(p)}")
        elif kind == "HATCH" and hasattr(e.paths[0], "vertices"):
            for i, p in enumerate(e.paths[0].vertices):
                print(f"HATCH vertex {i}: {numbers(p[:2])}")
            print(f"HATCH pattern: {numbers(e.dxf.pattern_angle, e.dxf.pattern_scale)}")
            for i, l in enumerate(e.pattern.lines):
                print(f"HATCH line {i}: {numbers(l.angle, l.base_point, l.offset, *l.dash_length_items)}")
        elif kind == "HATCH":
            # A hatch bounded by edges, named by its pattern.
            name = f"HATCH {e.dxf.pattern_name}"
            for i, edge in enumerate(e.paths[0].edges):
                if edge.type == EdgeType.LINE:
                    print(f"{name} edge {i} start: {numbers(edge.start)}")
                    print(f"{name} edge {i} end: {numbers(edge.end)}")
                elif edge.type == EdgeType.ARC:
                    print(f"{name} edge {i} centre: {numbers(edge.center)}")
                    print(f"{name} edge {i} radius: {numbers(edge.radius)}")
                    print(f"{name} edge {i} angles: "
                          f"{numbers(edge.start_angle, edge.end_angle, edge.ccw)}")
            if e.pattern:
                print(f"{name} pattern: {numbers(e.dxf.pattern_angle, e.dxf.pattern_scale)}")
                for i, l in enumerate(e.pattern.lines):
                    print(f"{name} line {i}: {numbers(l.angle, l.base_point, l.offset)}")
        elif kind == "MULTILEADER":
            c = e.context
            print(f"MULTILEADER base point: {numbers(c.base_point)}")
            if c.mtext:
                print(f"MULTILEADER text location: {numbers(c.mtext.insert)}")
            for i, leader in enumerate(c.leaders):
                print(f"MULTILEADER last leader point {i}: {numbers(leader.last_leader_point)}")
                for j, line in enumerate(leader.lines):
                    for k, v in enumerate(line.vertices):
                        print(f"MULTILEADER leader {i} line {j} vertex {k}: {numbers(v)}")
        elif kind == "DIMENSION":
            # Named by its kind; its points, and its picture's first line.
            name = "DIMENSION " + DIMENSION_KINDS.get(e.dxf.dimtype & 7, "other")
            for attrib in ("defpoint", "text_midpoint", "defpoint2", "defpoint3", "defpoint4",
                           "defpoint5", "angle", "leader_length"):
                if e.dxf.hasattr(attrib):
                    print(f"{name} {attrib}: {numbers(e.dxf.get(attrib))}")
            picture = doc.blocks.get(e.dxf.geometry)
            line = next(iter(picture.query("LINE")), None) if picture else None
            if line is not None:
                print(f"{name} picture line: {numbers(line.dxf.start, line.dxf.end)}")
        extended_places(e, kind + " ")


def extended_places(e, name):
    """The points and distances of an entity's extended data, "NAME APP CODE:
    numbers" a line."""
    if e.xdata:
        for app in e.xdata.data:
            for tag in e.get_xdata(app):
                if 1010 <= tag.code <= 1042 and tag.code not in (1040, 1070):
                    print(f"{name}{app} {tag.code}: {numbers(tag.value)}")


def dimension_texts(doc):
    for e in doc.modelspace().query("DIMENSION"):
        picture = doc.blocks.get(e.dxf.geometry)
        shown = list(picture) if picture else []
        texts = [t.plain_text() if t.dxftype() == "MTEXT" else t.dxf.text
                 for t in shown if t.dxftype() in ("MTEXT", "TEXT")]
        heights = [repr(t.dxf.char_height if t.dxftype() == "MTEXT" else t.dxf.height)
                   for t in shown if t.dxftype() in ("MTEXT", "TEXT")]
        # The arrowheads other than the closed filled one (drawn as a solid
        # or as its block).
        arrows = [i.dxf.name for i in shown
                  if i.dxftype() == "INSERT" and i.dxf.name.upper() != "_CLOSEDFILLED"]
        kind = DIMENSION_KINDS.get(e.dxf.dimtype & 7, "other")
        print(f"DIMENSION {kind} {e.dxf.dimstyle}: {' | '.join(texts)}; height "
              f"{' '.join(heights)}; arrows {' '.join(arrows)}")


def print_audit(doc):
    """ezdxf's audit of the drawing: "errors N fixes M", then a line for each."""
    auditor = doc.audit()
    print(f"errors {len(auditor.errors)} fixes {len(auditor.fixes)}")
    for e in auditor.errors:
        print(f"error {e.code} {e.message}")
    for f in auditor.fixes:
        print(f"fix {f.code} {f.message}")


def main():
    doc = ezdxf.readfile(sys.argv[1])
    print_audit(doc)
    for request in sys.argv[2:]:
        print(request)
        if request == "layers":
            print(len(doc.layers))
            continue
        if request == "types":
            counts = {}
            for e in doc.modelspace():
                counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
            for name in sorted(counts):
                print(name, counts[name])
            continue
        if request == "links" or request.startswith("links:"):
            links(doc, request[6:])
            continue
        if request == "hatches" or request.startswith("hatches:"):
            hatches(doc, request[8:])
            continue
        if request == "places":
            places(doc)
            continue
        if request == "extended":
            for e in doc.modelspace():
                extended_places(e, "")
            continue
        if request == "apps":
            for name in sorted(a.dxf.name for a in doc.appids):
                print(name)
            continue
        if request == "dimtexts":
            dimension_texts(doc)
            continue
        if request == "texts":
            # Files before AC1021 write a character their code page lacks
            # as "\U+XXXX": the text means the character.
            old = doc.dxfversion < "AC1021"

            def text(t):
                return re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)),
                              t) if old else t

            texts = []
            for e in doc.modelspace():
                if e.dxftype() in ("TEXT", "MTEXT"):
                    texts.append(e.dxftype() + " " + text(e.dxf.text))
                if e.dxftype() == "INSERT":
                    texts += ["ATTRIB " + text(a.dxf.tag) + " " + text(a.dxf.text)
                              for a in e.attribs]
            for t in sorted(texts):
                print(t)
            continue
        kind, handle, *rest = request.split(":")
        entity = doc.entitydb[handle]
        if kind == "xdata":
            for tag in entity.get_xdata(rest[0]):
                print(tag.code, value(tag.value))
        elif kind == "xrecord":
            for tag in entity.tags:
                print(tag.code, value(tag.value))
        elif kind == "dict":
            for key, obj in entity.items():
                print(key, obj.dxf.handle if hasattr(obj, "dxf") else obj)


if __name__ == "__main__":
    main()
