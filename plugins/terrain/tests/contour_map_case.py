#!/usr/bin/python3
"""A digitised contour map made into a terrain model: SetCont, Triangulate
and Contour in the host, checked on the drawing it saves.

The map is made here: matplotlib's tricontour of an analytic surface, each
contour line written with ezdxf as a lightweight polyline at its level, on
the layer of main contours or, every 5 m, of index contours. Both layer
names hold characters that the host's selection filters read as patterns,
and a road on a layer that such a pattern would also match crosses the map.

The host loads both plug-ins, opens the map and runs SetCont (picking one
contour of each layer), Triangulate, SetCont again, TriToFace (the model's
triangles as 3D faces), Contour, and saves. Checked with ezdxf:
  - every contour polyline carries (1002 "{") (1000 "SOURCE=202")
    (1000 "ELEV=<level>") (1002 "}") and the road no tag;
  - every contour vertex is a corner of the model's faces, at the
    contour's level;
  - every run of a contour between two vertices is covered by edges of
    the model (a chain of them along it);
  - the first SetCont made one survey point per distinct vertex and said
    how many contours it recognised; the second one said it again, made no
    point and built no model.

  contour_map_case.py --cadhost PATH --bin DIR
"""
import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

MAIN = "주곡선.1"
INDEX = "계곡선#5"
DECOY = "주곡선-1"


def height(x, y):
    return 100.0 + 12.0 * math.sin(x / 70.0) * math.cos(y / 50.0) + 0.03 * x


def contour_map(path):
    """Writes the map; returns its contours as (handle, level, vertices,
    closed) and a pick point on a main and on an index contour."""
    import ezdxf
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import matplotlib.tri as mtri
    import numpy as np

    xs, ys = np.meshgrid(np.linspace(0.0, 300.0, 31), np.linspace(0.0, 200.0, 21))
    xs, ys = xs.ravel(), ys.ravel()
    zs = np.array([height(x, y) for x, y in zip(xs, ys)])
    levels = list(range(math.ceil(zs.min()), math.floor(zs.max()) + 1))
    cs = plt.tricontour(mtri.Triangulation(xs, ys), zs, levels=levels)

    doc = ezdxf.new("R2013")
    for name in (MAIN, INDEX, DECOY):
        doc.layers.add(name)
    msp = doc.modelspace()
    contours, picks = [], {}
    for level, lines in zip(cs.levels, cs.allsegs):
        layer = INDEX if int(level) % 5 == 0 else MAIN
        for line in lines:
            points = [(float(x), float(y)) for x, y in line]
            closed = len(points) > 3 and points[0] == points[-1]
            if closed:
                points.pop()
            if len(points) < 2:
                continue
            pl = msp.add_lwpolyline(points, close=closed,
                                    dxfattribs={"layer": layer, "elevation": float(level)})
            contours.append((pl.dxf.handle, float(level), points, closed))
            # A pick in the middle of the contour's longest run.
            k = max(range(len(points) - 1),
                    key=lambda i: math.dist(points[i], points[i + 1]))
            length = math.dist(points[k], points[k + 1])
            if length > picks.get(layer, (0, None))[0]:
                mid = ((points[k][0] + points[k + 1][0]) / 2, (points[k][1] + points[k + 1][1]) / 2)
                picks[layer] = (length, mid)
    msp.add_lwpolyline([(-10.0, 95.0), (310.0, 105.0)], dxfattribs={"layer": DECOY})
    doc.saveas(path)
    plt.close("all")
    return contours, picks[MAIN][1], picks[INDEX][1]


def covered(a, b, adjacency, points):
    """Whether a chain of model edges leads from a to b along the segment."""
    ax, ay = a
    dx, dy = b[0] - ax, b[1] - ay
    length2 = dx * dx + dy * dy
    length = math.sqrt(length2)
    current, t_current = a, 0.0
    for _ in range(len(points)):
        best, t_best = None, None
        for v in adjacency.get(current, ()):
            px, py = v[0] - ax, v[1] - ay
            t = (px * dx + py * dy) / length2
            off = abs(px * dy - py * dx) / length
            if off <= 1e-9 * (1 + length) and t > t_current and (best is None or t < t_best):
                best, t_best = v, t
        if best is None:
            return False
        if best == b:
            return True
        current, t_current = best, t_best
    return False


