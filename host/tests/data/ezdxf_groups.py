"""Compares a drawing the host saved with the drawing it was opened from,
group by group for each entity and object, as ezdxf reads both.

Usage: ezdxf_groups.py SOURCE SAVED
Prints "errors N fixes M" for ezdxf's audit of SAVED, one line for each
finding, then one line for each difference, in the order of the source file:
  "TYPE: gone"            an entity or object of the source that SAVED lacks;
  "TYPE: - CODE VALUE"    a group of the source's that SAVED lacks or holds
  "TYPE: + CODE VALUE"    otherwise, and what SAVED holds in its place.
TYPE is the object's DXF type and, for a named one, its name in brackets.
Each object of SOURCE that has a handle in the file is compared with the
object of that handle in SAVED (a handle in any spelling: "ac", "000000AC"
and "AC" are one), both written by ezdxf as DXF R2013, the host's own
version, so that a source of any version compares with what the host wrote.
A handle inside a group is compared as what it names: the handle itself for
an object of the source file; the type and name of the object for the ones
each reader makes of its own (the block records and layouts of an R12 file,
the arrow blocks of a dimension style), whose handles are their own.
The data of each XRECORD is compared once more as the two files hold it,
"XRECORD (file): - CODE VALUE" and "+ ..." for what differs: ezdxf reads a
record's groups from a 1001 on as extended data, and drops there what
extended data cannot hold.
"""
import sys

import ezdxf
from ezdxf.entities.dxfentity import DXFEntity
from ezdxf.lldxf import tagger
from ezdxf.lldxf.tagwriter import TagCollector
from ezdxf.lldxf.types import BINARY_DATA, HEX_HANDLE_CODES, tag_type
from ezdxf.lldxf.validator import is_binary_dxf_file

from ezdxf_check import print_audit

VERSION = "AC1027"
SUB_ENTITIES = {"VERTEX", "SEQEND", "ATTRIB"}
TABLE_RECORDS = {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE",
                 "BLOCK_RECORD"}
# Groups at the value every reader takes when they are absent, which one
# writer leaves out and another writes: no difference either way.
ABSENT_MEANS = {
    ("MTEXT", 41): "0.0",         # no column width
    ("MTEXT", 72): "1",           # left to right
    ("MTEXT", 44): "1.0",         # line spacing factor
    ("MTEXT", 7): "Standard",     # text style
    ("LWPOLYLINE", 43): "0.0",    # constant width
    ("LTYPE", 74): "0",           # a plain dash
    ("TEXT", 7): "Standard",      # text style
    ("ATTRIB", 7): "Standard",
    ("ATTDEF", 7): "Standard",
}
# Groups that name a record, by a name any letter case of which is the same.
NAMES = {6, 7, 8}
# ezdxf writes the blocks of model and paper space of an R12 file under
# these names, and reads them so.
R12_LAYOUTS = {"$MODEL_SPACE": "*Model_Space", "$PAPER_SPACE": "*Paper_Space"}


def canonical(handle):
    return str(handle).upper().lstrip("0") or "0"


def file_tags(path):
    """The groups of the file as they lie in it."""
    if is_binary_dxf_file(path):
        with open(path, "rb") as f:
            return list(tagger.binary_tags_loader(f.read()))
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        return list(tagger.ascii_tags_loader(f))


def file_records(path):
    """The groups of each XRECORD's data as the file holds them, after its
    subclass marker, by handle."""
    records, handle, inside = {}, None, False
    for tag in file_tags(path):
        if tag.code == 0:
            handle = None
            inside = tag.value == "XRECORD"
        elif inside and handle is None and tag.code == 5:
            handle = canonical(tag.value)
        elif inside and handle is not None and handle not in records:
            if tag.code == 100 and tag.value == "AcDbXrecord":
                records[handle] = []
        elif inside and handle in records:
            records[handle].append((tag.code, tag.value))
    return records


def file_handles(path):
    """The handles of the entities and objects of the file, in file order:
    the 5 (105 of a dimension style) right after an object's 0 group, outside
    the header."""
    tags = file_tags(path)
    handles, section, head = [], None, False
    previous = None
    for tag in tags:
        if previous is not None and previous.code == 0 and previous.value == "SECTION":
            section = None
        if tag.code == 2 and previous is not None and previous.code == 0 \
                and previous.value == "SECTION":
            section = tag.value
        if tag.code == 0:
            head = section not in (None, "HEADER", "CLASSES") and tag.value not in (
                "SECTION", "ENDSEC", "EOF")
        elif head and tag.code in (5, 105):
            handles.append(canonical(tag.value))
            head = False
        elif tag.code in (100, 102, 330, 360, 1001):
            head = False
        previous = tag
    return handles


def by_handle(doc):
    return {canonical(h): e for h, e in doc.entitydb.items()}


