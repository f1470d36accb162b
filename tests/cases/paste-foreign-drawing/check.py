#!/usr/bin/python3
"""Checks, with ezdxf, the drawings the case saved from foreign.dxf (see
make.py).

Every saved drawing is read by ezdxf and audited clean. In pasted.dxf (the
whole of foreign.dxf pasted beside itself, moved by 0,100) and other.dxf
(pasted into a new drawing, moved by -4900,-2800) each copy holds the groups
of its source in source.dxf (foreign.dxf as the host saves it), group by
group, with its points moved and each pointer naming an object of the
drawing it is in (the host tests' ezdxf_copies.py): the records in its
extension dictionary, each dimension's own picture, and, in other.dxf, the
layer, the dimension style and the applications their extended data name.
The extents each drawing saved after ZOOM E are those of what it holds, not
reaching to the origin. undone.dxf, other.dxf with the paste taken back,
holds none of it, its records and pictures included. In alone.dxf and
alone-other.dxf (the two hatches copied without their boundaries, pasted
into the same drawing at 5000,3200 and into a new one at 0,0) each copied
hatch is no longer associative and names nothing, and nothing names it;
the other hatches are linked both ways as they were.

  check.py WORKDIR
"""
import os
import sys

import ezdxf
from ezdxf.entities.boundary_paths import EdgeType

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "host", "tests", "data"))
from ezdxf_copies import Drawing, compare  # noqa: E402

RECORDS = [("LAYER", "KERB"), ("DIMSTYLE", "SURVEY_DIM"), ("APPID", "SURVEY"),
           ("APPID", "SURVEY_NOTE"), ("APPID", "AcAecLayerStandard"),
           ("APPID", "AcCmTransparency")]


def main():
    work = sys.argv[1]
    path = lambda name: os.path.join(work, name + ".dxf")  # noqa: E731
    problems = []
    for name in ("pasted", "other", "undone", "alone", "alone-other"):
        for e in ezdxf.readfile(path(name)).audit().errors:
            problems.append(f"{name}.dxf: ezdxf audit: {e.message}")
    problems += compare(path("source"), path("pasted"), (0.0, 100.0), same=True)
    problems += compare(path("source"), path("other"), (-4900.0, -2800.0), records=RECORDS)

    for name, low, high in (("pasted", (4999, 2994), (5059, 3111)),
                            ("other", (99, 194), (159, 211))):
        header = Drawing(path(name)).header
        lo, hi = header.get("$EXTMIN"), header.get("$EXTMAX")
        if not (low[0] <= lo[0] and low[1] <= lo[1] and hi[0] <= high[0] and hi[1] <= high[1]):
            problems.append(f"{name}.dxf: extents {lo} to {hi}, not within {low} to {high}")

    # The paste taken back takes its pictures and records with it.
    undone = Drawing(path("undone"))
    left = [k for k, _ in undone.objects.values() if k in ("DIMENSION", "HATCH", "LINE")] + \
        [b for b in undone.blocks if b.startswith("*D")] + \
        [n for n in ("KERB", "SURVEY_DIM", "SURVEY") if n in (undone.named(h) for h in undone.objects)]
    if left:
        problems.append(f"undone.dxf: holds {left} after the paste was taken back")

    for name, count in (("alone", 6), ("alone-other", 2)):
        doc = ezdxf.readfile(path(name))
        hatches = doc.modelspace().query("HATCH")
        if len(hatches) != count:
            problems.append(f"{name}.dxf: {len(hatches)} hatches, expected {count}")
        for h in hatches:
            first = h.paths[0].edges[0]
            y = (first.center if first.type == EdgeType.ARC else first.start)[1]
            alone = y < 1000 or y > 3150
            sources = [x for p in h.paths for x in p.source_boundary_objects]
            named = [e.dxf.handle for e in doc.entitydb.values()
                     if h.dxf.handle in (e.get_reactors() or [])]
            linked = h.dxf.associative and sources and len(sources) == len(named)
            if (alone and (h.dxf.associative or sources or named)) or (not alone and not linked):
                problems.append(f"{name}.dxf: hatch #{h.dxf.handle} at y {y}: associative "
                                f"{h.dxf.associative}, names {sources}, named by {named}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
