#!/usr/bin/python3
"""A contour map whose contours cross, made a terrain model in the host:
nothing may lie below its lowest contour.

The map (written with ezdxf): contours 100 to 110 m as straight runs across
a 200 m wide sheet, 10 m apart, the multiples of 5 on the layer of index
contours; contour 105 is drawn slanting down to the right and crosses
contour 104 once, as a digitising slip would. The host loads both plug-ins,
opens the map and runs SetCont (picking a main and an index contour),
Triangulate, Contour (1 m, keeping the map's own contours), HatchTri over
the whole model with its legend, and saves. Checked on the saved drawing
with ezdxf and on the transcript:
  - the vertex where 104 and 105 cross is a survey point at 104.5 m, the
    mean of the two contours, and the host said that they cross at 104 and
    105 m;
  - no survey point, no contour and no band of the legend lies below
    100 m, and the label of the legend's lowest point says 100 m.

  contour_crossing_case.py --cadhost PATH --bin DIR
"""
import argparse
import os
import re
import shutil
import sys
import tempfile

from contour_map_case import report, run_host

MAIN = "주곡선"
INDEX = "계곡선"
LOWEST, HIGHEST = 100, 110


def contour_runs():
    """(level, vertices) of every contour: level L at y = 10 (L - 100),
    vertices every 20 m; 105 runs from y = 50 down to y = 35."""
    runs = []
    for level in range(LOWEST, HIGHEST + 1):
        y = 10.0 * (level - LOWEST)
        if level == 105:
            points = [(x, 50.0 - 15.0 * x / 200.0) for x in range(0, 201, 20)]
        else:
            points = [(float(x), y) for x in range(0, 201, 20)]
        runs.append((level, points))
    return runs


def crossing():
    """Where 105 crosses 104 (y = 40): 50 - 15 x / 200 = 40."""
    return (200.0 * 10.0 / 15.0, 40.0)


def write_map(path):
    import ezdxf

    doc = ezdxf.new("R2013")
    doc.layers.add(MAIN)
    doc.layers.add(INDEX)
    msp = doc.modelspace()
    for level, points in contour_runs():
        layer = INDEX if level % 5 == 0 else MAIN
        msp.add_lwpolyline(points, dxfattribs={"layer": layer, "elevation": float(level)})
    doc.saveas(path)


def check(drawing, transcript):
    import ezdxf

    problems = []
    doc = ezdxf.readfile(drawing)
    msp = doc.modelspace()

    cx, cy = crossing()
    points = [p for p in msp.query("POINT")]
    if not points:
        return ["the drawing holds no survey points:\n" + transcript]
    low = [p for p in points if p.dxf.location.z < LOWEST - 1e-9]
    if low:
        p = low[0].dxf.location
        problems.append(f"{len(low)} survey points below {LOWEST} m, one at "
                        f"({p.x:.3f}, {p.y:.3f}, {p.z:.3f})")
    at = [p.dxf.location for p in points
          if abs(p.dxf.location.x - cx) < 1e-6 and abs(p.dxf.location.y - cy) < 1e-6]
    if len(at) != 1 or abs(at[0].z - 104.5) > 1e-9:
        problems.append(f"the crossing of 104 and 105 at ({cx:.3f}, {cy:.3f}): {at}")
    said = f"\n브레이크라인 교차점 ({cx:.3f},{cy:.3f})의 표고가 서로 다릅니다: 104.000, 105.000"
    if said not in transcript:
        problems.append("the crossing of 104 and 105 was not reported")

    levels = []
    for e in msp.query("LWPOLYLINE"):
        if not e.has_xdata("QUARVELO"):
            continue
        for code, value in e.get_xdata("QUARVELO"):
            if code == 1000 and value.startswith("ELEV="):
                levels.append(float(value[5:]))
    if not levels:
        problems.append("no contours in the drawing")
    elif min(levels) < LOWEST:
        problems.append(f"contours below {LOWEST} m: {sorted(set(l for l in levels if l < LOWEST))}")
    if HIGHEST not in levels or LOWEST not in levels:
        problems.append(f"the contours run from {min(levels, default=None)} to "
                        f"{max(levels, default=None)}")

    data = [t.dxf.text for t in msp.query("TEXT") if t.dxf.layer == "HatchData"]
    bands = [t for t in data if re.fullmatch(r"-?\d+\.\d--?\d+\.\d", t)]
    if not bands:
        problems.append("the legend has no bands:\n" + transcript)
    else:
        lower = [float(re.match(r"(-?\d+\.\d)-", b).group(1)) for b in bands]
        if min(lower) < LOWEST:
            problems.append(f"the legend's bands start at {min(lower)}: {bands}")
    # The label of the lowest point, drawn with the legend.
    labels = [m.text for m in msp.query("MTEXT") if m.text.startswith("최저점")]
    z = [re.search(r"Z : (\S+)", t) for t in labels]
    if len(z) != 1 or not z[0] or float(z[0].group(1)) != float(LOWEST):
        problems.append(f"the lowest point of the legend: {labels}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cadhost", required=True)
    parser.add_argument("--bin", required=True)
    opts = parser.parse_args()

    work = tempfile.mkdtemp(prefix="contour-crossing-")
    try:
        drawing = os.path.join(work, "map.dxf")
        write_map(drawing)
        script = ["SetCont", "37,10", "37,100", "Triangulate",
                  "Contour", "#주곡선 간격=1", "[확인]", "N",
                  "HatchTri", "[확인]", "", "260,50", "QSAVE", ""]
        code, transcript = run_host(opts.cadhost, opts.bin, work, drawing, script)
        if code != 0:
            print(f"FAILED: cadhost ended with {code}:\n{transcript}")
            return 1
        return report(check(drawing, transcript), transcript,
                      os.environ.get("CONTOUR_CROSSING_TRANSCRIPT"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