def title(entity):
    name = entity.dxf.get("name") if entity.dxf.is_supported("name") else None
    if entity.dxftype() == "ENDBLK" and entity.doc is not None:
        # The end of a block is named after its block.
        record = entity.doc.entitydb.get(entity.dxf.get("owner"))
        name = record.dxf.get("name") if record is not None else None
    if isinstance(name, str):
        name = R12_LAYOUTS.get(name.upper(), name)
    return f"{entity.dxftype()}[{name}]" if name else entity.dxftype()


class Groups:
    """The groups ezdxf writes for the objects of one drawing."""

    def __init__(self, doc, own):
        self.doc = doc
        self.own = own
        self.objects = by_handle(doc)

    def key(self, handle):
        handle = canonical(handle)
        if handle == "0" or handle in self.own:
            return handle
        entity = self.objects.get(handle)
        if entity is None:
            return "#" + handle + " (none)"
        return title(entity) + " of " + self.owner(entity)

    def owner(self, entity):
        owner = entity.dxf.get("owner")
        if not owner or canonical(owner) in self.own:
            return str(owner and canonical(owner))
        parent = self.objects.get(canonical(owner))
        return title(parent) if parent is not None else "#" + canonical(owner)

    def of(self, entity):
        collector = TagCollector(dxfversion=VERSION)
        # The object alone: the vertices and attributes that follow it are
        # objects of their own, compared on their own.
        DXFEntity.export_dxf(entity, collector)
        out = []
        kind = entity.dxftype()
        for i, tag in enumerate(collector.tags):
            if tag.code == 330 and not out[-1].startswith("102 ") and (
                    kind in SUB_ENTITIES or kind in TABLE_RECORDS):
                # ezdxf writes the layout's block record as the owner of a
                # vertex, an attribute and their end marker, where AutoCAD
                # and the host write the polyline or block reference that
                # holds them; a table record is its table's: each is held
                # by what holds it in any case. (An R12 file names neither.)
                continue
            if tag.code == 5 and i > 1:
                continue  # ezdxf repeats the handle of a linetype of an R12 file
            if ABSENT_MEANS.get((kind, tag.code)) == str(tag.value):
                continue
            value = tag.value
            if tag.code in HEX_HANDLE_CODES and isinstance(value, str):
                value = self.key(value)
            elif tag.code in NAMES and isinstance(value, str):
                value = value.upper()
            elif tag.code in (2, 3) and isinstance(value, str):
                value = R12_LAYOUTS.get(value.upper(), value)
            elif isinstance(value, float):
                value = repr(value)
            elif isinstance(value, (bytes, bytearray)):
                value = value.hex().upper()
            elif isinstance(value, tuple):
                value = ",".join(repr(float(c)) for c in value)
            out.append(f"{tag.code} {value}")
        return out


def record_groups(groups, record):
    """A record's groups from the file as "CODE VALUE" lines, each value as
    its code's type reads it (a handle as what it names)."""
    out = []
    for code, value in record:
        if isinstance(value, (bytes, bytearray)):
            value = value.hex().upper()
        elif code in BINARY_DATA:
            value = str(value).strip().upper()
        elif code in HEX_HANDLE_CODES:
            value = groups.key(str(value).strip())
        elif tag_type(code) is float:
            value = repr(float(value))
        elif tag_type(code) is int:
            value = str(int(value))
        out.append(f"{code} {value}")
    return out


def differences(before, after):
    """Lines of what differs: "- ..." for before's, "+ ..." for after's."""
    import difflib

    out = []
    matcher = difflib.SequenceMatcher(a=before, b=after, autojunk=False)
    for op, a0, a1, b0, b1 in matcher.get_opcodes():
        if op == "equal":
            continue
        out += ["- " + g for g in before[a0:a1]]
        out += ["+ " + g for g in after[b0:b1]]
    return out


def main():
    source_path, saved_path = sys.argv[1], sys.argv[2]
    saved_doc = ezdxf.readfile(saved_path)
    print_audit(saved_doc)

    source_doc = ezdxf.readfile(source_path)
    order = file_handles(source_path)
    own = set(order)
    source, saved = Groups(source_doc, own), Groups(saved_doc, own)
    # Writing makes what some objects point at (the arrowhead blocks of a
    # dimension style): written once, the drawings hold them.
    for groups in (source, saved):
        for entity in list(groups.objects.values()):
            if isinstance(entity, DXFEntity):
                groups.of(entity)
        groups.objects = by_handle(groups.doc)
    seen = set()
    for handle in order:
        if handle in seen:
            continue
        seen.add(handle)
        entity = source.objects.get(handle)
        if not isinstance(entity, DXFEntity):
            continue  # a table's head, which holds nothing but a count
        other = saved.objects.get(handle)
        if other is None:
            print(f"{title(entity)}: gone")
            continue
        for line in differences(source.of(entity), saved.of(other)):
            print(f"{title(entity)}: {line}")
    source_records, saved_records = file_records(source_path), file_records(saved_path)
    for handle, record in source_records.items():
        kept = saved_records.get(handle, [])
        for line in differences(record_groups(source, record), record_groups(saved, kept)):
            print(f"XRECORD (file): {line}")


if __name__ == "__main__":
    main()
