#!/usr/bin/python3
"""The elevation-band commands in the host, checked on the drawings they save.

Two runs of cadhost with both plug-ins loaded:

1. A plane z = 0.3 x - 0.2 y + 50 surveyed on a 10 m grid, triangulated and
   hatched in its automatic bands inside a concave boundary with a hole (a
   keyhole outline). The hatch areas of each band, read back with ezdxf,
   equal shapely's areas of the boundary cut by the band's strip of the
   plane within 1e-9 relative, and the legend's areas say the same.

2. The sample site: HatchTri with a boundary and a legend point, EdtHatchTri
   with a 10 m interval and the first band's colour changed, then
   DelTriHatch with a smaller boundary. Checked with ezdxf: the band hatches
   (source 201, the current layer, the chosen colours, one closed loop of
   straight segments each) lie behind every other entity; none is left
   whose loop centre lies inside the DelTriHatch boundary and those outside
   stay; both legends have their header, band, sum and point-table texts on
   their layers; the two leaders of HatchTri run from the lowest and the
   highest point to their MTEXT labels.

  band_map_case.py --cadhost PATH --bin DIR --sample DIR
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

A, B, C = 0.3, -0.2, 50.0
OUTER = [(20, 20), (180, 20), (180, 180), (110, 180), (100, 150), (90, 180), (20, 180)]
HOLE = [(80, 60), (120, 60), (120, 140), (80, 140)]
# One outline: the outer ring (counter-clockwise), a slit to the hole, the
# hole clockwise, and back along the slit.
KEYHOLE = OUTER + [(20, 100), (80, 100), (80, 140), (120, 140), (120, 60), (80, 60), (80, 100),
                   (20, 100)]

SITE_BOUNDARY = [(201040, 451030), (201360, 451040), (201370, 451250), (201200, 451280),
                 (201030, 451240)]
DELETE_BOUNDARY = [(201100, 451100), (201250, 451100), (201250, 451200), (201100, 451200)]


def run_host(opts, work, drawing, script):
    env = dict(os.environ, TUVEL_HOST_HOME=os.path.join(work, ".host-home"))
    run = subprocess.run(
        [opts.cadhost, "--no-startup", "--load", os.path.join(opts.bin, "TUVLSiteWork.zrx"),
         "--load", os.path.join(opts.bin, "TUVLDtm.zrx"), drawing],
        input="\n".join(script + ["QSAVE", ""]).encode("utf-8"), cwd=work,
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=600)
    transcript = run.stdout.decode("utf-8", errors="replace")
    with open(drawing + ".txt", "w", encoding="utf-8") as f:
        f.write(transcript)
    if run.returncode != 0 or not os.path.exists(drawing):
        errors = run.stderr.decode("utf-8", errors="replace")
        raise RuntimeError(f"cadhost ended with {run.returncode}:\n{transcript}\n{errors}")
    return transcript


def pline(points):
    return ["PLINE"] + [f"{x},{y}" for x, y in points] + ["C"]


def band_hatches(msp):
    out = []
    for h in msp.query("HATCH"):
        if h.has_xdata("QUARVELO") and (1000, "SOURCE=201") in list(h.get_xdata("QUARVELO")):
            out.append(h)
    return out


def loop_of(hatch):
    paths = list(hatch.paths)
    if len(paths) != 1 or not hasattr(paths[0], "vertices"):
        return None
    if any(v[2] != 0 for v in paths[0].vertices if len(v) > 2):
        return None
    return [(v[0], v[1]) for v in paths[0].vertices]


def texts(msp, layer):
    return [t.dxf.text for t in msp.query("TEXT") if t.dxf.layer == layer]


def check_plane(opts, work):
    import ezdxf
    from shapely.geometry import Polygon, box
    from shapely.ops import unary_union

    problems = []
    nez = os.path.join(work, "plane.nez")
    with open(nez, "w", newline="\r\n") as f:
        k = 0
        for i in range(21):
            for j in range(21):
                x, y = 10.0 * i, 10.0 * j
                k += 1
                f.write(f"{k} {y:.3f} {x:.3f} {A * x + B * y + C:.3f} GND\n")
    drawing = os.path.join(work, "plane.dxf")
    script = (["OpenSurvPointFile", nez, "Triangulate"] + pline(KEYHOLE) +
              ["HatchTri", "[확인]", "20,60", "300,200"])
    transcript = run_host(opts, work, drawing, script)
    doc = ezdxf.readfile(drawing)
    msp = doc.modelspace()

    data = texts(msp, "HatchData")
    ranges = [t for t in data if re.fullmatch(r"-?\d+\.\d-\-?\d+\.\d", t)]
    bounds = [float(ranges[0].split("-")[0])] + [float(r.rsplit("-", 1)[1]) for r in ranges]
    n = len(ranges)
    if n < 2:
        return [f"the plane's legend has {n} bands:\n{transcript}"]
    colours = [26 + 10 * (20 * k // (n - 1)) for k in range(n)]

    region = Polygon(OUTER, holes=[HOLE])
    big = 1e4
    areas = {c: 0.0 for c in colours}
    for h in band_hatches(msp):
        loop = loop_of(h)
        if loop is None:
            problems.append(f"hatch {h.dxf.handle} is not one straight closed loop")
            continue
        areas[h.dxf.color] = areas.get(h.dxf.color, 0.0) + Polygon(loop).area
    for k in range(n):
        lo = -big if k == 0 else bounds[k]
        hi = big if k == n - 1 else bounds[k + 1]
        # The strip lo < a x + b y + c <= hi of the plane, as a polygon: with
        # b < 0, y runs from (a x + c - hi) / -b up to (a x + c - lo) / -b.
        xs = [-1.0, 201.0]
        lower = [((A * x + C - hi) / -B) for x in xs]
        upper = [((A * x + C - lo) / -B) for x in xs]
        strip = Polygon([(xs[0], lower[0]), (xs[1], lower[1]), (xs[1], upper[1]),
                         (xs[0], upper[0])])
        want = region.intersection(strip).intersection(box(0, 0, 200, 200)).area
        got = areas.get(colours[k], 0.0)
        if abs(got - want) > 1e-9 * max(want, 1.0):
            problems.append(f"band {k} ({bounds[k]}..{bounds[k + 1]}): hatches {got!r}, "
                            f"shapely {want!r}")
    total = region.area
    sums = [t for t in data if re.fullmatch(r"\d+\.\d{3}", t)]
    if f"{total:.3f}" not in sums:
        problems.append(f"the legend's sums {sums[-4:]} miss the boundary's area {total:.3f}")
    return problems


def check_site(opts, work):
    import ezdxf
    from shapely.geometry import Point, Polygon

    problems = []
    for name in ("site.nez",):
        shutil.copy(os.path.join(opts.sample, name), work)
    drawing = os.path.join(work, "site.dxf")
    script = (["OpenSurvPointFile", "site.nez", "Triangulate"] + pline(SITE_BOUNDARY) +
              ["HatchTri", "[확인]", "201200,451035", "201500,451300",
               "EdtHatchTri", "[확인]", "201200,451034.8", "#220=10", "[확인]",
               "#grid menu 1,0 색상 선택", "5", "[확인]", "201800,451300"] +
              pline(DELETE_BOUNDARY) + ["DelTriHatch", "201150,451100"])
    transcript = run_host(opts, work, drawing, script)
    doc = ezdxf.readfile(drawing)
    auditor = doc.audit()
    if auditor.has_errors:
        problems.append("ezdxf audit errors: " + "; ".join(str(e.message) for e in auditor.errors))
    msp = doc.modelspace()

    hatches = band_hatches(msp)
    if not hatches:
        return problems + ["no band hatches left:\n" + transcript]
    # EdtHatchTri: 10 m bands from the base, the first one recoloured 5.
    legend2 = [t for t in texts(msp, "HatchData") if re.fullmatch(r"\d+\.\d-\d+\.\d", t)]
    tens = [t for t in legend2 if float(t.split("-")[1]) - float(t.split("-")[0]) == 10.0]
    n = len(tens)
    wanted = {5} | {26 + 10 * (20 * k // (n - 1)) for k in range(1, n)} if n > 1 else {5}
    deleted = Polygon(DELETE_BOUNDARY)
    for h in hatches:
        loop = loop_of(h)
        if loop is None:
            problems.append(f"hatch {h.dxf.handle} is not one straight closed loop")
            continue
        if h.dxf.layer != "0" or h.dxf.color not in wanted or h.dxf.pattern_name != "SOLID":
            problems.append(f"hatch {h.dxf.handle}: layer {h.dxf.layer}, colour {h.dxf.color}, "
                            f"pattern {h.dxf.pattern_name}; colours {sorted(wanted)}")
            break
        cx = sum(p[0] for p in loop) / len(loop)
        cy = sum(p[1] for p in loop) / len(loop)
        if deleted.contains(Point(cx, cy)):
            problems.append(f"hatch {h.dxf.handle} inside the DelTriHatch boundary stayed")
            break
    if not any(h.dxf.color == 5 for h in hatches):
        problems.append("no hatch has the first band's new colour 5")
    if not any(Polygon(loop_of(h)).centroid.distance(deleted) > 1 for h in hatches):
        problems.append("the hatches outside the DelTriHatch boundary are gone")

    # Behind every other entity.
    order = [e.dxf.handle for e in msp.entities_in_redraw_order()]
    band = {h.dxf.handle for h in hatches}
    last_band = max(i for i, h in enumerate(order) if h in band)
    others = [i for i, h in enumerate(order) if h not in band and
              msp.entitydb.get(h).dxftype() != "HATCH"]
    if others and min(others) < last_band:
        problems.append("a band hatch is drawn in front of another entity")

    headers = texts(msp, "HatchHeader")
    for want in ("구분", "범례", "면적", "구성비(%)", "표면적", "합계"):
        if headers.count(want) < (2 if want != "구성비(%)" else 4):
            problems.append(f"the two legends lack {want!r} on HatchHeader: {headers}")
    points = texts(msp, "HatchMinMaxHeader")
    for want in ("구분", "최저점", "최고점", "N", "E", "Z"):
        if points.count(want) != 2:
            problems.append(f"the point tables lack {want!r}: {points}")

    leaders = list(msp.query("LEADER"))
    if len(leaders) != 2:
        problems.append(f"{len(leaders)} leaders, not 2")
    for leader in leaders:
        label = doc.entitydb.get(leader.dxf.get("annotation_handle", "0"))
        if label is None or label.dxftype() != "MTEXT":
            problems.append(f"leader {leader.dxf.handle} has no MTEXT label")
            continue
        m = re.fullmatch(r"(최저점|최고점) N : (\S+) E : (\S+) Z : (\S+)", label.text)
        if not m:
            problems.append(f"label text {label.text!r}")
            continue
        start, end = leader.vertices[0], leader.vertices[-1]
        if (abs(start[1] - float(m.group(2))) > 1e-3 or abs(start[0] - float(m.group(3))) > 1e-3
                or abs(start[2] - float(m.group(4))) > 1e-3):
            problems.append(f"leader of {m.group(1)} starts at {start}, the label says {label.text}")
        if abs(end[0] - label.dxf.insert[0]) > 1e-9 or abs(end[1] - label.dxf.insert[1]) > 1e-9:
            problems.append(f"leader of {m.group(1)} ends at {end}, its label at "
                            f"{label.dxf.insert}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cadhost", required=True)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--sample", required=True)
    opts = parser.parse_args()

    work = tempfile.mkdtemp(prefix="band-map-")
    try:
        failures = check_plane(opts, work) + check_site(opts, work)
    finally:
        if not os.environ.get("BAND_MAP_KEEP"):
            shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAILED:", f)
    if failures:
        return 1
    print("band maps as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
