"""Checks of the main job's elevation-band map (tests/main_job.py runs
them) with ezdxf.

The main job ends with HatchTri over the whole model, SOLID hatches only,
the legend west of the site. Checked here:
  - the band hatches (source 201) cover the model: the sum of their loops'
    areas is the plan area of the model's 3D faces;
  - the legend's plan-area sum says the same to its three decimals, and
    its band rows read as the automatic bands of the survey's heights
    (2.5 m for every 50 m of height range begun, from the lowest height
    rounded down to 5 m, as many as reach the highest);
  - the hatches are drawn behind every other entity;
  - the two leaders run from the lowest and the highest point to their
    MTEXT labels, which stand at the drawing's text size ($TEXTSIZE) in its
    current text style ($TEXTSTYLE).
"""
import math
import os
import re


def shoelace(points):
    s = 0.0
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        s += x0 * y1 - x1 * y0
    return abs(s) / 2


def check(drawing, transcript):
    from ezdxf import recover

    problems = []
    doc, _ = recover.readfile(drawing)
    msp = doc.modelspace()
    hatches = [h for h in msp.query("HATCH") if h.has_xdata("QUARVELO")
               and (1000, "SOURCE=201") in list(h.get_xdata("QUARVELO"))]
    if not hatches:
        return ["the main job drew no band hatch:\n" + transcript[-2000:]]
    hatched = sum(shoelace([(v[0], v[1]) for v in h.paths[0].vertices]) for h in hatches)
    model = 0.0
    for face in msp.query('3DFACE[layer=="TRIFACE"]'):
        model += shoelace([(face.dxf.vtx0.x, face.dxf.vtx0.y), (face.dxf.vtx1.x, face.dxf.vtx1.y),
                           (face.dxf.vtx2.x, face.dxf.vtx2.y)])
    if abs(hatched - model) > 1e-6 * model:
        problems.append(f"the band hatches cover {hatched}, the model {model}")

    heights = []
    sample = os.path.join(os.path.dirname(__file__), "..", "..", "..", "..", "sample", "site.nez")
    with open(sample, encoding="ascii") as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 4 and not line.startswith(";"):
                heights.append(float(fields[3]))
    lo, hi = min(heights), max(heights)
    step = 2.5 * max(1, math.ceil((hi - lo) / 50))
    base = 5 * math.floor(lo / 5)
    count = max(1, math.ceil((hi - base) / step))
    want = [f"{base + k * step:.1f}-{base + (k + 1) * step:.1f}" for k in range(count)]
    data = [t.dxf.text for t in msp.query('TEXT[layer=="HatchData"]')]
    bands = [t for t in data if re.fullmatch(r"\d+\.\d-\d+\.\d", t)]
    if bands != want:
        problems.append(f"the legend's bands {bands}, the survey's heights {lo}..{hi} give {want}")
    if f"{model:.3f}" not in data:
        problems.append(f"the legend does not sum the model's plan area {model:.3f}")

    order = [e.dxf.handle for e in msp.entities_in_redraw_order()]
    band = {h.dxf.handle for h in hatches}
    last = max(i for i, h in enumerate(order) if h in band)
    if any(i < last and h not in band and doc.entitydb[h].dxftype() != "HATCH"
           for i, h in enumerate(order)):
        problems.append("a band hatch lies in front of another entity")

    labels = 0
    size, style = doc.header.get("$TEXTSIZE", 2.5), doc.header.get("$TEXTSTYLE", "Standard")
    for leader in msp.query("LEADER"):
        label = doc.entitydb.get(leader.dxf.get("annotation_handle", "0"))
        if label is not None and label.dxftype() == "MTEXT" and re.match(r"최[저고]점 N : ",
                                                                          label.text):
            labels += 1
            height, named = label.dxf.get("char_height", 0.0), label.dxf.get("style", "Standard")
            if height != size or named.upper() != style.upper():
                problems.append(f"a point label stands at height {height} in style {named}, "
                                f"the drawing's text at {size} in {style}")
    if labels != 2:
        problems.append(f"{labels} leaders carry the labels of the lowest and highest point")
    return problems
