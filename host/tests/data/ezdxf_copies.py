"""Compares the copies a drawing holds with the entities of model space of
the drawing they were copied from, group by group, as the files hold them.

Usage: ezdxf_copies.py SOURCE SAVED [--offset DX,DY] [--same | --block NAME]
                       [--records TYPE:NAME,...]
Prints "errors N fixes M" for ezdxf's audit of SAVED, one line for each
finding, then one line for each problem found. SOURCE is the drawing as the
host saved it before the copy, so that only what the copy did differs from
it, not the host's own way of writing what it read. The copies are the entities
of model space of SAVED (--same: those after as many as SOURCE holds, a
paste beside the source) or of its block NAME (a drawing inserted as one),
in the order of SOURCE's. Each must hold its source's groups, its points
moved by DX,DY (default 0,0) and every pointer naming what it should in
SAVED: the copy of what its source's named where that was copied (its
extension dictionary and the records in it, each dimension's picture block
and the entities in it, which are compared so too), else the same object
(--same) or SAVED's object of the same type and name (or none, where SAVED
holds no object of the type: a new drawing has no plot styles). Each copied
dimension must name a picture of its own. The records listed (LAYER:KERB)
are compared too, as a new drawing takes them.
"""
import argparse
import math
import os
import sys

import ezdxf
from ezdxf.lldxf.tagger import ascii_tags_loader, tag_compiler

from ezdxf_check import print_audit

POINTERS = set(range(320, 370)) | set(range(390, 400)) | {480, 481, 1005}
# Where each type's points lie: the point codes of its own groups (a
# hatch's first 10 is its elevation, not moved, and its 43 and 44 are the x
# and y of its pattern lines' base points; a dimension's arc point, 16, is
# a two-line angular one's only); of extended data, the world positions
# (1011) only.
POINTS = {"LINE": {10, 11}, "CIRCLE": {10}, "ARC": {10}, "POINT": {10}, "INSERT": {10},
          "MTEXT": {10},
          "TEXT": {10, 11}, "SOLID": {10, 11, 12, 13}, "LWPOLYLINE": {10}, "HATCH": {10, 11},
          "DIMENSION": {10, 11, 12, 13, 14, 15}}


class Drawing:
    """The groups of a DXF text file, object by object, as the file holds
    them."""

    def __init__(self, path):
        self.name = os.path.basename(path)
        with open(path, encoding="utf-8") as f:
            tags = list(tag_compiler(ascii_tags_loader(f)))
        self.objects = {}  # handle: (type, groups)
        self.blocks = {}   # block name: (block record handle, entity handles)
        self.model = []    # handles of model space's entities, in order
        self.header = {}
        section, current, self.block = None, None, None
        for i, t in enumerate(tags):
            if t.code == 9:
                self.header[t.value] = tags[i + 1].value
            if t.code != 0:
                if current is not None:
                    current.append(t)
                continue
            if current is not None:
                self.close(section, current)
            current = [t]
            if t.value == "SECTION":
                section = tags[i + 1].value
        if current is not None:
            self.close(section, current)

    def close(self, section, groups):
        kind = groups[0].value
        handle = next((t.value for t in groups if t.code in (5, 105)), None)
        if handle is None:
            return
        self.objects[handle] = (kind, groups)
        if section == "BLOCKS" and kind == "BLOCK":
            self.block = next(t.value for t in groups if t.code == 2)
            owner = next(t.value for t in groups if t.code == 330)
            self.blocks[self.block] = (owner, [])
        elif section == "BLOCKS" and kind != "ENDBLK":
            self.blocks[self.block][1].append(handle)
        elif section == "ENTITIES":
            self.model.append(handle)

    def kind(self, handle):
        return self.objects.get(handle, (None, None))[0]

    def named(self, handle):
        """The name of a record (its 2), or None."""
        groups = self.objects.get(handle, (None, []))[1]
        return next((t.value for t in groups if t.code == 2), None)

    def group(self, handle, code):
        return next(t.value for t in self.objects[handle][1] if t.code == code)

    def record(self, table, name):
        for handle, (kind, groups) in self.objects.items():
            if kind == table and any(t.code == 2 and t.value == name for t in groups):
                return handle
        return None

    def xdict(self, handle):
        groups = self.objects[handle][1]
        for i, t in enumerate(groups[:-1]):
            if t.code == 102 and t.value == "{ACAD_XDICTIONARY":
                return groups[i + 1].value
        return None

    def entries(self, handle):
        groups = self.objects[handle][1]
        return {groups[i].value: groups[i + 1].value for i in range(len(groups) - 1)
                if groups[i].code == 3 and groups[i + 1].code in (350, 360)}