def check(drawing, contours, transcript):
    import ezdxf

    problems = []
    doc = ezdxf.readfile(drawing)
    auditor = doc.audit()
    if auditor.has_errors:
        problems.append("ezdxf audit errors: " + "; ".join(str(e.message) for e in auditor.errors))
    msp = doc.modelspace()

    for handle, level, _, _ in contours:
        e = doc.entitydb.get(handle)
        tag = [(c, v) for c, v in e.get_xdata("QUARVELO")] if e and e.has_xdata("QUARVELO") else None
        want = [(1002, "{"), (1000, "SOURCE=202"), (1000, f"ELEV={level:.3f}"), (1002, "}")]
        if tag != want:
            problems.append(f"contour {handle} at {level}: tag {tag}")
            break
    for road in msp.query(f'LWPOLYLINE[layer=="{DECOY}"]'):
        if road.has_xdata("QUARVELO"):
            problems.append(f"the road on {DECOY} was tagged")

    # The model: its triangles as faces, their corners its points.
    corner_z, adjacency = {}, {}
    for face in msp.query("3DFACE"):
        corners = [face.dxf.vtx0, face.dxf.vtx1, face.dxf.vtx2]
        for k in range(3):
            p, q = corners[k], corners[(k + 1) % 3]
            corner_z[(p.x, p.y)] = p.z
            adjacency.setdefault((p.x, p.y), set()).add((q.x, q.y))
            adjacency.setdefault((q.x, q.y), set()).add((p.x, p.y))
    if not corner_z:
        return problems + ["the drawing holds no faces of the model"]
    vertices, missing, wrong, uncovered = set(), 0, 0, 0
    for handle, level, points, closed in contours:
        for p in points:
            vertices.add(p)
            if p not in corner_z:
                missing += 1
            elif corner_z[p] != level:
                wrong += 1
        runs = list(zip(points, points[1:])) + ([(points[-1], points[0])] if closed else [])
        for a, b in runs:
            if math.dist(a, b) > 1e-6 and a in adjacency and not covered(a, b, adjacency, points):
                uncovered += 1
    if missing or wrong or uncovered:
        problems.append(f"{missing} contour vertices are no model points, {wrong} lie off their "
                        f"level, {uncovered} runs of contours are not model edges")

    points = [p for p in msp.query("POINT") if p.dxf.layer == "ExtPts"]
    if len(points) != len(vertices):
        problems.append(f"{len(points)} survey points on ExtPts, the map has {len(vertices)} vertices")
    said = re.findall(r"(\d+)개의 등고선이 인식되었습니다\.", transcript)
    if said != [str(len(contours))] * 2:
        problems.append(f"SetCont said {said}, the map has {len(contours)} contours")
    second = transcript.split("Command: SetCont")[2].split("Command:")[0]
    if '[Dialog "Progress"]' in second or "limits" in second:
        problems.append("the second SetCont built the model again:\n" + second)
    return problems


def run_host(cadhost, bin_dir, work, drawing, script):
    """Runs cadhost with both plug-ins on the drawing, the script's lines as
    its input; (its exit status, its transcript)."""
    env = dict(os.environ, TUVEL_HOST_HOME=os.path.join(work, ".host-home"))
    run = subprocess.run(
        [cadhost, "--no-startup", "--load", os.path.join(bin_dir, "TUVLSiteWork.zrx"),
         "--load", os.path.join(bin_dir, "TUVLDtm.zrx"), drawing],
        input="\n".join(script).encode("utf-8"), cwd=work, stdout=subprocess.PIPE,
        stderr=subprocess.PIPE, env=env, timeout=600)
    return run.returncode, run.stdout.decode("utf-8", errors="replace")


def report(failures, transcript, show):
    """Prints the failures (and the transcript with them when show); the
    exit status."""
    if failures and show:
        print(transcript)
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cadhost", required=True)
    parser.add_argument("--bin", required=True)
    opts = parser.parse_args()

    work = tempfile.mkdtemp(prefix="contour-map-")
    try:
        drawing = os.path.join(work, "map.dxf")
        contours, main_pick, index_pick = contour_map(drawing)
        picks = [f"{main_pick[0]!r},{main_pick[1]!r}", f"{index_pick[0]!r},{index_pick[1]!r}"]
        script = (["SetCont"] + picks + ["Triangulate", "SetCont"] + picks +
                  ["TriToFace", "Contour", "#주곡선 간격=1", "[확인]", "N", "QSAVE", ""])
        code, transcript = run_host(opts.cadhost, opts.bin, work, drawing, script)
        if code != 0:
            print(f"FAILED: cadhost ended with {code}:\n{transcript}")
            return 1
        return report(check(drawing, contours, transcript), transcript,
                      os.environ.get("CONTOUR_MAP_TRANSCRIPT"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