class Comparison:
    """Copies compared with their sources, group by group."""

    def __init__(self, src, dst, offset, same):
        self.src, self.dst, self.offset, self.same = src, dst, offset, same
        self.copies = {}  # a source's handle: its copy's
        self.stands_for = {}  # a source's object: the one that takes its place, not a copy
        self.pictures = []
        self.renamed = {}  # a picture's name: its copy's
        self.problems = []

    def pair(self, s, d):
        """The copy d of the source's entity s, with what it owns."""
        self.copies[s] = d
        xs, xd = self.src.xdict(s), self.dst.xdict(d)
        if xs and xd:
            self.copies[xs] = xd
            found = self.dst.entries(xd)
            for key, h in self.src.entries(xs).items():
                if key in found:
                    self.copies[h] = found[key]
                else:
                    self.problems.append(f"{self.dst.name}: the copy of #{s} has no record {key}")
        if self.src.kind(s) == "DIMENSION":
            self.pictures.append((s, d))

    def pair_pictures(self):
        """Each copied dimension's picture with its source's."""
        used = set()
        for s, d in self.pictures:
            ns, nd = self.src.group(s, 2), self.dst.group(d, 2)
            if nd not in self.dst.blocks:
                self.problems.append(f"{self.dst.name}: dimension #{d} names block {nd}, "
                                     "which the drawing does not define")
                continue
            if nd in used or (self.same and nd == ns):
                self.problems.append(f"{self.dst.name}: dimension #{d}'s picture {nd} is "
                                     "another's")
            used.add(nd)
            self.renamed[ns] = nd
            rs, es = self.src.blocks[ns]
            rd, ed = self.dst.blocks[nd]
            self.copies[rs] = rd
            if len(es) != len(ed):
                self.problems.append(f"{self.dst.name}: picture {nd} holds {len(ed)} entities, "
                                     f"{ns} {len(es)}")
                continue
            for a, b in zip(es, ed):
                self.copies[a] = b

    def moved(self, kind, groups):
        """The places of the groups the copy's offset moves."""
        out, sub, elevation = set(), None, True
        for i, t in enumerate(groups):
            if t.code == 100:
                sub = t.value
            elif t.code == 1001:
                sub = "xdata"
            elif sub == "xdata":
                if t.code == 1011:
                    out.add(i)
            elif kind == "HATCH" and sub == "AcDbHatch" and t.code == 10 and elevation:
                elevation = False
            elif t.code in POINTS.get(kind, ()) or (kind == "HATCH" and t.code in (43, 44)) or \
                    (sub == "AcDb2LineAngularDimension" and t.code == 16):
                out.add(i)
        return out

    def compare_all(self):
        for s, d in list(self.copies.items()):
            self.compare(s, d)
        return self.problems

    def compare(self, s, d):
        kind, a = self.src.objects[s]
        dkind, b = self.dst.objects.get(d, (None, None))
        where = f"{self.dst.name}: {kind} #{d} (copy of #{s})"
        if dkind != kind:
            self.problems.append(f"{where}: is {dkind}")
            return
        if [t.code for t in a] != [t.code for t in b]:
            self.problems.append(f"{where}: groups {[t.code for t in b]}, "
                                 f"the source's {[t.code for t in a]}")
            return
        moved = self.moved(kind, a)
        for i, (x, y) in enumerate(zip(a, b)):
            if x.code in (5, 105) or (kind == "DIMENSION" and x.code == 2):
                continue  # its own handle; its picture, compared entity by entity
            if x.code in POINTERS:
                self.pointer(where, x, y)
            elif kind == "BLOCK_RECORD" and x.code == 2 and self.renamed.get(x.value) == y.value:
                continue  # a picture's record, under its copy's name
            elif not self.same_value(x.value, y.value, i in moved, x.code):
                self.problems.append(f"{where}: group {i} ({x.code}) is {y.value!r}, "
                                     f"the source's {x.value!r}")

    def same_value(self, x, y, moved, code):
        if isinstance(x, tuple):
            shift = list(self.offset) + [0.0] if moved else [0.0, 0.0, 0.0]
            return len(x) == len(y) and all(
                math.isclose(p + dp, q, abs_tol=1e-9) for p, q, dp in zip(x, y, shift))
        if isinstance(x, float) and 50 <= code <= 58:
            # An angle, in degrees: one turn more or less is the same.
            return math.isclose(math.remainder(x - y, 360.0), 0.0, abs_tol=1e-9)
        if isinstance(x, float):
            shift = (self.offset[0] if code == 43 else self.offset[1]) if moved else 0.0
            return math.isclose(x + shift, y, abs_tol=1e-9)
        return x == y

    def pointer(self, where, x, y):
        mapped = self.copies.get(x.value, self.stands_for.get(x.value))
        if mapped is not None:
            if y.value != mapped:
                self.problems.append(f"{where}: {x.code} names #{y.value}, not #{mapped}, "
                                     f"which stands for #{x.value}")
            return
        if x.value == "0" or self.same:
            if y.value != x.value:
                self.problems.append(f"{where}: {x.code} names #{y.value}, not #{x.value}")
            return
        ks, kd = self.src.kind(x.value), self.dst.kind(y.value)
        if y.value == "0" and ks not in (k for k, _ in self.dst.objects.values()):
            return  # the drawing has no object of the kind to name (a plot style's)
        if kd is None or kd != ks or self.src.named(x.value) != self.dst.named(y.value):
            self.problems.append(f"{where}: {x.code} names #{y.value} ({kd} "
                                 f"{self.dst.named(y.value)}), not one like #{x.value} "
                                 f"({ks} {self.src.named(x.value)})")


def compare(source, saved, offset=(0.0, 0.0), same=False, block=None, records=()):
    """The problems of the copies in saved (paths) of source's model space."""
    src, dst = Drawing(source), Drawing(saved)
    c = Comparison(src, dst, offset, same)
    n = len(src.model)
    if block:
        if block not in dst.blocks:
            return [f"{dst.name}: no block {block}"]
        copies = dst.blocks[block][1]
        c.stands_for[src.blocks["*Model_Space"][0]] = dst.blocks[block][0]
    else:
        copies = dst.model[n:] if same else dst.model
    if len(copies) != n:
        return [f"{dst.name}: {len(copies)} copies of {n} entities"]
    for s, d in zip(src.model, copies):
        c.pair(s, d)
    c.pair_pictures()
    for table, name in records:
        s, d = src.record(table, name), dst.record(table, name)
        if d is None:
            c.problems.append(f"{dst.name}: no {table} {name}")
        else:
            c.copies[s] = d
    return c.compare_all()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("saved")
    parser.add_argument("--offset", default="0,0")
    parser.add_argument("--same", action="store_true")
    parser.add_argument("--block")
    parser.add_argument("--records", default="")
    opts = parser.parse_args()
    print_audit(ezdxf.readfile(opts.saved))
    offset = tuple(float(v) for v in opts.offset.split(","))
    records = [tuple(r.split(":", 1)) for r in opts.records.split(",") if r]
    for p in compare(opts.source, opts.saved, offset, opts.same, opts.block, records):
        print(p)


if __name__ == "__main__":
    sys.exit(main())
